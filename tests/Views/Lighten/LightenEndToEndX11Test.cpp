/*
 * Runs the relief flow with real processes on a private X11 desktop. Two clients are started
 * directly, while their desktop entries carry an extra `--report=` argument, so that argument in a
 * command line marks a reopened client and nothing else. The helpers count those processes in
 * /proc and the windows in the window manager's list, which gives a view of each launch that does
 * not depend on the stores. Pages, session and journal share one set of stores, so an undo made on
 * one screen is then looked for on the others. Reopened clients are not children of the test and
 * are ended by the pid they report.
 */
#include "TestPaths.h"
#include "Stores/AppActions.h"
#include "Stores/HistoryStore.h"
#include "Stores/InboxStore.h"
#include "Stores/LightenSession.h"
#include "Stores/ToastCenter.h"
#include "Stores/Preferences.h"
#include "Stores/Router.h"
#include "Design/PillButton.h"
#include "Platform/Linux/Apps/LinuxApps.h"
#include "Platform/Linux/Machine/LinuxClock.h"
#include "Platform/Linux/Processes/LinuxProcessControl.h"
#include "Platform/Linux/Machine/MainThreadTimers.h"
#include "System/AppProtection.h"
#include "System/MachineInfo.h"
#include "System/SystemMonitor.h"
#include "Design/CentredText.h"
#include "Design/ClampedText.h"
#include "Views/History/HistoryRow.h"
#include "Views/History/HistoryView.h"
#include "Views/Home/HomeHero.h"
#include "Views/Home/HomeView.h"
#include "Views/Lighten/DoneSection.h"
#include "Views/Lighten/DoneTile.h"
#include "Views/Lighten/LightenResultView.h"
#include "Views/Lighten/LighteningView.h"
#include "Views/Lighten/StepRow.h"
#include "Views/Shell/RootView.h"

#include "MemoryDefaults.h"
#include "MotionSwitch.h"
#include "PrivateDesktop.h"
#include "ProbeWindow.h"
#include "ShellPictures.h"
#include "TempAppFiles.h"
#include "TestPageHost.h"
#include "WaitUntil.h"
#include "X11Atoms.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <memory>

namespace {

// The processes of this user whose command line carries `marker`.
int processesWith(const QByteArray& marker)
{
    // Walks /proc and counts a process at most once, however often the marker occurs in its
    // command line. A process that ends between the listing and the two opens is skipped, so the
    // count may run while clients come and go.
    int count = 0;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Only numeric folders are processes. Entries such as `self` lead to a process already
        // listed under its number and would count it twice.
        bool number = false;
        entry.toInt(&number);
        if (!number)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        QFile status(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!cmdline.open(QIODevice::ReadOnly) || !status.open(QIODevice::ReadOnly))
            continue;
        const QByteArray stat = status.readAll();
        // The command name stands in parentheses and may hold spaces or parentheses itself, so the
        // search is for the last one. In `12 (a) b) S 1` the state letter is two characters after
        // that last parenthesis: `S`.
        const qsizetype close = stat.lastIndexOf(')');
        if (close < 0 || stat.mid(close + 2, 1) == "Z")
            continue; // an exited process its parent has not reaped yet
        // The arguments are separated by NUL bytes, so the marker has to lie within a single
        // argument to be found.
        count += cmdline.readAll().contains(marker) ? 1 : 0;
    }
    return count;
}

// The windows the window manager lists.
std::vector<xcb_window_t> clientList(const PrivateDesktop& desktop)
{
    xcb_connection_t* c = desktop.connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // The length of 1024 is in 32-bit units, which leaves room for 1024 window ids. Without the
    // property the value is empty, and so is the returned list.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 1024), nullptr);
    std::vector<xcb_window_t> windows;
    if (reply) {
        // The value's length is in bytes and an id takes four: 8 bytes make two windows.
        const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        windows.assign(ids, ids + xcb_get_property_value_length(reply) / 4);
    }
    // The reply belongs to the caller and is freed once the ids are copied. Freeing null does
    // nothing, so a failed request needs no case of its own.
    std::free(reply);
    return windows;
}

// The caller owns the process. The result of the start is dropped here, so the test asserts the
// running state itself.
std::unique_ptr<QProcess> launch(const PrivateDesktop& desktop, const QStringList& args)
{
    auto process = std::make_unique<QProcess>();
    (void)startProbeWindow(*process, desktop.environment(), args);
    return process;
}

// Presses the button twice, `between` the presses while the first launch runs, then waits for the
// client to come back and for `shownBack`: one process carrying `marker`, one more listed window.
void pressTwiceForOneLaunch(const PrivateDesktop& desktop, const std::function<QAbstractButton*()>& button,
                            const QByteArray& marker, const std::function<bool()>& shownBack,
                            const std::function<void()>& between = {})
{
    // Counted before the first press, so the checks are relative: on the second use of this helper
    // the client reopened earlier is already in the list.
    const size_t windowsBefore = clientList(desktop).size();
    button()->click();
    if (between)
        between();
    // The button is asked for again because the first press may have replaced or removed it. Null
    // means there is nothing left to press, which also meets the rule of one launch.
    if (QAbstractButton* again = button())
        again->click();
    // A failed ASSERT leaves only this helper, not the test. Callers therefore check
    // HasFatalFailure() right after the call.
    ASSERT_TRUE(waitUntil([&] { return processesWith(marker) >= 1; }, 20000));
    ASSERT_TRUE(waitUntil([&] { return clientList(desktop).size() == windowsBefore + 1; }, 20000))
        << "the reopened client's window is listed again";
    ASSERT_TRUE(waitUntil(shownBack, 10000));
    // The condition never holds, so this waits its full time.
    waitUntil([] { return false; }, 1500); // room for a second launch, if one had been asked for
    // An exact count, where the wait above is content with one or more and would let a double
    // launch through.
    EXPECT_EQ(processesWith(marker), 1) << "two presses, one launch";
    EXPECT_EQ(clientList(desktop).size(), windowsBefore + 1);
}

} // namespace

// The relief from the home screen on a desktop of the test's own: two windowed test clients found
// through a fixture folder of desktop entries (nothing else of the machine is known to the apps
// layer), a monitor whose reading takes those running apps and gives each a steady 30 %, the real
// quit and launch of the apps layer. The home's relief button leads to the relief page, which follows
// both quits; its result button leads to the result page, whose "Rouvrir" pressed twice brings one
// client back; the history screen then lists both quits, and its "Rouvrir" pressed twice brings the
// other client back once, which the result page then shows.
TEST(LightenEndToEndX11, TheReliefButtonFollowsBothQuitsAndRouvrirBringsOneAppBack)
{
    MotionSwitch motion(false);
    // Declared before the client processes, so it is destroyed after them, on an early return too.
    PrivateDesktop desktop(QSize(1280, 900), false);
    ASSERT_TRUE(desktop.isReady()) << desktop.failure().toStdString();

    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    // Each client says where it was started from in a file of its own.
    const auto report = [&](const QString& windowClass) { return data.filePath("reopened-" + windowClass); };
    // The `applications` folder under a data home is where desktop entries are looked up;
    // `roots.dataHome` below points at its parent.
    QDir().mkpath(data.filePath("share/applications"));
    // Writes one desktop entry and returns its path, which later identifies the app in the
    // session's steps and in the journal's undo. StartupWMClass ties the client's window to this
    // entry. `env` sets the platform and then becomes the client under the same pid, so a launch
    // still counts as one process.
    const auto entry = [&](const QString& id, const QString& windowClass, const QString& name) {
        const QString path = data.filePath("share/applications/" + id + ".desktop");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("[Desktop Entry]\nType=Application\nName=" + name + "\nExec=/usr/bin/env QT_QPA_PLATFORM=xcb "
                    + QString(SORVEL_TEST_CLIENT) + " " + windowClass + " " + name + " --report=" + report(windowClass)
                    + "\nStartupWMClass=" + windowClass + "\n")
                       .toUtf8());
        return path;
    };
    const QString probeEntry = entry("org.example.Probe", "SorvelProbe", "Sonde");
    const QString otherEntry = entry("org.example.Other", "SorvelOther", "Autre");
    // The report argument appears only in the Exec line and not in the direct launches below, so
    // both counts start at 0 and a match means a client started from its entry.
    const QByteArray probeMarker = ("--report=" + report("SorvelProbe")).toUtf8();
    const QByteArray otherMarker = ("--report=" + report("SorvelOther")).toUtf8();
    std::unique_ptr<QProcess> probe = launch(desktop, {"SorvelProbe", "Sonde"});
    std::unique_ptr<QProcess> other = launch(desktop, {"SorvelOther", "Autre"});
    ASSERT_EQ(probe->state(), QProcess::Running);
    ASSERT_EQ(other->state(), QProcess::Running);

    LinuxApps::Roots roots;
    roots.dataHome = data.filePath("share");
    // A folder that is never created, so no desktop entry of the machine gets in beside the two
    // written above.
    roots.dataDirs = {data.filePath("none")};
    roots.varLib = data.filePath("var/lib");
    roots.uid = getuid();
    roots.display = desktop.display();
    LinuxProcessControl control;
    LinuxApps apps(roots);
    apps.setProcessControl(&control);
    std::vector<RunningApplication> running;
    // The list is refreshed on each try, and the one that ends the wait is kept for the monitor's
    // readings.
    ASSERT_TRUE(waitUntil([&] {
        running = apps.runningApplications();
        return running.size() == 2;
    }));

    {
        // Each object is built from ones declared above it. Destruction runs in reverse, so the
        // window host goes first and the stores, timers and clock its pages work with go after it.
        LinuxClock clock;
        MainThreadTimers timers;
        TempAppFiles files;
        HistoryStore history(files, clock, false);
        AppActions actions(apps, history, clock, timers);
        // The journal's undo of a quit reopens through the same actions, as at launch.
        history.setUndoHandler(actions);
        MemoryDefaults defaults;
        Preferences preferences(defaults, apps);
        AppProtection protection([&preferences](const QString& id) { return preferences.isProtected(id); });
        // A loaded machine as the monitor reads it: the running apps found above, each busy at 30 %.
        SystemMonitor monitor(
            [running] {
                // `running` is captured by copy, so the readings go on naming both apps with their
                // first pids even after they have quit.
                SystemMonitor::Reading reading;
                // 16 GiB in all with 15 GiB used, about 94 %, so the reading shows memory nearly
                // full.
                reading.raw.memoryTotal = 16ull << 30;
                reading.raw.memoryUsed = 15ull << 30;
                reading.raw.pressure = MemoryPressure::warning;
                reading.raw.cpu = 85;
                for (const RunningApplication& app : running) {
                    ProcessSample sample;
                    // Each process answers for itself, so its 30 % and 600 MB are put down to its
                    // own app.
                    sample.pid = sample.responsiblePID = app.pid;
                    sample.name = app.localizedName.value_or(QString());
                    sample.path = QStringLiteral(SORVEL_TEST_CLIENT);
                    sample.cpu = 30;
                    sample.memory = 600'000'000;
                    sample.startTime = app.startTime;
                    reading.raw.processes.push_back(sample);
                }
                reading.runningApps = running;
                return reading;
            },
            protection, apps, clock, timers);
        LightenSession session(monitor, actions);
        Router router;
        ToastCenter toasts(timers);
        InboxStore inbox(defaults, clock, false);
        MachineInfo mac;

        // The home page as the window wires it to the session; the relief pages as the window builds them.
        RootView::Pages used;
        // These are factories, not pages. They capture the locals above by reference, so those
        // must outlive the root view.
        used[Screen::lighten] = [&]() -> QWidget* { return new LighteningView(session, router); };
        used[Screen::lightenDone] = [&]() -> QWidget* { return new LightenResultView(session, router); };
        used[Screen::history] = [&]() -> QWidget* { return new HistoryView({history, toasts, clock}); };
        used[Screen::home] = [&]() -> QWidget* {
            auto* home = new HomeView(monitor, router, clock, timers);
            // The page is the connection's context object: once it is destroyed, the session no
            // longer calls into it.
            QObject::connect(&session, &LightenSession::phaseChanged, home, [home, &session] {
                home->setSessionRunning(session.phase() == LightenSession::Phase::running);
            });
            QObject::connect(home, &HomeView::reliefStartRequested, &session,
                             [&session](const SystemSnapshot& snapshot) { session.start(snapshot, false); });
            return home;
        };
        auto* root = new RootView({router, toasts, clock, inbox, mac}, std::move(used), {});
        TestPageHost host(root, QSize(1240, 860));
        host.show();
        monitor.setUIVisible(true);
        monitor.start();
        // The relief starts from the snapshot the home page holds. Waiting for both suggestions is
        // what makes two steps certain below.
        ASSERT_TRUE(waitUntil([&] { return monitor.snapshot() && monitor.snapshot()->suggestions.size() == 2; }, 20000));

        auto* home = qobject_cast<HomeView*>(root->page());
        ASSERT_TRUE(home);
        // The hero may not exist yet, so it is tested before its button is asked for.
        ASSERT_TRUE(waitUntil([&] { return home->hero() && !home->hero()->reliefButton()->isHidden(); }));
        // The screen is checked with no wait, so the session's start and the page change have to
        // happen within the click itself.
        home->hero()->reliefButton()->click();
        EXPECT_EQ(router.screen(), Screen::lighten);
        auto* progress = qobject_cast<LighteningView*>(root->page());
        ASSERT_TRUE(progress);
        ASSERT_EQ(progress->rows().size(), 2u);
        EXPECT_EQ(progress->rows()[0]->step().state, LightenStep::State::running);
        EXPECT_EQ(progress->countLabel()->text(), "0 sur 2");

        // App by app: the page's first row is done while the second runs.
        bool sawOneOfTwo = false;
        // Connected before the wait, because "1 sur 2" is a passing state that a look at the end
        // would miss. The flag stays true once set. Qt calls slots in the order they were
        // connected, so any the page connected while being built run before this one reads the
        // label.
        QObject::connect(&session, &LightenSession::stepsChanged, progress, [&] {
            sawOneOfTwo = sawOneOfTwo || progress->countLabel()->text() == "1 sur 2";
        });
        ASSERT_TRUE(waitUntil([&] { return session.phase() == LightenSession::Phase::finished; }, 30000));
        EXPECT_TRUE(sawOneOfTwo);
        // The clients' own exit is checked through their QProcess, apart from what the session
        // says.
        EXPECT_TRUE(waitUntil([&] {
            return probe->state() == QProcess::NotRunning && other->state() == QProcess::NotRunning;
        })) << "both clients quit";
        EXPECT_EQ(progress->headline()->plainText(), QStringLiteral("C'est fait\u00A0!"));
        EXPECT_EQ(progress->sentence()->plainText(), "Votre ordinateur va mieux.");
        EXPECT_EQ(progress->countLabel()->text(), "2 sur 2");
        ShellPictures::save(host.picture(1), "relief", "end-to-end-progress");

        progress->resultButton()->click();
        EXPECT_EQ(router.screen(), Screen::lightenDone);
        auto* result = qobject_cast<LightenResultView*>(root->page());
        ASSERT_TRUE(result);
        // The reading after the relief comes later than the end of the session, and the headline
        // is compared only once it is there.
        ASSERT_TRUE(waitUntil([&] { return session.after().has_value(); }, 20000));
        EXPECT_EQ(result->headlineText()->plainText(), "Votre ordinateur va mieux");
        // The step is found by its desktop entry, not by position, so the order of the quits does
        // not matter. The 0 stands for "not found".
        int32_t probeStep = 0;
        for (const LightenStep& step : session.steps())
            if (step.bundleURL == probeEntry)
                probeStep = step.id;
        ASSERT_NE(probeStep, 0);
        DoneTile* tile = result->doneSection()->tile(probeStep);
        ASSERT_TRUE(tile && tile->actionButton());
        EXPECT_EQ(tile->actionButton()->text(), "Rouvrir");
        ShellPictures::save(host.picture(1), "relief", "end-to-end-result");

        // The tile is kept across the presses while its button is fetched each time: once the
        // client is back, the chip takes the button's place.
        pressTwiceForOneLaunch(desktop, [&] { return tile->actionButton(); }, probeMarker,
                               [&] { return tile->undoneChip() != nullptr; });
        if (HasFatalFailure())
            return;
        for (const HistoryEntry& e : history.entries()) {
            if (e.title == "Sonde quitté") {
                EXPECT_TRUE(e.undone);
            }
        }
        ShellPictures::save(host.picture(1), "relief", "end-to-end-reopened");

        // The history screen lists the session's two quits, the one reopened from the result screen
        // already undone; "Rouvrir" pressed twice on the other brings that client back once.
        router.setScreen(Screen::history);
        auto* journal = qobject_cast<HistoryView*>(root->page());
        ASSERT_TRUE(journal);
        // Still two rows: reopening marks the existing entry as undone and adds none of its own.
        ASSERT_EQ(journal->rows().size(), 2u);
        HistoryRow* probeRow = nullptr;
        HistoryRow* otherRow = nullptr;
        for (HistoryRow* row : journal->rows()) {
            if (row->title()->text() == "Sonde quitté")
                probeRow = row;
            else if (row->title()->text() == "Autre quitté")
                otherRow = row;
        }
        ASSERT_TRUE(probeRow && otherRow);
        ASSERT_TRUE(probeRow->undoneLabel());
        EXPECT_EQ(probeRow->undoneLabel()->text(), "Annulé");
        EXPECT_FALSE(probeRow->undoButton());
        ASSERT_TRUE(otherRow->undoButton());
        EXPECT_EQ(otherRow->undoButton()->text(), "Rouvrir");
        ASSERT_TRUE(otherRow->entry().undo);
        // The undo holds one of several kinds; the pointer is null if it is not the reopening of
        // an app.
        const auto* reopen = std::get_if<HistoryEntry::Undo::ReopenApp>(&otherRow->entry().undo->value);
        ASSERT_TRUE(reopen);
        EXPECT_EQ(reopen->path, otherEntry) << "the journal reopens the client from its own desktop entry";
        const QImage listed = host.picture(1);
        EXPECT_EQ(listed.size(), QSize(1240, 860));
        ShellPictures::save(listed, "history", "end-to-end-listed");

        pressTwiceForOneLaunch(
            desktop, [&] { return otherRow->undoButton(); }, otherMarker,
            [&] { return otherRow->undoneLabel() != nullptr; },
            [&] {
                // Runs between the two presses. The button is still there but disabled, and
                // click() on a disabled button does nothing, so the second press asks for no
                // launch.
                EXPECT_TRUE(history.isUndoing(otherRow->entry().id));
                ASSERT_TRUE(otherRow->undoButton());
                EXPECT_FALSE(otherRow->undoButton()->isEnabled()) << "off while the launch runs";
            });
        if (HasFatalFailure())
            return;
        EXPECT_EQ(processesWith(probeMarker), 1) << "the other client stays as it was";
        EXPECT_EQ(otherRow->undoneLabel()->text(), "Annulé");
        EXPECT_FALSE(otherRow->undoButton());
        ShellPictures::save(host.picture(1), "history", "end-to-end-undone");

        // The session follows the journal: back on the result screen, that app reads as reopened.
        for (const LightenStep& step : session.steps())
            EXPECT_EQ(step.state, LightenStep::State::reopened) << step.name.toStdString();
        // Reopened apps no longer count towards the freed memory. With both back the sum is 0, in
        // step with the headline checked below.
        EXPECT_EQ(session.freed(), 0u);
        router.setScreen(Screen::lightenDone);
        // The page is looked up again after the screen change; the earlier `result` pointer
        // belongs to a page that was left.
        auto* again = qobject_cast<LightenResultView*>(root->page());
        ASSERT_TRUE(again);
        for (const LightenStep& step : session.steps()) {
            DoneTile* shown = again->doneSection()->tile(step.id);
            ASSERT_TRUE(shown);
            EXPECT_FALSE(shown->actionButton()) << step.name.toStdString() << ": no \"Rouvrir\" left";
            EXPECT_TRUE(shown->undoneChip());
        }
        EXPECT_EQ(again->headlineText()->plainText(), "Rien n'a été fermé");

        // The reopened clients were started by the apps layer, so stopping `probe` and `other`
        // would not end them. The first line of each report gives the pid.
        for (const QString& windowClass : {QStringLiteral("SorvelProbe"), QStringLiteral("SorvelOther")}) {
            QFile started(report(windowClass));
            ASSERT_TRUE(waitUntil([&] { return started.exists(); }));
            ASSERT_TRUE(started.open(QIODevice::ReadOnly));
            // Starts with the pid alone, then is replaced by the full record of the running app,
            // so the termination gets everything the apps layer knows of it.
            RunningApplication reopened;
            reopened.pid = started.readLine().trimmed().toInt();
            for (const RunningApplication& app : apps.runningApplications())
                if (app.pid == reopened.pid)
                    reopened = app;
            EXPECT_TRUE(apps.forceTerminate(reopened));
        }
    }
    // Reached only when the test runs to its end. After an early return, the QProcess destructor
    // kills a client that still runs.
    PrivateXServer::stop(*probe);
    PrivateXServer::stop(*other);
}
