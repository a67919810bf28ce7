/*
 * Prepares a throwaway home and two probe windows, runs the dialogs client against them, then
 * judges the run from the lines that client prints. The fixture owns the desktop, session bus,
 * home and processes; the test body fills the home, starts both probes, freezes one and launches
 * the client with their process ids. Output gathers in one string, from which the checks pick
 * lines by their leading kind. The order matters: the home and the windows must exist before the
 * client starts, and the client must have ended before its lines are read.
 */
#include "ClientLines.h"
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

#include <signal.h>
#include <sys/stat.h>

namespace {

// The dialogs client on a desktop of the test's own, with or without a compositing manager, over a
// home whose apps are two windowed probes and "Outil" with its leftovers, and whose Trash holds two
// files. One probe is stopped, so it answers no ping; the other refuses to close.
class DialogsEndToEndTest : public ::testing::TestWithParam<bool> {
protected:
    // GoogleTest sets the parameter before it builds the fixture, so GetParam() can be used in a
    // member initialiser. Declared first, the desktop is destroyed last, after the processes that
    // use it.
    PrivateDesktop desktop{QSize(1600, 1000), false, GetParam()};
    PrivateBus session;
    QTemporaryDir home;
    QProcess frozen;
    QProcess keeper;
    QProcess client;
    QString output;

    ~DialogsEndToEndTest() override
    {
        PrivateXServer::stop(client);
        // A stopped process cannot act on a polite request to end, so it is resumed before being
        // stopped for good. The state check matters too: once the process has ended its id reads
        // 0, and kill(0, ...) would signal the test's own process group.
        if (frozen.state() != QProcess::NotRunning)
            ::kill(pid_t(frozen.processId()), SIGCONT);
        PrivateXServer::stop(frozen);
        PrivateXServer::stop(keeper);
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = sessionEnvironment(desktop, session.address(), home);
        env.insert("XDG_STATE_HOME", home.filePath("state"));
        // Points at a folder that makeHome() leaves empty, so the desktop entries installed on the
        // machine stay out of the results.
        env.insert("XDG_DATA_DIRS", home.filePath("system-data"));
        return env;
    }

    // Writes `text` when there is any, otherwise `size` bytes of filler; callers that pass text
    // give 0 as the size. A failed assertion here leaves only this helper, so the test wraps
    // makeHome() in ASSERT_NO_FATAL_FAILURE.
    void put(const QString& path, qint64 size, const QByteArray& text = {})
    {
        QDir().mkpath(QFileInfo(home.filePath(path)).path());
        QFile file(home.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(text.isEmpty() ? QByteArray(size, 'x') : text);
    }

    void entry(const QString& id, const QString& name, const QString& exec, const QString& windowClass = {})
    {
        put("data/applications/" + id + ".desktop", 0,
            ("[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n"
             + (windowClass.isEmpty() ? QString() : "StartupWMClass=" + windowClass + "\n"))
                .toUtf8());
    }

    void makeHome()
    {
        QDir().mkpath(home.filePath("system-data"));
        QDir().mkpath(home.filePath("Desktop"));
        QDir().mkpath(home.filePath("Documents"));
        entry("org.example.Frozen", "Figée", SORVEL_TEST_CLIENT " SorvelFrozen Figée", "SorvelFrozen");
        entry("org.example.Keeper", "Brouillon", SORVEL_TEST_CLIENT " SorvelKeeper Brouillon --ignore-close",
              "SorvelKeeper");
        // Outil and more leftovers than its dialog's list shows at once.
        const QString program = home.filePath(".local/opt/Outil/outil");
        put(".local/opt/Outil/outil", 3'000'000);
        ::chmod(QFile::encodeName(program).constData(), 0755);
        entry("outil", "Outil", program);
        // Eight leftovers follow: two folders each under data and cache, whose names differ only
        // by case, one each under state and config, and two autostart entries that run the
        // program. With the app itself they make the 9 rows the test expects.
        put("data/outil/base.db", 2'400'000);
        put("data/Outil/modeles/a.bin", 800'000);
        put("cache/outil/pages.bin", 5'200'000);
        put("cache/Outil/vignettes.bin", 120'000);
        put("state/outil/log/outil.log", 30'000);
        put("config/Outil/outil.conf", 400);
        put("config/autostart/outil.tray.desktop", 0, ("[Desktop Entry]\nType=Application\nExec=" + program + "\n").toUtf8());
        put("config/autostart/outil.sync.desktop", 0,
            ("[Desktop Entry]\nType=Application\nExec=" + program + " --sync\n").toUtf8());
        // The Trash.
        for (const char* name : {"vieux-rapport.pdf", "brouillon.odt"}) {
            // A trashed item is a pair: the file under files/ and a record of the same name plus
            // .trashinfo under info/, giving its former path.
            put(QStringLiteral("data/Trash/files/") + name, 25'000'000);
            put(QStringLiteral("data/Trash/info/") + name + ".trashinfo", 0,
                QByteArray("[Trash Info]\nPath=") + home.filePath("Documents/").toUtf8() + name
                    + "\nDeletionDate=2026-01-05T10:00:00\n");
        }
    }

    // A probe on the desktop, once it has mapped its window.
    void startProbe(QProcess& probe, const QStringList& arguments)
    {
        ASSERT_FALSE(startProbeWindow(probe, environment(), arguments).isEmpty()) << "the probe maps its window";
    }

    std::string log() { return clientLog(output, client); }
    QStringList lines(const QString& kind) const { return clientLines(output, kind); }
};

TEST_P(DialogsEndToEndTest, EveryDialogIsDrawnWholeOverTheWindow)
{
    ASSERT_TRUE(desktop.isReady()) << desktop.failure().toStdString();
    ASSERT_FALSE(session.address().isEmpty()) << "dbus-daemon could not be started";
    ASSERT_NO_FATAL_FAILURE(makeHome());
    ASSERT_NO_FATAL_FAILURE(startProbe(frozen, {"SorvelFrozen", "Figée"}));
    ASSERT_NO_FATAL_FAILURE(startProbe(keeper, {"SorvelKeeper", "Brouillon", "--ignore-close"}));
    // Stopped only after its window is mapped, since a stopped process could not map one.
    ASSERT_EQ(::kill(pid_t(frozen.processId()), SIGSTOP), 0);

    client.setProcessEnvironment(environment());
    // Each parameter has its own output folder, so one run does not overwrite the other's shots.
    const QString shots = QStringLiteral(SORVEL_TEST_OUTPUT "/dialogs/")
        + (GetParam() ? QStringLiteral("compositor") : QStringLiteral("plain"));
    // The frozen probe's id goes first, the order in which the STUCK lines are expected below.
    client.start(QStringLiteral(SORVEL_DIALOGS_CLIENT),
                 {shots, QString::number(frozen.processId()), QString::number(keeper.processId())});
    ASSERT_TRUE(client.waitForStarted());
    // The result of the wait is not checked: a client that hangs or dies early never prints DONE,
    // and the assertion below reports it with the log.
    waitUntil([&] {
        output += QString::fromUtf8(client.readAllStandardOutput());
        return client.state() == QProcess::NotRunning;
    }, 110000);
    // Picks up what arrived between the last read in the loop and the end of the process.
    output += QString::fromUtf8(client.readAllStandardOutput());
    ASSERT_TRUE(output.contains(QStringLiteral("\nDONE\n"))) << log();

    // Each dialog looked at in the server's pixels, none black or flat, none squeezed or cut, its
    // texts apart and its shadow whole.
    const QStringList surfaces = lines("SURFACE");
    // Whole entries are compared, so "page-health-end ok" cannot stand in for "page-health ok".
    for (const char* name : {"page-health", "page-health-end", "stuck-not-responding", "stuck-unsaved",
                             "uninstall-finding", "uninstall-rows", "uninstall-scrolled", "permanent-delete",
                             "page-review", "empty-trash", "add-protected-app"})
        EXPECT_TRUE(surfaces.contains(QString::fromLatin1(name) + QStringLiteral(" ok"))) << name << "\n" << log();
    // Lines of these kinds report faults, so a good run has none.
    for (const char* kind : {"TEXT", "CUT", "SHADOW"})
        EXPECT_TRUE(lines(kind).isEmpty()) << kind << "\n" << log();

    // The card fits the app's state: stopped, or keeping a document.
    EXPECT_EQ(lines("STUCK"), (QStringList{"Figée ne répond plus", "Brouillon a peut-être un document non enregistré"}))
        << log();
    EXPECT_EQ(lines("EMPTY"), QStringList{"Vider la corbeille ?"}) << log();
    EXPECT_TRUE(waitUntil([&] { return frozen.state() == QProcess::NotRunning; }, 10000)) << "forced to quit";
    EXPECT_EQ(keeper.state(), QProcess::Running) << "kept open";

    // The uninstall dialog showed its search, then every part: as many rows as its box holds, whole,
    // and the wheel scrolls to the others.
    EXPECT_EQ(lines("FINDING"), QStringList{"yes"}) << log();
    const QStringList list = lines("LIST");
    // The sizes are asserted before front() and the indexing, which are undefined on a list too
    // short.
    ASSERT_EQ(list.size(), 1) << log();
    const QStringList figures = list.front().split(' ');
    ASSERT_EQ(figures.size(), 4) << log();
    EXPECT_EQ(figures[0].toInt(), 9) << "the app and its eight leftovers\n" << log();
    // The third figure follows the second up to 220 and stays there: 180 gives 180, 300 gives 220.
    EXPECT_EQ(figures[2].toInt(), std::min(figures[1].toInt(), 220)) << log();
    EXPECT_GT(figures[3].toInt(), 0) << log();
    ASSERT_EQ(lines("SCROLLED").size(), 1) << log();
    EXPECT_GT(lines("SCROLLED").front().toInt(), 0) << "the wheel scrolls the list\n" << log();
}

INSTANTIATE_TEST_SUITE_P(Desktops, DialogsEndToEndTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "WithCompositor" : "WithoutCompositor"; });

} // namespace
