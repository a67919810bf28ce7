#include "TestPaths.h"
#include "Core/Format.h"
#include "FixtureCopy.h"
#include "Platform/Linux/Machine/LinuxPowerSource.h"
#include "PowerStandIns.h"
#include "PrivateBus.h"
#include "PrivateDesktop.h"
#include "SessionEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The expected lines need this no-break space before the percent sign and around the h; a plain
// space would not match.
const QString nb = QStringLiteral("\u00A0");

// The battery client on a desktop and a session bus of the test's own, in a home of its own.
struct ClientRun {
    // The order of these members matters: they are destroyed from the last to the first, so the
    // process object goes before the home, the bus and the desktop it was using.
    PrivateDesktop desktop{QSize(1400, 1000), false};
    PrivateBus session;
    QTemporaryDir home;
    QProcess client;
    // Everything read so far. It is not cleared between waits, so later checks can still look at
    // earlier lines.
    QString output;

    void start(const QStringList& arguments)
    {
        // A failed ASSERT leaves only this function, not the test that called it; the test then
        // fails at its own wait for the client.
        ASSERT_TRUE(desktop.isReady()) << desktop.failure().toStdString();
        ASSERT_FALSE(session.address().isEmpty());
        client.setProcessEnvironment(sessionEnvironment(desktop, session.address(), home));
        // Keeps error text out of the lines being matched; the tests read it separately for their
        // failure messages.
        client.setProcessChannelMode(QProcess::SeparateChannels);
        const QString shots = QStringLiteral(SORVEL_TEST_OUTPUT "/battery");
        QDir().mkpath(shots);
        client.start(QStringLiteral(SORVEL_BATTERY_CLIENT), QStringList{shots} + arguments);
        ASSERT_TRUE(client.waitForStarted());
    }
    // Reads the client's output (serving whatever the test serves meanwhile) until `line` shows.
    bool waitFor(const QString& line, int ms = 60000)
    {
        // The wait also stops when the client exits, so a crash does not cost the whole minute;
        // the second look at the output then tells the line from the exit. The added newline
        // accepts a finished line only, not the start of a longer one.
        return waitUntil([&] {
            output += QString::fromUtf8(client.readAllStandardOutput());
            return output.contains(line + '\n') || client.state() == QProcess::NotRunning;
        }, ms) && output.contains(line + '\n');
    }
    bool finish()
    {
        const bool ended = waitUntil([&] { return client.state() == QProcess::NotRunning; }, 60000);
        // Picks up what was printed between the last read and the exit, so the checks after
        // finish() see the complete output.
        output += QString::fromUtf8(client.readAllStandardOutput());
        return ended && client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0;
    }
    // Runs before the members are destroyed, and also when an ASSERT has left the test early with
    // the client still running.
    ~ClientRun() { PrivateXServer::stop(client); }
};

} // namespace

// This machine as it is: the real /sys and the real system bus. Without an internal battery (the CI
// machine) nothing of the battery shows; with one, its state does.
TEST(BatteryEndToEnd, TheRealMachine)
{
    ClientRun run;
    run.start({QStringLiteral("machine")});
    ASSERT_TRUE(run.finish()) << run.output.toStdString() << run.client.readAllStandardError().toStdString();
    const QString& out = run.output;
    // The test reads the same /sys itself to learn which outcome to expect, so it can run with or
    // without a battery.
    const auto battery = LinuxPowerSource(QStringLiteral("/sys")).internalBattery();
    if (!battery) {
        EXPECT_TRUE(out.contains(QStringLiteral("MESSAGE Cet ordinateur n'a pas de batterie.\n"))) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("FOOTNOTE hidden\n"))) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("HOME none\n"))) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("PANEL none\n"))) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("NOTICES 0\n"))) << out.toStdString();
    } else {
        EXPECT_FALSE(out.contains(QStringLiteral("MESSAGE "))) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("FOOTNOTE shown\n"))) << out.toStdString();
        const bool onBattery = battery->state == QStringLiteral("Battery Power");
        EXPECT_EQ(out.contains(QStringLiteral("HOME none\n")), !onBattery) << out.toStdString();
        EXPECT_EQ(out.contains(QStringLiteral("PANEL none\n")), !onBattery) << out.toStdString();
    }
}

// An unplugged laptop at 15 % with its panel at 800 of 1000, the session and the profile daemon
// stood in: the savings show, apply, and undo (or say they could not); plugged in, the results stay.
TEST(BatteryEndToEnd, AnUnpluggedLaptop)
{
    // A copy, because the test later rewrites the mains and battery files in it.
    FixtureCopy sys("linux-power/laptop-battery");
    PrivateBus system;
    ASSERT_FALSE(system.address().isEmpty());
    QDBusConnection server = system.connect(QStringLiteral("sorvel-battery-services"));
    PowerStandIns services(sys.path("sys/class/backlight"));
    ASSERT_TRUE(services.serve(server));
    QTemporaryDir flags;
    // Only a path for now: the client is told where to look, and the file is created later as the
    // signal to go on.
    const QString flag = flags.filePath("refuse");

    ClientRun run;
    run.start({QStringLiteral("fixture"), sys.path("sys"), system.address(), flag});
    ASSERT_TRUE(run.waitFor(QStringLiteral("APPLIED"))) << run.output.toStdString()
                                                        << run.client.readAllStandardError().toStdString();
    // A reference, so the lines gathered by the later waits can be checked through it as well.
    const QString& out = run.output;
    EXPECT_TRUE(out.contains(QStringLiteral("NOTICES 1\n"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("HOME Sur batterie · 15") + nb + "% | Environ 1" + nb + "h" + nb
                             + QStringLiteral("35 d'autonomie · 2 conseils pour tenir plus longtemps\n")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("PANEL Batterie · 15") + nb + QStringLiteral("% | Économiser\n"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("FOOTNOTE shown\n")));
    EXPECT_TRUE(out.contains(QStringLiteral("HEADLINE Sur batterie · 15") + nb + "%\n") ) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("SUBLINE Environ 1") + nb + "h" + nb + QStringLiteral("35 d'autonomie\n")));
    // One string across three lines: it checks the order too, and that nothing is printed between
    // them.
    EXPECT_TRUE(out.contains(QStringLiteral("ADVICE dim\nADVICE lowpower\nAPPLY Appliquer (2)\n"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("RESULT Luminosité baissée | De 80") + nb + QStringLiteral("% à 50") + nb + "%\n"))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("RESULT Mode Économie d'énergie activé | ")));
    EXPECT_TRUE(out.contains(QStringLiteral("CHIP shown\n")));
    EXPECT_TRUE(out.contains(QStringLiteral("ENTRIES 2\n")));
    const auto calls = services.calls();
    // Half of the panel's 1000 steps, which agrees with the 50 % in the result line; here it is
    // checked as the call the service received.
    EXPECT_NE(std::find(calls.begin(), calls.end(), QStringLiteral("SetBrightness backlight intel_backlight 500")), calls.end());
    EXPECT_EQ(services.active(), QStringLiteral("power-saver"));

    // The daemon refuses from now on; the client asks to switch off, then to restore the brightness.
    services.setProfiles(PowerStandIns::Profiles::refuse);
    // Opening for writing is enough to create the empty file; the temporary QFile closes it at the
    // end of the statement.
    QFile(flag).open(QIODevice::WriteOnly);
    ASSERT_TRUE(run.waitFor(QStringLiteral("UNDONE"))) << run.output.toStdString() << " exit " << run.client.exitCode()
                                                       << run.client.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("LOWPOWER Le mode Économie d'énergie est resté activé | Désactiver\n")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("DIM undone\n")));
    // Looks at the level in the tree itself, not just at what the client says: 800 is the value
    // from before the savings.
    QFile level(sys.path("sys/class/backlight/intel_backlight/brightness"));
    ASSERT_TRUE(level.open(QIODevice::ReadOnly));
    EXPECT_EQ(level.readAll().trimmed(), QByteArray("800"));
    EXPECT_EQ(services.active(), QStringLiteral("power-saver"));

    // Plugged in: the plugged-in card, the results kept.
    sys.write("sys/class/power_supply/AC/online", "1\n");
    sys.write("sys/class/power_supply/BAT0/status", "Charging\n");
    // Nothing more is asked of the client after this change, so the test waits for a clean exit
    // instead of a marker.
    ASSERT_TRUE(run.finish()) << run.output.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("PLUGGED 4 results 2\n"))) << out.toStdString();
}
