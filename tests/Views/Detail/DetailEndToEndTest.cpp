/*
 * Drives the real detail client from outside, with mouse clicks on a private desktop and lines
 * read from its standard output. The probe window is started first, because the client receives
 * the probe's process id as an argument. The client then prints where its live row and later its
 * back pill are, and the test clicks those points. Everything printed gathers in one string, so
 * the figures and texts can be checked after the line that announced the screen. The run ends when
 * the client exits by itself with code 0.
 */
#include "TestPaths.h"
#include "PrivateBus.h"
#include "PrivateDesktop.h"
#include "ProbeWindow.h"
#include "SessionEnvironment.h"
#include "WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Figures and their units are joined by this no-break space, so a pattern written with an ordinary
// space would not match them.
const QString nbsp = QStringLiteral("\u00A0");

// The detail client on a desktop and a session bus of the test's own, in a home of its own whose
// only desktop entry is the windowed probe's.
struct DetailRun {
    // Members are destroyed in reverse order, so both processes go before the home, the bus and
    // the desktop they use.
    PrivateDesktop desktop{QSize(1400, 1000), false};
    PrivateBus session;
    QTemporaryDir home;
    QProcess probe;
    QProcess client;
    QString output;

    // Also runs when an assertion leaves the test early, so no process outlives a failed run.
    ~DetailRun()
    {
        PrivateXServer::stop(client);
        PrivateXServer::stop(probe);
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = sessionEnvironment(desktop, session.address(), home);
        // Points at a directory that startProbe() leaves empty, which keeps the machine's own
        // desktop entries out of the lookup.
        env.insert("XDG_DATA_DIRS", home.filePath("system-data"));
        return env;
    }

    // A fatal assertion returns from this method alone, so the test wraps the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    void startProbe()
    {
        QDir().mkpath(home.filePath("data/applications"));
        QDir().mkpath(home.filePath("system-data"));
        QFile entry(home.filePath("data/applications/org.example.Probe.desktop"));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        // StartupWMClass repeats the first argument given to the probe, which ties the window to
        // this entry. The French name is the one the test expects to read back.
        entry.write("[Desktop Entry]\nType=Application\nName=Probe\nName[fr]=Sonde\nExec=" SORVEL_TEST_CLIENT
                    " SorvelProbe Sonde\nStartupWMClass=SorvelProbe\n");
        entry.close();
        ASSERT_FALSE(startProbeWindow(probe, environment(), {"SorvelProbe", "Sonde"}).isEmpty())
            << "the probe maps its window";
    }

    // Needs a running probe, whose process id would otherwise be 0. Separate channels keep error
    // messages out of the lines that waitFor() matches.
    void startClient()
    {
        client.setProcessEnvironment(environment());
        client.setProcessChannelMode(QProcess::SeparateChannels);
        const QString shots = QStringLiteral(SORVEL_TEST_OUTPUT "/detail");
        QDir().mkpath(shots);
        client.start(QStringLiteral(SORVEL_DETAIL_CLIENT), {shots, QString::number(probe.processId())});
        ASSERT_TRUE(client.waitForStarted());
    }

    // Reads the client's output until a line matching `pattern` shows, and gives its captures.
    std::optional<QStringList> waitFor(const QString& pattern, int ms = 60000)
    {
        // The search covers all output so far, so a line printed before the call is found too.
        const QRegularExpression re(QStringLiteral("^") + pattern + QStringLiteral("$"),
                                    QRegularExpression::MultilineOption);
        QRegularExpressionMatch match;
        // A client that has ended stops the wait at once instead of using up the whole timeout.
        waitUntil([&] {
            output += QString::fromUtf8(client.readAllStandardOutput());
            match = re.match(output);
            return match.hasMatch() || client.state() == QProcess::NotRunning;
        }, ms);
        // Picks up what arrived between the last poll and the end of the wait.
        output += QString::fromUtf8(client.readAllStandardOutput());
        match = re.match(output);
        if (!match.hasMatch())
            return std::nullopt;
        return match.capturedTexts();
    }
    // True needs an exit within 30 seconds, without a crash and with code 0.
    bool finish()
    {
        const bool ended = waitUntil([&] { return client.state() == QProcess::NotRunning; }, 30000);
        output += QString::fromUtf8(client.readAllStandardOutput());
        return ended && client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0;
    }
    // Reading the error channel empties it, so a second call repeats the output but not the
    // earlier errors.
    std::string log()
    {
        return (output + QString::fromUtf8(client.readAllStandardError())).toStdString() + " exit "
               + std::to_string(client.exitCode());
    }
};

// A windowed app on a private desktop, the real main window beside it: its live row opens its
// solutions screen, which names it and gives its figures, and the back pill returns to the live list.
TEST(DetailEndToEnd, FromALiveRowToTheSolutionsAndBack)
{
    DetailRun run;
    ASSERT_TRUE(run.desktop.isReady()) << run.desktop.failure().toStdString();
    ASSERT_FALSE(run.session.address().isEmpty()) << "dbus-daemon could not be started";
    ASSERT_NO_FATAL_FAILURE(run.startProbe());
    ASSERT_NO_FATAL_FAILURE(run.startClient());

    const auto row = run.waitFor(QStringLiteral("ROW (\\d+) (\\d+)"));
    ASSERT_TRUE(row) << run.log();
    EXPECT_TRUE(run.output.contains(QStringLiteral("LISTED Sonde\n"))) << run.log();
    // Capture 0 is the whole line, so "ROW 120 340" clicks at (120, 340).
    run.desktop.click(QPoint((*row)[1].toInt(), (*row)[2].toInt()));

    const auto back = run.waitFor(QStringLiteral("BACK (\\d+) (\\d+)"));
    ASSERT_TRUE(back) << run.log();
    // A reference, so the lines that finish() appends later are visible to the last checks.
    const QString& out = run.output;
    EXPECT_TRUE(out.contains(QStringLiteral("NAME Sonde\n"))) << run.log();
    EXPECT_TRUE(out.contains(QStringLiteral("BACKTEXT En direct\n"))) << run.log();
    // The figures of a running app: its memory in megabytes, its share and its processor use.
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("^FIGURE Mémoire = \\d+(,\\d)?") + nbsp
                                                    + QStringLiteral("(Mo|Go)$"),
                                                QRegularExpression::MultilineOption)))
        << run.log();
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("^FIGURE Part de la mémoire de l'ordinateur = \\d+") + nbsp
                                                    + QStringLiteral("%$"),
                                                QRegularExpression::MultilineOption)))
        << run.log();
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("^FIGURE Processeur = \\d+") + nbsp + QStringLiteral("%$"),
                                                QRegularExpression::MultilineOption)))
        << run.log();
    // An idle probe is light on everything.
    EXPECT_TRUE(out.contains(QStringLiteral("STATE Raisonnable\n"))) << run.log();

    run.desktop.click(QPoint((*back)[1].toInt(), (*back)[2].toInt()));
    ASSERT_TRUE(run.finish()) << run.log() << " exit " << run.client.exitCode();
    EXPECT_TRUE(out.contains(QStringLiteral("LIVE\n"))) << run.log();
    EXPECT_EQ(run.probe.state(), QProcess::Running) << "opening and leaving the page touches nothing";
}

} // namespace
