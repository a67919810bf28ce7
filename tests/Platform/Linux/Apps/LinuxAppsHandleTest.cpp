/*
 * Drives the running-app handle against real processes: it quits, force-quits, activates and opens
 * them and checks what happened to each. The fixture starts a private X server and a window
 * manager, writes desktop entries into a temporary folder and points LinuxApps at both. Tests
 * launch a small client, name it by pid and start time, and wait on the event loop for answers
 * that come through callbacks. Two tests go further and run the quit and relief flows of the
 * stores on top. The last test needs no X server and covers the case where windows cannot be read.
 */
#include "TestPaths.h"
#include "Stores/AppActions.h"
#include "Stores/HistoryStore.h"
#include "Stores/LightenSession.h"
#include "Stores/StuckAppCenter.h"
#include "Stores/ToastCenter.h"
#include "Stores/Preferences.h"
#include "FakeActivity.h"
#include "FakeNotificationCenter.h"
#include "MemoryDefaults.h"
#include "Platform/Linux/Apps/LinuxApps.h"
#include "Platform/Linux/Processes/ProcessWalk.h"
#include "Platform/Linux/Machine/LinuxClock.h"
#include "Platform/Linux/Processes/LinuxProcessControl.h"
#include "Platform/Linux/Processes/ProcessWalk.h"
#include "Platform/Linux/Common/ProcText.h"
#include "Platform/Linux/Machine/MainThreadTimers.h"
#include "System/HangDetector.h"
#include "System/AppProtection.h"
#include "System/SystemMonitor.h"
#include "System/SystemSnapshot.h"
#include "TempAppFiles.h"
#include "WaitUntil.h"
#include "ProbeWindow.h"
#include "X11Atoms.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// Kills instead of asking, so that a client started to ignore close requests goes as well. A
// process that was never started or has already ended is left alone.
void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.kill();
    process.waitForFinished(3000);
}

// Whether the process ends within the time. The events handled while waiting for an answer may
// already have seen it end, and QProcess's own wait refuses a process it knows has finished.
bool ends(QProcess& process, int ms = 5000)
{
    return process.state() == QProcess::NotRunning || process.waitForFinished(ms);
}

// The running-app handle on a private X server with a window manager, acting on the small test
// client: closing its window, refusing to close, no window at all, bringing it forward, starting
// it from a desktop entry.
class LinuxAppsHandleTest : public ::testing::Test {
protected:
    // A window of 0 means the client showed none. The app is known by its pid together with its
    // start time, because a pid alone can be used again by a later process.
    struct Client {
        std::unique_ptr<QProcess> process;
        uint32_t window = 0;
        RunningApplication app;
    };

    // The steps build on each other: the server names the display, the window manager and the
    // clients need that display, and LinuxApps gets it through its roots. If an assertion fails
    // here, the test body is skipped but TearDown() still runs, so it must cope with a half-built
    // fixture.
    void SetUp() override
    {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        ASSERT_FALSE(xvfb.isEmpty()) << "scripts/setup installs Xvfb";
        // With -displayfd 1 the server picks a free display number itself and writes it to its
        // standard output, so the tests do not collide with a running desktop or with each other.
        server.start(xvfb, {"-displayfd", "1", "-screen", "0", "800x600x24", "-nolisten", "tcp"});
        ASSERT_TRUE(server.waitForStarted());
        QByteArray number;
        // The number may arrive in pieces, and only the newline shows that it is complete. The
        // wait also ends when the server dies, since no number will come then.
        waitUntil([&] {
            number += server.readAllStandardOutput();
            return number.contains('\n') || server.state() == QProcess::NotRunning;
        });
        display = ':' + number.trimmed();
        // A lone colon means that the server gave no number.
        ASSERT_GT(display.size(), 1);
        c = xcb_connect(display.constData(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(c));
        root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        windowManager.setProcessEnvironment(environment());
        windowManager.start("openbox", {"--sm-disable"});
        ASSERT_TRUE(windowManager.waitForStarted());
        // A started process does not yet manage windows. Clients launched before this point might
        // not be listed or made active.
        ASSERT_TRUE(waitUntil([&] { return windowManagerReady(c, root); }));

        ASSERT_TRUE(data.isValid());
        // Both entries run the same client program, so the program alone cannot tell the two apps
        // apart; the window class can.
        writeEntry("org.example.Probe", "SorvelProbe", {"SorvelProbe", "Sonde"});
        writeEntry("org.example.Other", "SorvelOther", {"SorvelOther", "Autre"});
        LinuxApps::Roots roots;
        // The data home lies in the temporary folder and the only other data folder is never
        // created, so applications installed on the machine stay out of the results.
        roots.dataHome = data.filePath("share");
        roots.dataDirs = {data.filePath("none")};
        roots.varLib = data.filePath("var/lib");
        roots.uid = getuid();
        roots.display = display;
        apps = std::make_unique<LinuxApps>(roots);
        apps->setProcessControl(&control);
    }

    void TearDown() override
    {
        // The handle goes first, while its display still exists. Then the clients, the window
        // manager, this connection and the server follow, so that nothing loses its server early.
        apps.reset();
        // A test that launched nothing leaves these process pointers null.
        for (Client* client : {&probe, &other})
            if (client->process)
                stop(*client->process);
        stop(windowManager);
        if (c)
            xcb_disconnect(c);
        stop(server);
    }

    // Must be called after the display is known. Clients are held to X11 on the private server;
    // without removing WAYLAND_DISPLAY they would still see the session of the desktop running the
    // tests.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromLocal8Bit(display));
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.remove("WAYLAND_DISPLAY");
        return env;
    }

    // Reads the first window id out of a property. The result is 0 when the property is missing,
    // empty or of another type, which fits X11, where 0 stands for no window.
    uint32_t window(xcb_window_t of, const char* property)
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, of, atom(c, property), XCB_ATOM_WINDOW, 0, 1), nullptr);
        uint32_t id = 0;
        if (reply && xcb_get_property_value_length(reply) >= 4)
            id = *static_cast<uint32_t*>(xcb_get_property_value(reply));
        // Replies from xcb are allocated with malloc and belong to the caller; free() accepts the
        // null of a failed request.
        std::free(reply);
        return id;
    }

    // Asks whether the window manager has taken the window into its client list. Up to 1024
    // windows are read; the reply's length is in bytes, so 12 bytes divided by 4 make three ids.
    bool listed(uint32_t client)
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, root, atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 1024), nullptr);
        bool found = false;
        if (reply) {
            const auto* ids = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            found = std::find(ids, ids + xcb_get_property_value_length(reply) / 4, client)
                != ids + xcb_get_property_value_length(reply) / 4;
        }
        std::free(reply);
        return found;
    }

    // An entry that starts the test client with those arguments, on this server.
    QString writeEntry(const QString& id, const QString& windowClass, const QStringList& args,
                       const QString& folder = QStringLiteral("share/applications"))
    {
        QDir().mkpath(data.filePath(folder));
        const QString path = data.filePath(folder + "/" + id + ".desktop");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The arguments are joined without quotes, so none of them may contain a space. Writing an
        // id a second time in the same folder replaces the earlier entry, which the relief test
        // uses.
        file.write(("[Desktop Entry]\nType=Application\nName=" + id + "\nExec=env QT_QPA_PLATFORM=xcb "
                    + QString(SORVEL_TEST_CLIENT) + " " + args.join(' ') + "\nStartupWMClass=" + windowClass + "\n")
                       .toUtf8());
        return path;
    }

    // Gives the start time in the nanoseconds that RunningApplication carries, or 0 when the
    // process is gone or its stat line cannot be parsed. The kernel counts in clock ticks: at 100
    // ticks a second one tick is 10,000,000 ns, so 500 ticks become 5,000,000,000.
    static uint64_t startOf(int32_t pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray text = stat.readAll();
        const auto parsed = ProcText::processStat(std::string_view(text.constData(), size_t(text.size())));
        return parsed ? parsed->starttime * ProcessWalk::nsPerTick() : 0;
    }

    Client launch(const QStringList& args)
    {
        Client client;
        client.process = std::make_unique<QProcess>();
        // An answer that is not a number turns into 0, the value for no window, and the wait below
        // is then skipped.
        client.window = startProbeWindow(*client.process, environment(), args).toUInt();
        // Sorvel closes the windows the window manager lists; under load the client's window can be
        // made well before it is managed.
        if (client.window != 0)
            waitUntil([&] { return listed(client.window); });
        client.app.pid = int32_t(client.process->processId());
        client.app.startTime = startOf(client.app.pid);
        return client;
    }

    // The answer of terminate(), once it came back.
    std::optional<bool> terminate(const RunningApplication& app)
    {
        std::optional<bool> accepted;
        apps->terminate(app, &context, [&](bool a) { accepted = a; });
        waitUntil([&] { return accepted.has_value(); });
        return accepted;
    }

    QProcess server;
    QProcess windowManager;
    QByteArray display;
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    QTemporaryDir data;
    // Declared before apps, which is handed a pointer to it, so it is destroyed later.
    LinuxProcessControl control;
    std::unique_ptr<LinuxApps> apps;
    QObject context;
    Client probe;
    Client other;
};

TEST_F(LinuxAppsHandleTest, AWindowedAppClosesAsByItsCloseButtonAndIsFollowedToItsEnd)
{
    probe = launch({"SorvelProbe", "Sonde"});
    ASSERT_NE(probe.window, 0u);
    ASSERT_TRUE(waitUntil([&] { return window(root, "_NET_ACTIVE_WINDOW") != 0; }));
    std::vector<int32_t> ended;
    // Connected before the app is asked to close, so that its end cannot slip by unnoticed.
    QObject::connect(apps.get(), &Apps::applicationTerminated, &context, [&](qint32 pid) { ended.push_back(pid); });
    apps->followTermination(probe.app);
    EXPECT_FALSE(apps->isTerminated(probe.app));

    // True says only that the request was accepted. The client ends on its own afterwards, so its
    // end is waited for separately.
    EXPECT_EQ(terminate(probe.app), true);
    ASSERT_TRUE(ends(*probe.process));
    EXPECT_EQ(probe.process->exitStatus(), QProcess::NormalExit); // closed, not signalled
    EXPECT_EQ(probe.process->exitCode(), 0);
    EXPECT_TRUE(apps->isTerminated(probe.app));
    // The signal may come later than the end that QProcess reports, so the event loop has to run
    // until it arrives. Comparing the whole list then also catches a second report or a foreign
    // pid.
    ASSERT_TRUE(waitUntil([&] { return !ended.empty(); }));
    EXPECT_EQ(ended, std::vector<int32_t>{probe.app.pid});

    // A pid named with another start time is not the app: nothing is sent.
    RunningApplication stale = other.app;
    other = launch({"SorvelOther", "Autre"});
    stale.pid = other.app.pid;
    // One nanosecond is enough to name a different process: the pid is alive, yet the app
    // described here counts as ended. Force quit has to refuse it, or a reused pid could cost an
    // unrelated process its life.
    stale.startTime = other.app.startTime + 1;
    EXPECT_TRUE(apps->isTerminated(stale));
    EXPECT_FALSE(apps->forceTerminate(stale));
    EXPECT_EQ(other.process->state(), QProcess::Running);
}

TEST_F(LinuxAppsHandleTest, ARefusingAppIsHandedOverAndForceQuitEndsIt)
{
    probe = launch({"SorvelProbe", "Sonde", "--ignore-close"});
    ASSERT_NE(probe.window, 0u);
    LinuxClock clock;
    MainThreadTimers timers;
    TempAppFiles files;
    HistoryStore history(files, clock, false);
    ToastCenter toasts(timers);
    AppActions actions(*apps, history, clock, timers);
    FakeActivity activity;
    HangDetector hangs(activity);
    FakeNotificationCenter notifications;
    StuckAppCenter center(actions, hangs, notifications, [] { return true; });
    center.setToasts(&toasts);
    // Links the two stores: when actions gives up on an app, center receives it and offers it as
    // current(), which the checks below rely on.
    actions.setHandOver([&](const RunningApplication& app, const QString& name, int64_t memory) {
        center.appDidNotQuit(app, name, memory);
    });

    AppUsage row;
    row.name = "Sonde";
    row.runningApp = probe.app;
    // launch() fills in only the pid and the start time, so the entry's path is added by hand.
    row.runningApp->bundlePath = data.filePath("share/applications/org.example.Probe.desktop");
    std::optional<AppActions::QuitOutcome> outcome;
    actions.quitWithToast(row, toasts, &context, [&](AppActions::QuitOutcome o) { outcome = o; });
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, AppActions::QuitOutcome::stillRunning);
    EXPECT_EQ(probe.process->state(), QProcess::Running);
    // The client prints the signal when it gets one. An app with a window is asked through that
    // window only, so a refusal must not turn into SIGTERM.
    EXPECT_FALSE(probe.process->readAllStandardOutput().contains("SIGTERM"));
    ASSERT_TRUE(center.current());
    EXPECT_EQ(center.current()->reason, StuckApp::Reason::unsavedWork);

    center.forceQuit();
    ASSERT_TRUE(ends(*probe.process));
    // QProcess reports a death by signal as CrashExit, which sets the forced end apart from a
    // normal close.
    EXPECT_EQ(probe.process->exitStatus(), QProcess::CrashExit);
    // The journal entry is not there as soon as forceQuit() returns, so it is waited for before
    // front() is read.
    ASSERT_TRUE(waitUntil([&] { return !history.entries().empty(); }));
    EXPECT_EQ(history.entries().front().title, "Sonde quitté sans enregistrer");
}

TEST_F(LinuxAppsHandleTest, AWindowlessAppGetsSigtermAndActivateRaisesAWindow)
{
    // This client has no window to close, and the handle can read the windows of this server, so
    // it knows that a signal is the way to ask.
    probe = launch({"SorvelProbe", "Sonde", "--no-window"});
    EXPECT_EQ(terminate(probe.app), true);
    ASSERT_TRUE(ends(*probe.process));
    // The output is read after the client has ended, when nothing more can be added to it.
    EXPECT_TRUE(probe.process->readAllStandardOutput().contains("SIGTERM"));

    other = launch({"SorvelOther", "Autre"});
    Client third = launch({"SorvelProbe", "Sonde"});
    // The client launched last has to be the active one first. Otherwise other might already be in
    // front and the check after activate() would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return window(root, "_NET_ACTIVE_WINDOW") == third.window; }));
    apps->activate(other.app);
    EXPECT_TRUE(waitUntil([&] { return window(root, "_NET_ACTIVE_WINDOW") == other.window; }));
    // TearDown() stops only probe and other, so this local client is ended here.
    stop(*third.process);
}

TEST_F(LinuxAppsHandleTest, OpenStartsOnlyEntriesOfTheApplicationFolders)
{
    // A client started with --report writes its pid and the path of its entry to this file, one
    // per line. The file thus shows both that something was started and from which entry.
    const QString report = data.filePath("report");
    const QString entry = writeEntry("org.example.Reopen", "SorvelReopen",
                                     {"SorvelReopen", "Rouverte", "--no-window", "--report=" + report});
    const QString outside = writeEntry("org.example.Outside", "SorvelReopen",
                                       {"SorvelReopen", "Rouverte", "--no-window", "--report=" + report}, "elsewhere");
    std::optional<bool> opened;
    apps->open(outside, {}, &context, [&](bool ok) { opened = ok; });
    ASSERT_TRUE(waitUntil([&] { return opened.has_value(); }));
    EXPECT_FALSE(*opened);
    opened.reset();
    // This path begins with the applications folder but leads out of it: the two steps up from
    // share/applications end in the temporary folder, beside elsewhere. Comparing the beginning of
    // the text would let it through.
    apps->open(data.filePath("share/applications/../../elsewhere/org.example.Outside.desktop"), {}, &context,
               [&](bool ok) { opened = ok; });
    ASSERT_TRUE(waitUntil([&] { return opened.has_value(); }));
    EXPECT_FALSE(*opened);
    // Both refused entries would have written this same file, so its absence covers the two
    // attempts together.
    EXPECT_FALSE(QFile::exists(report));

    opened.reset();
    apps->open(entry, {}, &context, [&](bool ok) { opened = ok; });
    ASSERT_TRUE(waitUntil([&] { return opened.has_value(); }));
    EXPECT_TRUE(*opened);
    ASSERT_TRUE(waitUntil([&] {
        QFile file(report);
        // Two newlines mean that both lines are complete; reading earlier could yield a pid cut
        // short.
        return file.open(QIODevice::ReadOnly) && file.readAll().count('\n') == 2;
    }));
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    EXPECT_EQ(lines.at(1), entry.toUtf8());
    // The new client is not a child held by a QProcess here, so the reported pid and its start
    // time are the only handle for ending it.
    const int32_t pid = lines.at(0).toInt();
    RunningApplication started;
    started.pid = pid;
    started.startTime = startOf(pid);
    EXPECT_TRUE(apps->forceTerminate(started));
}

// The one-click relief over two real apps found on the desktop: both quit, two reopen undos are
// journalled, and reopening one starts it again from its entry.
TEST_F(LinuxAppsHandleTest, AReliefSessionQuitsTwoDesktopAppsAndReopensOne)
{
    const QString report = data.filePath("report");
    // Replaces the entry written by SetUp() with one that adds --report. The client launched next
    // gets no such argument, so a report can come only from the reopened app.
    const QString probeEntry = writeEntry("org.example.Probe", "SorvelProbe",
                                          {"SorvelProbe", "Sonde", "--report=" + report});
    probe = launch({"SorvelProbe", "Sonde"});
    other = launch({"SorvelOther", "Autre"});
    std::vector<RunningApplication> running;
    // A client's window may exist before the handle lists its app, so the list is asked for again
    // until both are in it.
    ASSERT_TRUE(waitUntil([&] {
        running = apps->runningApplications();
        return running.size() == 2;
    }));

    LinuxClock clock;
    MainThreadTimers timers;
    TempAppFiles files;
    HistoryStore history(files, clock, false);
    AppActions actions(*apps, history, clock, timers);
    MemoryDefaults defaults;
    Preferences preferences(defaults, *apps);
    AppProtection protection([&preferences](const QString& id) { return preferences.isProtected(id); });
    // The monitor gets an empty reading because this test does not measure anything; the session
    // works from the snapshot put together below.
    SystemMonitor monitor([] { return SystemMonitor::Reading{}; }, protection, *apps, clock, timers);
    LightenSession session(monitor, actions);

    SystemSnapshot snapshot;
    // Each app found becomes a suggestion of 100,000,000 bytes. The figure is a placeholder, while
    // the running app is the real one, since quitting needs its pid and start time.
    for (const RunningApplication& app : running) {
        AppUsage row;
        row.id = app.pid;
        row.name = app.localizedName.value_or(QString());
        row.memory = 100'000'000;
        row.runningApp = app;
        snapshot.suggestions.push_back(row);
    }
    session.start(snapshot, false);
    ASSERT_TRUE(waitUntil([&] { return session.phase() == LightenSession::Phase::finished; }, 20000));
    for (const LightenStep& step : session.steps())
        EXPECT_EQ(step.state, LightenStep::State::done) << step.name.toStdString();
    ASSERT_EQ(history.entries().size(), 2u);
    // Each quit must leave the kind of undo that can start the app again; an entry without one
    // would leave nothing to reopen.
    for (const HistoryEntry& e : history.entries())
        ASSERT_TRUE(e.undo && std::holds_alternative<HistoryEntry::Undo::ReopenApp>(e.undo->value));
    // QProcess learns of the end through its own events, possibly after the session has finished,
    // so both states are polled.
    EXPECT_TRUE(waitUntil([&] {
        return probe.process->state() == QProcess::NotRunning && other.process->state() == QProcess::NotRunning;
    }));

    // The step carries the entry's path, which shows that the running client was traced back to
    // its desktop entry. Reopening depends on that path.
    const auto step = std::find_if(session.steps().begin(), session.steps().end(),
                                   [&](const LightenStep& s) { return s.bundleURL == probeEntry; });
    ASSERT_NE(step, session.steps().end());
    session.reopen(*step);
    ASSERT_TRUE(waitUntil([&] {
        return std::any_of(session.steps().begin(), session.steps().end(),
                           [](const LightenStep& s) { return s.state == LightenStep::State::reopened; });
    }));
    ASSERT_TRUE(waitUntil([&] {
        QFile file(report);
        return file.open(QIODevice::ReadOnly) && file.readAll().count('\n') == 2;
    }));
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const int32_t pid = file.readAll().split('\n').at(0).toInt();
    RunningApplication reopened;
    reopened.pid = pid;
    reopened.startTime = startOf(pid);
    // No QProcess of the fixture owns the reopened client, so it has to be ended here, and
    // TearDown() would not do it.
    EXPECT_TRUE(apps->forceTerminate(reopened));
}

} // namespace

namespace {

// Without windows to read (no X server, or Wayland beside it) an app may show windows nobody can
// see: it is not signalled, the quit is refused.
TEST(LinuxAppsHandleNoWindowsTest, AnAppShowingNoX11WindowIsNotSignalled)
{
    QProcess child;
    // A real process without a window, which lives long enough to still be running at the checks
    // below.
    child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted());
    QFile stat(QStringLiteral("/proc/%1/stat").arg(child.processId()));
    ASSERT_TRUE(stat.open(QIODevice::ReadOnly));
    const QByteArray text = stat.readAll();
    RunningApplication app;
    app.pid = int32_t(child.processId());
    app.startTime = ProcText::processStat(std::string_view(text.constData(), size_t(text.size())))->starttime
        * ProcessWalk::nsPerTick();

    QTemporaryDir data;
    LinuxApps::Roots roots;
    roots.dataHome = data.path();
    roots.dataDirs = {data.filePath("none")};
    roots.uid = getuid();
    // Windows are neither read nor known to be complete, so finding none proves nothing. In the
    // fixture above they can be read, and there a client without a window does get SIGTERM.
    roots.readWindows = false;
    roots.windowsComplete = false;
    LinuxProcessControl control;
    LinuxApps apps(roots);
    apps.setProcessControl(&control);
    QObject context;
    std::optional<bool> accepted;
    apps.terminate(app, &context, [&](bool a) { accepted = a; });
    ASSERT_TRUE(waitUntil([&] { return accepted.has_value(); }));
    EXPECT_FALSE(*accepted);
    // The wait is meant to run out: still being alive 300 ms after the refusal shows that no
    // signal was sent on the quiet.
    EXPECT_FALSE(child.waitForFinished(300));
    EXPECT_FALSE(apps.isTerminated(app));
    // Force quit does not depend on what is known about windows, so it works here as well and also
    // ends the child before the test returns.
    EXPECT_TRUE(apps.forceTerminate(app));
    EXPECT_TRUE(child.waitForFinished(3000));
}

} // namespace
