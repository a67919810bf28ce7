#include "TestPaths.h"
#include "PrivateBus.h"
#include "WaitUntil.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>
#include <functional>
#include <string>

namespace {

// The signals whose handler the process has installed, from its status file.
uint64_t caughtSignals(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return line.mid(7).trimmed().toULongLong(nullptr, 16);
    }
    return 0;
}

bool catches(qint64 pid, int signal)
{
    return caughtSignals(pid) & (uint64_t(1) << (signal - 1));
}

class MainTest : public ::testing::TestWithParam<int> {
protected:
    QTemporaryDir home;
    PrivateBus bus; // its own: parallel runs never meet as two copies of the app
    QProcess app;

    void SetUp() override
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedChannels);
        // Whatever ran the tests (a background job ignores interrupts) is no model for a user's start.
        app.setChildProcessModifier([] {
            ::signal(SIGINT, SIG_DFL);
            ::signal(SIGTERM, SIG_DFL);
            ::signal(SIGHUP, SIG_DFL);
        });
    }

    void setEnvironment(const std::function<void(QProcessEnvironment&)>& change)
    {
        QProcessEnvironment env = app.processEnvironment();
        change(env);
        app.setProcessEnvironment(env);
    }

    // Waits until the app listens to the termination signals: it has started and lives.
    void waitUntilListening()
    {
        // The deadline only bounds a broken start; the handlers are in place within moments.
        QDeadlineTimer ready(30000);
        while (!(catches(app.processId(), SIGINT) && catches(app.processId(), SIGTERM)
                 && catches(app.processId(), SIGHUP))
               && !ready.hasExpired()) {
            ASSERT_EQ(app.state(), QProcess::Running) << "the app ended before it listened";
            QThread::msleep(20);
        }
        ASSERT_TRUE(catches(app.processId(), SIGTERM));
    }

    void endsCleanlyOn(int signal)
    {
        ASSERT_EQ(app.state(), QProcess::Running);
        ASSERT_EQ(::kill(pid_t(app.processId()), signal), 0);
        ASSERT_TRUE(app.waitForFinished(30000));
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.exitCode(), 0);
    }

    void TearDown() override
    {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished();
        }
    }
};

// Each signal ends the app cleanly, also when it comes while the first sample is being read, and the
// journal it found is there, whole, afterwards.
TEST_P(MainTest, EndsCleanlyOnATerminationSignal)
{
    const QByteArray journal =
        R"([{"id":"6F1C2D4E-0B7A-4C55-9E31-2A8D7F60B1C3","date":794131200,"kind":"alert","title":"Alerte",)"
        R"("detail":"détail","undone":false,"memoryFreed":0,"diskFreed":0,"startupRemoved":0}])";
    QDir().mkpath(home.filePath("data/Sorvel"));
    QFile file(home.filePath("data/Sorvel/history.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(journal);
    file.close();

    app.start(SORVEL_APP, {});
    ASSERT_TRUE(app.waitForStarted(30000));
    waitUntilListening();
    endsCleanlyOn(GetParam());

    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), journal);
}

INSTANTIATE_TEST_SUITE_P(Signals, MainTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

class MainDisplayTest : public MainTest {};

// A DISPLAY naming no server, or a Wayland display with no compositor behind it, starts the app on
// no window system instead of aborting it.
TEST_F(MainDisplayTest, AStaleDisplayStartsTheAppWithoutAWindowSystem)
{
    int number = 90;
    while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
        ++number;
    const QString stale = QStringLiteral(":%1").arg(number);
    const std::function<void(QProcessEnvironment&)> rows[] = {
        [&](QProcessEnvironment& env) {
            env.remove("WAYLAND_DISPLAY");
            env.insert("DISPLAY", stale);
        },
        [&](QProcessEnvironment& env) {
            env.remove("DISPLAY");
            env.insert("XDG_RUNTIME_DIR", home.path());
            env.insert("WAYLAND_DISPLAY", "wayland-stale");
        },
    };
    for (const auto& change : rows) {
        setEnvironment([&](QProcessEnvironment& env) {
            env.remove("QT_QPA_PLATFORM");
            change(env);
        });
        app.start(SORVEL_APP, {});
        ASSERT_TRUE(app.waitForStarted(30000));
        waitUntilListening();
        endsCleanlyOn(SIGTERM);
    }
}

// The sockets the process holds open, by inode.
std::set<QString> openSockets(qint64 pid)
{
    std::set<QString> inodes;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        const qsizetype at = target.indexOf(QLatin1String("socket:["));
        if (at >= 0)
            inodes.insert(target.mid(at + 8).chopped(1));
    }
    return inodes;
}

// The clients' ends of the connections the X server at ":number" accepted, by inode: the server's
// end of each names its peer.
std::set<QString> clientsOf(const QByteArray& number)
{
    QProcess ss;
    ss.start(QStringLiteral("ss"), {"-x", "-n", "-H"});
    if (!ss.waitForFinished(10000))
        return {};
    const QString server = QStringLiteral("/tmp/.X11-unix/X") + QString::fromLatin1(number);
    std::set<QString> clients;
    for (const QString& line : QString::fromUtf8(ss.readAllStandardOutput()).split('\n')) {
        const QStringList fields = line.split(' ', Qt::SkipEmptyParts);
        // Netid, state, queues, the local address and inode, the peer's address and inode.
        if (fields.size() >= 8 && (fields[4] == server || fields[4] == '@' + server))
            clients.insert(fields[7]);
    }
    return clients;
}

std::set<QString> common(const std::set<QString>& a, const std::set<QString>& b)
{
    std::set<QString> both;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::inserter(both, both.end()));
    return both;
}

// The app's own X readers (front app, windows, pings) lose their server mid-run: the process lives on
// with those features off and ends cleanly. (Qt's own X platform ends a process whose connection
// broke; the window system here is none, so that only the app's readers meet the fault.)
TEST_F(MainDisplayTest, TheAppsOwnXReadersOutliveTheirServer)
{
    QProcess server;
    server.start(QStandardPaths::findExecutable("Xvfb"), {"-displayfd", "1", "-nolisten", "tcp"});
    ASSERT_TRUE(server.waitForStarted(30000)) << "Xvfb is installed by scripts/setup";
    QByteArray number;
    QDeadlineTimer up(30000);
    while (!number.contains('\n') && !up.hasExpired() && server.state() == QProcess::Running) {
        server.waitForReadyRead(100);
        number += server.readAllStandardOutput();
    }
    ASSERT_TRUE(number.contains('\n'));
    number = number.trimmed();
    setEnvironment([&](QProcessEnvironment& env) {
        env.insert("DISPLAY", ':' + QString::fromLatin1(number));
        env.remove("WAYLAND_DISPLAY");
    });

    app.start(SORVEL_APP, {});
    ASSERT_TRUE(app.waitForStarted(30000));
    waitUntilListening();
    // The watch of the window in front connects at the start, the reader of the windows at the first
    // sample: both are on the server.
    std::set<QString> connections;
    ASSERT_TRUE(waitUntil([&] {
        connections = common(clientsOf(number), openSockets(app.processId()));
        return connections.size() >= 2 || app.state() != QProcess::Running;
    }, 30000)) << "the app's readers never reached the server";
    ASSERT_EQ(app.state(), QProcess::Running);

    server.kill();
    server.waitForFinished();
    // Each reader lets its broken connection go when it notices, at its next read.
    EXPECT_TRUE(waitUntil([&] {
        return common(connections, openSockets(app.processId())).empty() || app.state() != QProcess::Running;
    }, 30000)) << "a reader kept its connection to the gone server";
    ASSERT_EQ(app.state(), QProcess::Running) << "the app ended with its X server";
    endsCleanlyOn(SIGTERM);
}

} // namespace
