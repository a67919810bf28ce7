#include "TestPaths.h"
#include "Platform/Linux/Apps/LinuxApps.h"

#include "Stores/Preferences.h"
#include "FakeClock.h"
#include "FakePowerSource.h"
#include "FakeTimers.h"
#include "MemoryDefaults.h"
#include "Platform/Linux/Machine/LinuxClock.h"
#include "Platform/Linux/Machine/LinuxHostLoad.h"
#include "Platform/Linux/Processes/LinuxProcessTable.h"
#include "System/AppProtection.h"
#include "System/ProcessAttribution.h"
#include "System/SampleReader.h"
#include "System/SystemMonitor.h"
#include "WaitUntil.h"
#include "ProbeWindow.h"
#include "X11Atoms.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

// Two small windowed apps with desktop entries of their own, on an X server with a window manager.
// The server is a private one when Xvfb is at hand, so that the window manager started here
// disturbs no other test sharing the session's display; else the session's display, with a window
// manager started when none runs.
class LinuxAppsX11Test : public ::testing::Test {
protected:
    struct Client {
        std::unique_ptr<QProcess> process;
        uint32_t window = 0;
        int32_t pid = 0;
        int32_t childPid = 0; // the child it forked, when asked to
    };

    LinuxApps::Roots roots;

    void SetUp() override
    {
        if (!startServer())
            GTEST_SKIP() << "no X server";
        c = xcb_connect(display.constData(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(c));
        root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        if (!hasWindowManager()) {
            windowManager.setProcessEnvironment(environment());
            windowManager.start("openbox", {"--sm-disable"});
            ASSERT_TRUE(windowManager.waitForStarted());
            ASSERT_TRUE(waitUntil([&] { return hasWindowManager(); }));
        }

        ASSERT_TRUE(data.isValid());
        writeEntry("org.example.Probe", "Probe", "Sonde", "SorvelProbe");
        writeEntry("org.example.Other", "Other", "Autre", "SorvelOther");
        roots.dataHome = data.path();
        roots.varLib = data.filePath("var/lib");
        roots.uid = getuid();
        roots.display = display;
        apps = std::make_unique<LinuxApps>(roots);
        QObject::connect(apps.get(), &Apps::applicationActivated, &context, [this](qint32 pid) { activated.push_back(pid); });

        probe = launch("SorvelProbe", "Sonde");
        other = launch("SorvelOther", "Autre");
        settleFocus();
    }

    void TearDown() override
    {
        apps.reset();
        for (Client* client : {&probe, &other}) {
            if (client->process)
                stop(*client->process);
        }
        stop(windowManager);
        if (c)
            xcb_disconnect(c);
        stop(server);
    }

    bool startServer()
    {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        if (xvfb.isEmpty()) {
            display = qgetenv("DISPLAY");
            return !display.isEmpty();
        }
        // -displayfd writes the number of the display it found free, once it accepts connections.
        server.start(xvfb, {"-displayfd", "1", "-screen", "0", "800x600x24", "-nolisten", "tcp"});
        if (!server.waitForStarted())
            return false;
        QByteArray number;
        waitUntil([&] {
            number += server.readAllStandardOutput();
            return number.contains('\n') || server.state() == QProcess::NotRunning;
        });
        display = ':' + number.trimmed();
        return display.size() > 1;
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromLocal8Bit(display));
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.remove("WAYLAND_DISPLAY");
        return env;
    }

    bool hasWindowManager() { return windowManagerReady(c, root); }

    void writeEntry(const QString& id, const QString& name, const QString& frenchName, const QString& windowClass)
    {
        QDir().mkpath(data.filePath("applications"));
        QFile file(data.filePath("applications/" + id + ".desktop"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("[Desktop Entry]\nType=Application\nName=" + name + "\nName[fr]=" + frenchName
                    + "\nExec=sorvel-probe-not-installed\nIcon=" + id + "\nStartupWMClass=" + windowClass + "\n")
                       .toUtf8());
    }

    // childMiB: when set, the client forks a child holding that much memory first.
    Client launch(const QString& windowClass, const QString& title, int childMiB = 0)
    {
        Client client;
        client.process = std::make_unique<QProcess>();
        QStringList arguments{windowClass, title};
        if (childMiB > 0)
            arguments.append(QStringLiteral("--child-mib=") + QString::number(childMiB));
        const QList<QByteArray> words = startProbeWindow(*client.process, environment(), arguments).split(' ');
        client.pid = int32_t(client.process->processId());
        client.window = words.value(0).toUInt();
        client.childPid = words.value(1).toInt();
        return client;
    }

    xcb_window_t activeWindow()
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, root, atom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1), nullptr);
        xcb_window_t id = XCB_WINDOW_NONE;
        if (reply && xcb_get_property_value_length(reply) >= 4)
            id = *static_cast<xcb_window_t*>(xcb_get_property_value(reply));
        std::free(reply);
        return id;
    }

    // The window manager hands the focus to new and activated windows, and a busy client may take it
    // on its own a while later: the test goes on once the desktop's focus has held still.
    void settleFocus()
    {
        xcb_window_t last = activeWindow();
        QElapsedTimer still;
        still.start();
        waitUntil([&] {
            const xcb_window_t now = activeWindow();
            if (now != last) {
                last = now;
                still.restart();
            }
            return still.elapsed() >= 500;
        });
    }

    // Asks the window manager to bring the window to the front, as a task bar does.
    void activate(uint32_t window)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom(c, "_NET_ACTIVE_WINDOW");
        message.data.data32[0] = 2; // from a pager: no focus-stealing rules apply
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(c);
    }

    void minimize(uint32_t window)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom(c, "WM_CHANGE_STATE");
        message.data.data32[0] = 3; // IconicState
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(c);
    }

    std::optional<RunningApplication> running(int32_t pid)
    {
        for (const RunningApplication& app : apps->runningApplications()) {
            if (app.pid == pid)
                return app;
        }
        return std::nullopt;
    }

    std::optional<int32_t> frontPid()
    {
        const std::optional<RunningApplication> front = apps->frontmostApplication();
        return front ? std::optional(front->pid) : std::nullopt;
    }

    QProcess server;
    QProcess windowManager;
    QByteArray display;
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    QTemporaryDir data;
    std::unique_ptr<LinuxApps> apps;
    QObject context;
    std::vector<int32_t> activated;
    Client probe;
    Client other;
};

} // namespace

TEST_F(LinuxAppsX11Test, AWindowedAppIsFoundByItsWindowClassAndFollowedToTheFront)
{
    ASSERT_NE(probe.window, 0u);
    ASSERT_NE(other.window, 0u);
    ASSERT_TRUE(waitUntil([&] { return running(probe.pid) && running(other.pid); }));
    const RunningApplication app = *running(probe.pid);
    EXPECT_EQ(app.bundleID, "org.example.Probe");
    EXPECT_EQ(app.localizedName, "Sonde");
    EXPECT_EQ(app.bundlePath, data.filePath("applications/org.example.Probe.desktop"));
    EXPECT_EQ(app.iconName, "org.example.Probe");
    EXPECT_EQ(app.activationPolicy, RunningApplication::ActivationPolicy::regular);
    EXPECT_FALSE(app.isHidden);
    ASSERT_TRUE(app.launchDate);
    EXPECT_LT(std::abs(app.launchDate->secsTo(QDateTime::currentDateTime())), 120);

    activate(probe.window);
    ASSERT_TRUE(waitUntil([&] { return frontPid() == probe.pid; }));
    ASSERT_TRUE(waitUntil([&] { return !activated.empty() && activated.back() == probe.pid; }));
    EXPECT_TRUE(running(probe.pid)->isActive);
    settleFocus();

    activated.clear();
    activate(other.window);
    ASSERT_TRUE(waitUntil([&] { return !activated.empty() && activated.back() == other.pid; }));
    EXPECT_EQ(frontPid(), other.pid);
    EXPECT_FALSE(running(probe.pid)->isActive);
    EXPECT_EQ(activated, std::vector<int32_t>{other.pid}) << "one announcement per change of app";

    minimize(probe.window);
    EXPECT_TRUE(waitUntil([&] { return running(probe.pid)->isHidden; }));
}

// The monitor learns from the desktop which app the user came back to, and its rows are the apps
// the desktop runs.
TEST_F(LinuxAppsX11Test, TheMonitorFollowsTheDesktopsApps)
{
    ASSERT_TRUE(waitUntil([&] { return running(probe.pid) && running(other.pid); }));
    MemoryDefaults defaults;
    Preferences preferences(defaults, *apps);
    AppProtection protection([&preferences](const QString& id) { return preferences.isProtected(id); });
    FakeClock clock;
    FakeTimers timers(clock);
    const int32_t probePid = probe.pid;
    LinuxApps& desktop = *apps;
    SystemMonitor monitor(
        [&desktop, probePid, &clock] {
            SystemMonitor::Reading reading;
            reading.raw.date = clock.now();
            reading.raw.memoryTotal = 8'000'000'000;
            ProcessSample sample;
            sample.pid = sample.responsiblePID = probePid;
            sample.path = "/usr/bin/sorvel_test_client";
            sample.name = "sorvel_test_client";
            sample.memory = 50'000'000;
            reading.runningApps = desktop.runningApplications();
            for (const RunningApplication& app : reading.runningApps) {
                if (app.pid == probePid)
                    sample.startTime = app.startTime;
            }
            reading.raw.processes = {sample};
            return reading;
        },
        protection, *apps, clock, timers);

    // The desktop may still be announcing the windows that opened: start once it has said that the
    // other app is in front, so that bringing the probe forward is a change it must announce.
    activate(other.window);
    ASSERT_TRUE(waitUntil([&] { return frontPid() == other.pid && !activated.empty() && activated.back() == other.pid; }));
    settleFocus();
    clock.advance(60);
    activate(probe.window);
    ASSERT_TRUE(waitUntil([&] { return activated.back() == probe.pid; }));

    monitor.tick();
    ASSERT_TRUE(waitUntil([&] { return monitor.snapshot().has_value(); }));
    const std::optional<RunningApplication> shown = running(probe.pid);
    ASSERT_TRUE(shown);
    ASSERT_TRUE(monitor.lastActive().contains({probe.pid, shown->startTime}));
    EXPECT_EQ(monitor.lastActive().at({probe.pid, shown->startTime}), clock.now());
    ASSERT_EQ(monitor.snapshot()->apps.size(), 1u);
    EXPECT_EQ(monitor.snapshot()->apps.front().bundleID, "org.example.Probe");
    EXPECT_EQ(monitor.snapshot()->apps.front().name, "Sonde");
}

// An app started outside any app unit (here from the test, as from a terminal) that forks a child
// holding memory: the app's row carries both processes and the child's memory.
TEST_F(LinuxAppsX11Test, AnAppsForkedChildIsInItsRow)
{
    writeEntry("org.example.Forker", "Forker", "Fourche", "SorvelForker");
    Client forker = launch("SorvelForker", "Fourche", 64);
    ASSERT_GT(forker.childPid, 0);
    struct Stop {
        Client& client;
        ~Stop() { stop(*client.process); }
    } stopForker{forker};

    const auto walk = std::make_shared<ProcessWalk>();
    LinuxApps::Roots shared = roots;
    shared.walk = walk;
    shared.readWindows = true;
    LinuxApps desktop(shared);
    LinuxProcessTable table(walk, QStringLiteral("/sys"));
    LinuxClock clock;
    LinuxHostLoad host(QStringLiteral("/proc"), QStringLiteral("/sys"), QStringLiteral("/"));
    FakePowerSource powerSource;
    PowerInfo power(powerSource, clock);
    SampleReader reader(clock, host, table, power, desktop);

    std::vector<AppUsage> rows;
    const AppUsage* row = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        const SystemMonitor::Reading reading = reader.read();
        ProcessAttribution::Context context;
        context.ownPID = int32_t(getpid());
        context.runningApps = reading.runningApps;
        context.startDate = reading.raw.date;
        rows = ProcessAttribution::attribute(reading.raw.processes, reading.raw.memoryTotal, reading.raw.date, {},
                                             context);
        const auto found = std::find_if(rows.begin(), rows.end(), [&](const AppUsage& r) { return r.id == forker.pid; });
        row = found == rows.end() ? nullptr : &*found;
        // The child may still be touching its pages.
        return row && row->pids.size() == 2 && row->memory >= uint64_t(64) << 20;
    }));
    EXPECT_EQ(row->name, "Fourche");
    EXPECT_NE(std::find(row->pids.begin(), row->pids.end(), forker.childPid), row->pids.end());
}

// Two windowless programs with entries of their own: one that runs in a terminal has no window but
// the terminal's and is no menu-bar app; a listed app showing nothing (a tray icon, a daemon) is one.
TEST_F(LinuxAppsX11Test, AProgramRunInATerminalIsNoMenuBarApp)
{
    const QString sleep = QFileInfo(QStandardPaths::findExecutable("sleep")).canonicalFilePath();
    const QString tail = QFileInfo(QStandardPaths::findExecutable("tail")).canonicalFilePath();
    ASSERT_FALSE(sleep.isEmpty());
    ASSERT_FALSE(tail.isEmpty());
    const auto entry = [&](const QString& id, const QString& program, bool terminal) {
        QFile file(data.filePath("applications/" + id + ".desktop"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("[Desktop Entry]\nType=Application\nName=" + id + "\nExec=" + program
                    + (terminal ? "\nTerminal=true\n" : "\n"))
                       .toUtf8());
    };
    entry("org.example.Top", sleep, true);
    entry("org.example.Daemon", tail, false);
    QProcess top;
    QProcess daemon;
    top.start(sleep, {"60"});
    daemon.start(tail, {"-f", "/dev/null"});
    ASSERT_TRUE(top.waitForStarted());
    ASSERT_TRUE(daemon.waitForStarted());
    const auto topPid = int32_t(top.processId());
    const auto daemonPid = int32_t(daemon.processId());
    EXPECT_TRUE(waitUntil([&] { return running(topPid) && running(daemonPid); }));
    if (const std::optional<RunningApplication> app = running(topPid)) {
        EXPECT_EQ(app->bundleID, "org.example.Top");
        EXPECT_EQ(app->activationPolicy, RunningApplication::ActivationPolicy::prohibited);
    }
    if (const std::optional<RunningApplication> app = running(daemonPid)) {
        EXPECT_EQ(app->activationPolicy, RunningApplication::ActivationPolicy::accessory);
    }
    stop(top);
    stop(daemon);
}

// The app in front when the apps are made comes with the first round of processes matched, whoever
// walked it, and is announced by none: the apps walk no round of their own for it while the window
// is being made.
TEST_F(LinuxAppsX11Test, TheAppInFrontAtStartComesWithTheFirstRoundMatched)
{
    activate(probe.window);
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == probe.window; }));
    settleFocus();
    LinuxApps::Roots own = roots;
    own.walk = std::make_shared<ProcessWalk>(roots.proc, roots.uid);
    LinuxApps fresh(own);
    std::vector<int32_t> announced;
    QObject::connect(&fresh, &Apps::applicationActivated, &context, [&](qint32 pid) { announced.push_back(pid); });

    (void)waitUntil([] { return false; }, 300);
    EXPECT_EQ(own.walk->latest(), nullptr) << "no walk of their own";
    EXPECT_EQ(fresh.frontmostApplication(), std::nullopt);

    (void)fresh.runningApplications(); // the sampler's round
    ASSERT_TRUE(waitUntil([&] { return fresh.frontmostApplication().has_value(); }));
    EXPECT_EQ(fresh.frontmostApplication()->pid, probe.pid);
    EXPECT_TRUE(announced.empty());
}
