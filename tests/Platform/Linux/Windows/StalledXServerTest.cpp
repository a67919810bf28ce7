#include "FakeClock.h"
#include "Platform/Linux/Processes/LinuxActivity.h"
#include "Platform/Linux/Apps/LinuxApps.h"
#include "PrivateXServer.h"
#include "WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Stops the server for a while from a thread of its own, and always lets it go on again: the main
// thread may be the one that does not come back.
class Stall {
public:
    Stall(qint64 server, std::chrono::seconds length)
        : m_server(pid_t(server))
    {
        m_stopped = ::kill(m_server, SIGSTOP) == 0;
        m_thread = std::thread([this, length] {
            std::this_thread::sleep_for(length);
            m_stopped = false;
            ::kill(m_server, SIGCONT);
        });
    }
    ~Stall()
    {
        m_thread.join();
        ::kill(m_server, SIGCONT);
    }
    Stall(const Stall&) = delete;
    Stall& operator=(const Stall&) = delete;

    [[nodiscard]] bool stopped() const { return m_stopped; }

private:
    pid_t m_server;
    std::atomic<bool> m_stopped = false;
    std::thread m_thread;
};

// While the X server is stopped, the main thread goes on: the questions it asks of the window
// facts are lookups, and a worker stuck on the server (reading the windows for a sample) holds
// nothing the main thread waits for. A timer that asks them at each tick keeps ticking.
TEST(StalledXServerTest, TheMainThreadGoesOnWhileTheServerIsStopped)
{
    PrivateXServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb is installed by scripts/setup";
    QTemporaryDir data;
    const QString entry = data.filePath("applications/org.example.Probe.desktop");
    QDir().mkpath(data.filePath("applications"));
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nName=Sonde\nExec=probe\nIcon=org.example.Probe\n");
    file.close();

    FakeClock clock;
    LinuxActivity activity(clock, {"/proc", data.filePath("dev"), {}, server.display(), nullptr});
    LinuxApps::Roots roots;
    roots.dataHome = data.path();
    roots.varLib = data.filePath("var/lib");
    roots.uid = getuid();
    roots.display = server.display();
    LinuxApps apps(roots);
    // Connected, and a first sample read the windows: every reader is on the server.
    ASSERT_TRUE(waitUntil([&] { return activity.isAppUnresponsive(getpid()).has_value(); }));
    (void)apps.runningApplications();

    int ticks = 0;
    QTimer timer;
    timer.setInterval(50);
    {
        const Stall stall(server.processId(), std::chrono::seconds(5));
        ASSERT_TRUE(stall.stopped());
        // A sample under way on a worker, waiting for the server with the windows' reader.
        QFuture<std::vector<RunningApplication>> sample = QtConcurrent::run([&apps] {
            return apps.runningApplications();
        });
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (!stall.stopped())
                return;
            ++ticks;
            (void)activity.isAppUnresponsive(getpid());
            (void)apps.frontmostApplication();
            (void)apps.iconForFile(entry);
            (void)apps.locate(QStringLiteral("org.example.Probe"));
        });
        timer.start();
        EXPECT_TRUE(waitUntil([&] { return !stall.stopped(); }, 60000));
        timer.stop();
        sample.waitForFinished(); // the server answers again
    }
    EXPECT_GE(ticks, 2) << "the timer stopped at its first tick while the server was stopped";
}

// The apps are made without waiting for the server: the watch of the active window opens its
// connection on a worker. Made while the server is stopped, they are there before it goes on.
TEST(StalledXServerTest, TheAppsAreMadeWithoutWaitingForTheServer)
{
    PrivateXServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb is installed by scripts/setup";
    QTemporaryDir data;
    LinuxApps::Roots roots;
    roots.dataHome = data.path();
    roots.varLib = data.filePath("var/lib");
    roots.uid = getuid();
    roots.display = server.display();
    const Stall stall(server.processId(), std::chrono::seconds(3));
    ASSERT_TRUE(stall.stopped());
    {
        const LinuxApps apps(roots);
        EXPECT_TRUE(stall.stopped()) << "the making waited for the server";
    }
    EXPECT_TRUE(waitUntil([&] { return !stall.stopped(); }, 60000));
}

} // namespace
