#include "PrivateBus.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>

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
        });
    }

    void TearDown() override
    {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished();
        }
    }
};

// Either signal ends the app cleanly, also when it comes while the first sample is being read.
TEST_P(MainTest, EndsCleanlyOnATerminationSignal)
{
    const int signal = GetParam();
    app.start(SORVEL_APP, {});
    ASSERT_TRUE(app.waitForStarted(30000));

    // The deadline only bounds a broken start; the handlers are in place within moments.
    QDeadlineTimer ready(30000);
    while (!(catches(app.processId(), SIGINT) && catches(app.processId(), SIGTERM)) && !ready.hasExpired()) {
        ASSERT_EQ(app.state(), QProcess::Running) << "the app ended before it listened";
        QThread::msleep(20);
    }
    ASSERT_TRUE(catches(app.processId(), signal));

    ASSERT_EQ(::kill(pid_t(app.processId()), signal), 0);
    ASSERT_TRUE(app.waitForFinished(30000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, MainTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return info.param == SIGTERM ? "SIGTERM" : "SIGINT"; });

} // namespace
