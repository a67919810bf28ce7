/*
 * Checks the diagnostic report twice over: as text built from facts filled in by hand, and as a
 * file saved from live stores. The text tests start from one complete set of facts, change a few
 * of them, render in French and compare the lines by position, so a line added to or taken from
 * the report shifts the indexes they use. The save tests run the same rendering over fake system
 * services, with a chooser that answers at once with whatever path the test has set beforehand.
 */
#include "Stores/DiagnosticReport.h"

#include "Stores/HistoryStore.h"
#include "FakeUserFiles.h"
#include "Platform/Linux/Apps/LinuxBundleInfo.h"
#include "ShellRig.h"
#include "FakePowerSource.h"
#include "FakeStartupItems.h"
#include "System/FullDiskAccess.h"
#include "WaitUntil.h"

#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The no-break space the report puts between a number and its unit; an ordinary space in an
// expected line would not compare equal.
const QString nb = QStringLiteral("\u00A0");

// A machine without a battery and with measures present. The settings not assigned here keep the
// defaults of Facts, and the full-text test below expects those defaults too: menu bar icon shown,
// load hidden, alerts on.
DiagnosticReport::Facts desktop()
{
    DiagnosticReport::Facts f;
    // Built in local time so that the report reads 14:05 whatever the time zone of the machine
    // running the tests.
    f.date = QDateTime(QDate(2024, 6, 4), QTime(14, 5), Qt::LocalTime);
    f.version = QStringLiteral("1.2");
    f.build = QStringLiteral("42");
    f.model = QStringLiteral("iMac (24 pouces, 2021)");
    f.chip = QStringLiteral("Apple M1");
    f.memory = 8ull << 30;
    f.system = QStringLiteral("Debian GNU/Linux 12 (bookworm)");
    f.fullDiskAccess = true;
    f.login = LoginItem::Status::enabled;
    DiagnosticReport::Measures m;
    // The values sit near rounding edges: 62.5 must read 63 % and 62.4 must read 62 %. Rounding
    // halves to the even number would give 62 for both. Mail's 2.5 below, expected as 3 %, checks
    // the same.
    m.load = 62.5;
    m.state = MachineState::loaded;
    m.cpu = 62.4;
    m.memoryUsed = 6ull << 30;
    m.memoryTotal = 8ull << 30;
    // Disk sizes count in powers of ten, memory in powers of two: 120'000'000'000 bytes read 120
    // Go, while 8 << 30 bytes read 8,0 Go.
    m.diskAvailable = 120'000'000'000;
    m.diskTotal = 500'000'000'000;
    m.apps = {{QStringLiteral("Safari"), 1ull << 30, 12.4}, {QStringLiteral("Mail"), 300ull << 20, 2.5},
              {QStringLiteral("Notes"), 100ull << 20, 0.4}};
    f.measures = m;
    f.sensitivity = AlertSensitivity::normal;
    f.protectedApps = 2;
    f.historyEntries = 1000;
    return f;
}

QString body(const DiagnosticReport::Facts& f)
{
    // The locale is named so that the month, the day and the decimal comma don't depend on the
    // machine's settings.
    return DiagnosticReport::text(f, QLocale(QLocale::French, QLocale::France));
}

TEST(DiagnosticReportTest, ADesktopWithASnapshotReadsLineByLine)
{
    const QString expected = QStringLiteral(
        "Diagnostic Sorvel \u2014 mardi 4 juin 2024 14:05\n"
        "\n"
        "Sorvel 1.2 (42)\n"
        "Ordinateur : iMac (24 pouces, 2021)\n"
        "Puce : Apple M1\n"
        "Mémoire : 8,0\u00A0Go\n"
        "Système : Debian GNU/Linux 12 (bookworm)\n"
        "Accès complet au disque : oui\n"
        "Ouverture au démarrage : enabled\n"
        "\n"
        "Mesures :\n"
        "  Charge globale 63\u00A0% \u00B7 état chargé\n"
        "  Processeur 62\u00A0% \u00B7 mémoire 6,0\u00A0Go sur 8,0\u00A0Go\n"
        "  Disque 120\u00A0Go libres sur 500\u00A0Go\n"
        "  Apps les plus gourmandes : Safari (1,0\u00A0Go, 12\u00A0%), Mail (300\u00A0Mo, 3\u00A0%), Notes (100\u00A0Mo, 0\u00A0%)\n"
        "\n"
        "Réglages :\n"
        "  Barre des menus oui \u00B7 charge affichée non\n"
        "  Alertes oui \u00B7 sensibilité Normale\n"
        "  Pause automatique des tâches de fond non\n"
        "  Apps au ralenti oui \u00B7 mode visio oui\n"
        "  Apps protégées : 2\n"
        "  Actions dans l'historique : 1000\n");
    EXPECT_EQ(body(desktop()), expected);
    const QByteArray bytes = DiagnosticReport::bytes(desktop(), QLocale(QLocale::French, QLocale::France));
    // The saved form is the text in UTF-8 without a byte order mark, and it ends with exactly one
    // line break.
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.endsWith("1000\n"));
    EXPECT_FALSE(bytes.endsWith("\n\n"));
}

TEST(DiagnosticReportTest, TheBatteryLineJoinsItsPieces)
{
    struct Case {
        const char* name;
        std::optional<double> health;
        std::optional<int> cycles;
        std::optional<BatteryHealthReport> report;
        QString line;
    };
    BatteryHealthReport normal{BatteryCondition::normal, 0.9, QStringLiteral("Normal")};
    BatteryHealthReport noMax{BatteryCondition::normal, std::nullopt, QStringLiteral("Good")};
    // Unknown values don't all read alike: a missing capacity or state is said to be unknown,
    // while a missing cycle count or maximum drops its piece along with the separator. Thus 0.873
    // reads 87 %, and no cycles leaves two pieces instead of three.
    const Case cases[] = {
        {"all known", 0.873, 412, normal,
         "Batterie : 87" + nb + "% de sa capacité d'origine \u00B7 412 cycles \u00B7 état selon le système : « Normal », 90"
             + nb + "%"},
        {"all unknown", std::nullopt, std::nullopt, std::nullopt,
         QStringLiteral("Batterie : capacité inconnue \u00B7 état selon le système : inconnu")},
        {"no maximum", std::nullopt, 7, noMax,
         QStringLiteral("Batterie : capacité inconnue \u00B7 7 cycles \u00B7 état selon le système : « Good »")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiagnosticReport::Facts f = desktop();
        BatteryStatus battery;
        battery.health = c.health;
        battery.cycleCount = c.cycles;
        // The charge and cycles travel inside the measures, the system's own verdict beside them
        // in the facts; the line joins both sources.
        f.measures->battery = battery;
        f.batteryReport = c.report;
        const QStringList lines = body(f).split('\n');
        // The battery line takes index 9, right after the login line, and pushes the blank line to
        // 10 and the measures to 11. Without a battery the blank line is at 9.
        EXPECT_EQ(lines.at(9), c.line);
        EXPECT_EQ(lines.at(10), QString());
        EXPECT_EQ(lines.at(11), QStringLiteral("Mesures :"));
    }
}

TEST(DiagnosticReportTest, WithoutASnapshotTheMeasuresAreLeftOut)
{
    DiagnosticReport::Facts f = desktop();
    f.measures.reset();
    // A verdict alone must not bring a battery line: with the measures gone there is no battery to
    // describe, as the last check confirms.
    f.batteryReport = BatteryHealthReport{BatteryCondition::normal, 0.9, QStringLiteral("Normal")};
    f.version.reset();
    f.build.reset();
    f.showMenuBarIcon = f.showCPUInMenuBar = f.alertsEnabled = f.autoPauseBackgroundTasks = f.autoThrottleApps
        = f.videoCallMode = false;
    f.sensitivity = AlertSensitivity::discreet;
    const QStringList lines = body(f).split('\n');
    EXPECT_EQ(lines.at(2), QStringLiteral("Sorvel ? (?)"));
    EXPECT_EQ(lines.at(8), QStringLiteral("Ouverture au démarrage : enabled"));
    EXPECT_EQ(lines.at(9), QString());
    EXPECT_EQ(lines.at(10), QStringLiteral("Réglages :"));
    EXPECT_EQ(lines.at(11), QStringLiteral("  Barre des menus non \u00B7 charge affichée non"));
    EXPECT_EQ(lines.at(12), QStringLiteral("  Alertes non \u00B7 sensibilité Discrète"));
    EXPECT_FALSE(body(f).contains(QStringLiteral("Batterie")));
}

TEST(DiagnosticReportTest, TheAppListKeepsFiveNamesEachOnOneLine)
{
    SystemSnapshot snapshot;
    for (int i = 0; i < 7; ++i) {
        AppUsage app;
        app.name = QStringLiteral("App %1").arg(i);
        app.id = 4000 + i;
        app.bundleID = QStringLiteral("org.example.secret%1").arg(i);
        app.memory = 100ull << 20;
        app.cpu = 1;
        snapshot.apps.push_back(app);
    }
    // Each control character becomes one space and runs are not merged, so the carriage return and
    // the tab leave two spaces before X. The line break, if kept, would split the list over two
    // lines and shift what follows.
    snapshot.apps[1].name = QStringLiteral("Bad\nName\r\tX");
    DiagnosticReport::Facts f = desktop();
    f.measures = DiagnosticReport::measures(snapshot);
    const QString text = body(f);
    const QString line = text.split('\n').at(14);
    EXPECT_TRUE(line.startsWith(QStringLiteral("  Apps les plus gourmandes : App 0 (100\u00A0Mo, 1\u00A0%), Bad Name  X (")))
        << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("App 4 (")));
    EXPECT_FALSE(line.contains(QStringLiteral("App 5")));
    // The desktop report has 23 lines, each ended by a line break; a break surviving from the
    // app's name would make 24.
    EXPECT_EQ(text.count('\n'), 23); // no battery line
    // Parts of the bundle identifiers, an app's id and a home path: the report gives names and
    // figures, not these.
    for (const char* secret : {"secret", "4001", "/home"})
        EXPECT_FALSE(text.contains(QLatin1String(secret))) << secret;
}

TEST(DiagnosticReportTest, TheVersionAndBuildAreTheOnlyKeysTheProgramAnswers)
{
    const LinuxBundleInfo info(QStringLiteral("0.1"), QStringLiteral("57"));
    EXPECT_EQ(info.string(QStringLiteral("CFBundleShortVersionString")), QStringLiteral("0.1"));
    EXPECT_EQ(info.string(QStringLiteral("CFBundleVersion")), QStringLiteral("57"));
    EXPECT_EQ(info.string(QStringLiteral("LSMinimumSystemVersion")), std::nullopt);
    // An empty build counts as no answer, not as an empty string.
    const LinuxBundleInfo unknown(QStringLiteral("0.1"), QString());
    EXPECT_EQ(unknown.string(QStringLiteral("CFBundleVersion")), std::nullopt);
    // The program's own carries the project's version.
    EXPECT_TRUE(BundleInfo::main().string(QStringLiteral("CFBundleShortVersionString")).has_value());
}

// The report over the shell's stores, saving where the test's chooser says.
class DiagnosticSave : public ::testing::Test {
protected:
    ShellRig shell;
    FakeUserFiles files;
    FullDiskAccess access{files};
    FakeStartupItems items;
    LoginItem login{items};
    FakePowerSource power;
    BatteryHealthReport::Cache cache{power, shell.clock};
    QStringList revealed;
    std::optional<QString> answer;
    QTemporaryDir dir;
    // Uses the members declared above, so it must stay after them: members are built in order of
    // declaration and destroyed in reverse. The clock always gives the same minute, which lets a
    // test render the facts again later and get the same bytes.
    DiagnosticReport report{{shell.rig.monitor, shell.rig.preferences, shell.history, shell.mac, access, login, cache,
                             [] { return QDateTime(QDate(2024, 6, 4), QTime(14, 5)); }, QStringLiteral("0.1"),
                             QStringLiteral("7"), [this](const QString& path) { revealed << path; },
                             [this](QWidget*, std::function<void(std::optional<QString>)> chosen) { chosen(answer); }}};
    QObject context;

    // Three outcomes: true when written, false when refused, and nothing when the callback never
    // came before the wait ran out, which is how a cancelled chooser shows.
    std::optional<bool> save()
    {
        std::optional<bool> result;
        report.save(nullptr, &context, [&](bool written) { result = written; });
        waitUntil([&] { return result.has_value(); }, 2000);
        return result;
    }
};

TEST_F(DiagnosticSave, WritesTheTextWholeThenShowsTheFile)
{
    answer = dir.filePath(DiagnosticReport::proposedName);
    ASSERT_EQ(save(), true);
    QFile file(*answer);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), DiagnosticReport::bytes(report.facts()));
    EXPECT_EQ(revealed, QStringList{*answer});

    // A second save to the same name replaces the first.
    shell.rig.preferences.setAlertsEnabled(false);
    ASSERT_EQ(save(), true);
    // Closed and opened again by name, so that the read starts at the top of whatever file the
    // path now leads to.
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("  Alertes non"));
}

TEST_F(DiagnosticSave, CancelledOrRefusedWritesNothingAndShowsNothing)
{
    answer.reset();
    EXPECT_EQ(save(), std::nullopt);

    const QString folder = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile old(folder + "/old.txt");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("ancien");
    old.close();
    // Only the folder loses its write permission; old.txt keeps its own, so writing over it in
    // place would succeed. The refusal expected below means that a save needs to create something
    // in the folder, and the old contents must survive it.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    answer = folder + "/old.txt";
    // Permission bits don't stop root, so the refusal can only be checked for an ordinary user.
    const bool root = ::geteuid() == 0;
    if (!root) {
        EXPECT_EQ(save(), false);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), "ancien");
        old.close();
        // Hidden files are listed too, to catch a half-written temporary file left behind.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"old.txt"});
    }
    // A folder that vanished refuses as well, root or not.
    answer = dir.filePath(QStringLiteral("gone/Diagnostic Sorvel.txt"));
    EXPECT_EQ(save(), false);
    EXPECT_TRUE(revealed.isEmpty());
    // Write permission comes back so that the temporary folder can be removed with its contents.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace
