/*
 * Feeds hand-made readings to the health rules and compares the check that comes back: title,
 * status, French headline, message and action. Each rule is called on its own with plain values,
 * so the tests share no state and need no order. All but the desktop test go through a table of
 * rows, with a trace that names the row at fault. A reading left out is an empty optional, and by
 * itself it must lead to a neutral answer or to no check, not to a warning.
 */
#include "Stores/HealthRules.h"
#include "System/HealthChecker.h"

#include <gtest/gtest.h>

using Status = HealthCheck::Status;
using Action = HealthCheck::Action;

namespace {

// Fixed, so the backup ages counted from it are the same whenever the tests run.
const QDateTime now(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);
// Stands between a figure and its unit. The restart messages are compared whole, so a plain space
// there would fail the row.
const QString nbsp = QStringLiteral("\u00A0");

} // namespace

// The verdict is matched exactly, letter case included: "verified" is as unknown as a missing
// reading. Anything but the two known words must neither reassure nor alarm, so it brings no
// action either.
TEST(HealthRulesTest, DiskTellsOnlyTheTwoExactVerdicts)
{
    const struct {
        std::optional<QString> smart;
        Status status;
        const char* headline;
        std::optional<Action> action;
    } rows[] = {
        {QStringLiteral("Verified"), Status::ok, "Le disque est en bonne santé", std::nullopt},
        {QStringLiteral("Failing"), Status::important, "Le disque montre des signes de faiblesse", Action::openBackups},
        {QStringLiteral("verified"), Status::unknown, "État du disque non disponible", std::nullopt},
        {QStringLiteral("Not Supported"), Status::unknown, "État du disque non disponible", std::nullopt},
        {std::nullopt, Status::unknown, "État du disque non disponible", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.smart.value_or(QStringLiteral("<none>")).toStdString());
        HealthReadings r;
        r.smartStatus = row.smart;
        const HealthCheck check = HealthRules::diskCheck(r);
        EXPECT_EQ(check.kind, HealthCheck::Kind::disk);
        EXPECT_EQ(check.title, QStringLiteral("Disque"));
        EXPECT_EQ(check.status, row.status);
        EXPECT_EQ(check.headline, QString::fromUtf8(row.headline));
        EXPECT_EQ(check.action, row.action);
    }
    HealthReadings failing;
    failing.smartStatus = QStringLiteral("Failing");
    EXPECT_EQ(HealthRules::diskCheck(failing).message,
              QStringLiteral("Le système signale que le disque pourrait lâcher. Sauvegardez vos documents dès maintenant, "
                             "puis faites vérifier l'ordinateur."));
}

TEST(HealthRulesTest, BackupByAgeAndSetting)
{
    using Info = HealthReadings::BackupInfo;
    // Turns an age in seconds into a date before now; a negative age lies ahead, so -1800 is half
    // an hour in the future.
    const auto ago = [](double seconds) { return now.addMSecs(-qint64(seconds * 1000)); };
    const struct {
        const char* name;
        // Empty means there is no backup tool to read, which is unknown; an Info that says not set
        // up is a warning. Info holds whether backups are set up, whether they run automatically,
        // and the last date.
        std::optional<Info> backup;
        Status status;
        const char* headline;
        const char* message;
        std::optional<Action> action;
    } rows[] = {
        {"no backup tool", std::nullopt, Status::unknown, "État des sauvegardes non disponible",
         "Sorvel ne sait pas lire l'outil de sauvegarde de cet ordinateur. Vérifiez de temps en temps que vos documents sont "
         "bien sauvegardés.",
         std::nullopt},
        {"never set up", Info{false, {}, {}}, Status::warn, "Aucune sauvegarde Déjà Dup",
         "Sur un ordinateur qui a quelques années, une sauvegarde protège vos photos et documents si le disque lâche. Un "
         "disque externe suffit.",
         Action::openBackups},
        {"set up, no date", Info{true, {}, {}}, Status::unknown, "Déjà Dup est configuré",
         "Sorvel ne trouve pas la date de la dernière sauvegarde. Vous pouvez la voir dans Déjà Dup.",
         Action::openBackups},
        {"14 days 1 hour", Info{true, true, ago(14 * 86'400 + 3600)}, Status::warn,
         "Dernière sauvegarde il y a 14 jours",
         "Branchez votre disque de sauvegarde pour que Déjà Dup se mette à jour.", Action::openBackups},
        {"13 days 23 hours", Info{true, {}, ago(14 * 86'400 - 3600)}, Status::ok, "Dernière sauvegarde il y a 13 jours",
         "Déjà Dup sauvegarde votre ordinateur régulièrement.", std::nullopt},
        {"1 day 23 hours", Info{true, true, ago(86'400 + 23 * 3600)}, Status::ok, "Dernière sauvegarde hier",
         "Déjà Dup sauvegarde votre ordinateur régulièrement.", std::nullopt},
        {"today, automatic off", Info{true, false, ago(600)}, Status::ok, "Dernière sauvegarde aujourd'hui",
         "Les sauvegardes automatiques sont coupées : pensez à en lancer une de temps en temps.", std::nullopt},
        // Within the hour ahead a clock may disagree by: still today.
        {"a little ahead", Info{true, true, ago(-1800)}, Status::ok, "Dernière sauvegarde aujourd'hui",
         "Déjà Dup sauvegarde votre ordinateur régulièrement.", std::nullopt},
    };
    // The limit lies around 14 days: an hour more warns, an hour less does not. Days are cut, not
    // rounded, so 13 days 23 hours reads 13 and 1 day 23 hours is still "hier". An unknown
    // automatic setting gives the same message as one that is on; a known false changes it.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        HealthReadings r;
        r.backup = row.backup;
        const HealthCheck check = HealthRules::backupCheck(r, now);
        EXPECT_EQ(check.title, QStringLiteral("Sauvegarde"));
        EXPECT_EQ(check.status, row.status);
        EXPECT_EQ(check.headline, QString::fromUtf8(row.headline));
        EXPECT_EQ(check.message, QString::fromUtf8(row.message));
        EXPECT_EQ(check.action, row.action);
    }
}

TEST(HealthRulesTest, RestartByDaysUpAndSwap)
{
    const QString okQuiet = QStringLiteral("Pas besoin de redémarrer pour l'instant.");
    const QString okSwap = QStringLiteral(
        "Votre ordinateur emprunte un peu de place au disque pour la mémoire. Si ça dure, un redémarrage l'aidera.");
    const QString warnQuiet = QStringLiteral("Un redémarrage de temps en temps vide la mémoire et installe les mises à "
                                             "jour en attente (menu Pomme › Redémarrer).");
    // Two separate ways to a warning: 7 days up together with 1,073,741,824 bytes of swap, or 30
    // days whatever the swap. One byte less in the first case, or one second less in the second,
    // stays ok. Heavy swap alone does not warn, as the row with 6 days shows, but it changes the
    // advice from okQuiet to okSwap.
    const struct {
        double uptime;
        uint64_t swap;
        Status status;
        const char* headline;
        // The first row expects 1,0 for 1,073,741,824 bytes, so that number is the unit; in units
        // of 1,000,000,000 the figure would round to 1,1.
        QString message;
    } rows[] = {
        {7 * 86'400, 1'073'741'824, Status::warn, "Allumé depuis 7 jours",
         QStringLiteral("Votre ordinateur emprunte 1,0") + nbsp
             + QStringLiteral("Go au disque faute de mémoire, ce qui le ralentit. Un redémarrage remet les compteurs à "
                              "zéro (menu Pomme › Redémarrer).")},
        {7 * 86'400, 1'073'741'823, Status::ok, "Allumé depuis 7 jours", okQuiet},
        {29 * 86'400 + 86'399, 0, Status::ok, "Allumé depuis 29 jours", okQuiet},
        {30 * 86'400, 0, Status::warn, "Allumé depuis 30 jours", warnQuiet},
        {0, 3ull << 30, Status::ok, "Redémarré aujourd'hui", okSwap},
        {86'400, 0, Status::ok, "Allumé depuis hier", okQuiet},
        {6 * 86'400, 5ull << 30, Status::ok, "Allumé depuis 6 jours", okSwap},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.headline);
        HealthReadings r;
        r.uptime = row.uptime;
        r.swapUsed = row.swap;
        const HealthCheck check = HealthRules::restartCheck(r);
        EXPECT_EQ(check.title, QStringLiteral("Redémarrage"));
        EXPECT_EQ(check.status, row.status);
        EXPECT_EQ(check.headline, QString::fromUtf8(row.headline));
        EXPECT_EQ(check.message, row.message);
        EXPECT_EQ(check.action, std::nullopt);
    }
}

TEST(HealthRulesTest, BatteryCapacityCyclesAndCondition)
{
    // Starts with a full stop because, when a repair is advised, the capacity text is put in front
    // of it.
    const QString repairTail = QStringLiteral(
        ". Le système conseille de remplacer la batterie : elle s'est usée ou signale un défaut, et peut tenir moins "
        "longtemps ou faire ralentir l'ordinateur. Un remplacement (chez le fabricant ou un réparateur) lui redonne de "
        "l'autonomie.");
    const struct {
        const char* name;
        // The limit applies to the raw value, not to the text: 0.795 shows as 80 % and warns, 0.8
        // shows the same and is ok. An unknown capacity is spelled out and does not warn, while an
        // unknown cycle count is simply left out.
        std::optional<double> health;
        std::optional<int> cycles;
        // A reported condition outranks a good capacity: 0.925 alone would be ok, but "Cell
        // imbalance" makes it a warning. The headline then turns into the repair advice and the
        // capacity moves to the message, where 92.5 rounds up to 93 %.
        std::optional<QString> condition;
        Status status;
        const char* headline;
        QString messageStart;
        Action action;
    } rows[] = {
        {"worn, text rounded", 0.795, 812, {}, Status::warn, "80 % de sa capacité d'origine · 812 cycles",
         QStringLiteral("Elle s'est usée"), Action::batteryScreen},
        {"exactly 0.8", 0.8, {}, {}, Status::ok, "80 % de sa capacité d'origine",
         QStringLiteral("Pour la ménager, gardez « Recharge optimisée » activée"), Action::openBatterySettings},
        {"unknown capacity", {}, 40, {}, Status::ok, "Capacité inconnue · 40 cycles", QStringLiteral("Pour la ménager"),
         Action::openBatterySettings},
        {"repair, nothing known", {}, {}, QStringLiteral("Dead"), Status::warn, "Réparation recommandée par le système",
         QStringLiteral("Capacité inconnue") + repairTail, Action::batteryScreen},
        {"repair over a good capacity", 0.925, 100, QStringLiteral("Cell imbalance"), Status::warn,
         "Réparation recommandée par le système", QStringLiteral("93 % de sa capacité d'origine · 100 cycles") + repairTail,
         Action::batteryScreen},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        HealthReadings r;
        BatteryStatus battery;
        battery.health = row.health;
        battery.cycleCount = row.cycles;
        r.battery = battery;
        r.batteryCondition = row.condition;
        const std::optional<HealthCheck> check = HealthRules::batteryCheck(r);
        ASSERT_TRUE(check);
        EXPECT_EQ(check->title, QStringLiteral("Batterie"));
        EXPECT_EQ(check->status, row.status);
        EXPECT_EQ(check->headline, QString::fromUtf8(row.headline));
        EXPECT_TRUE(check->message.startsWith(row.messageStart)) << check->message.toStdString();
        EXPECT_EQ(check->action, row.action);
    }
    // Without a battery there is no check at all, not one of unknown status.
    EXPECT_FALSE(HealthRules::batteryCheck(HealthReadings{}));
}

TEST(HealthRulesTest, SystemBySupportTableAndRunningSystem)
{
    const struct {
        const char* name;
        QString model;
        // True takes the support table out of play: MacBookPro12,1 is listed with 12 as its last
        // version, yet with this flag it is told that it receives new versions.
        bool makersOwnChip;
        // Empty stands for a system other than macOS. The table is then skipped even for a listed
        // model, and the headline is the system's own name.
        std::optional<OperatingSystemVersion> knownRelease;
        Status status;
        const char* headline;
        const char* messageStart;
        std::optional<Action> action;
    } rows[] = {
        {"last version, no more fixes", "MacBookPro12,1", false, OperatingSystemVersion{12, 7, 0}, Status::warn,
         "La version 12.7 (Monterey) du système, dernière version pour cet ordinateur", "L'éditeur du système ne publie plus", std::nullopt},
        {"can move up", "MacBookAir8,1", false, OperatingSystemVersion{13, 0, 0}, Status::warn,
         "Cet ordinateur peut passer à la version 14 (Sonoma) du système", "Vous utilisez la version 13 (Ventura) du système. Une version plus récente",
         Action::openSoftwareUpdate},
        {"last version, still fixed", "iMac19,1", false, OperatingSystemVersion{15, 0, 0}, Status::ok,
         "La version 15 (Sequoia) du système", "C'est la dernière version du système pour cet ordinateur. Installez ses mises à jour quand elles "
                               "arrivent.",
         Action::openSoftwareUpdate},
        {"Apple silicon", "MacBookPro12,1", true, OperatingSystemVersion{14, 5, 0}, Status::ok, "La version 14.5 (Sonoma) du système",
         "Votre ordinateur reçoit les nouvelles versions du système.", Action::openSoftwareUpdate},
        {"unlisted Intel", "MacBookPro17,1", false, OperatingSystemVersion{14, 0, 0}, Status::ok, "La version 14 (Sonoma) du système",
         "Gardez le système à jour", Action::openSoftwareUpdate},
        // Another system: the table speaks of macOS and does not apply, even on an old Mac.
        {"Linux on x86", "PC,Optiplex", false, std::nullopt, Status::ok, "Debian GNU/Linux 12 (bookworm)",
         "Gardez le système à jour", Action::openSoftwareUpdate},
        {"Linux on Apple silicon", "Mac", true, std::nullopt, Status::ok, "Debian GNU/Linux 12 (bookworm)",
         "Votre ordinateur reçoit", Action::openSoftwareUpdate},
        {"a Mac running Linux", "MacBookPro12,1", false, std::nullopt, Status::ok, "Debian GNU/Linux 12 (bookworm)",
         "Gardez le système à jour", Action::openSoftwareUpdate},
    };
    // MacBookPro12,1 is on 12, its last version, which gets no more fixes, so it warns with no
    // action to offer. MacBookAir8,1 on 13 can go up to 14, so it warns with the update action.
    // iMac19,1 is on its last, 15, which is still fixed, and is ok. Zero parts at the end of a
    // version are dropped: 12.7.0 reads 12.7 and 13.0.0 reads 13.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        HealthReadings r;
        r.model = row.model;
        r.isMakersOwnChip = row.makersOwnChip;
        r.knownRelease = row.knownRelease;
        r.systemName = QStringLiteral("Debian GNU/Linux 12 (bookworm)");
        const HealthCheck check = HealthRules::systemCheck(r);
        EXPECT_EQ(check.title, QStringLiteral("Système"));
        EXPECT_EQ(check.status, row.status);
        EXPECT_EQ(check.headline, QString::fromUtf8(row.headline));
        EXPECT_TRUE(check.message.startsWith(QString::fromUtf8(row.messageStart))) << check.message.toStdString();
        EXPECT_EQ(check.action, row.action);
    }
}

TEST(HealthRulesTest, LastSupportedMajorByExactModelOrFamily)
{
    const struct {
        const char* model;
        bool makersOwnChip;
        // Empty means that the table does not apply or has no answer, not that the machine is
        // unsupported: the unlisted model above is ok.
        std::optional<int> major;
    } rows[] = {
        {"MacBookPro16,3", false, 15}, {"MacBookPro16,2", false, 26}, {"MacBookPro11,1", false, 11},
        {"MacBookPro11,4", false, 12}, {"MacBookPro12,1", false, 12}, {"MacBookPro17,1", false, {}},
        {"iMac14,2", false, {}},       {"iMac19,2", false, 15},       {"iMac190,1", false, {}},
        {"MacBookPro12,1", true, {}},
    };
    // The number after the comma can matter: MacBookPro16,3 ends at 15 and MacBookPro16,2 at 26.
    // iMac190,1 must not pass for an iMac19, so comparing leading characters without the comma
    // would be wrong. In the last row the chip flag overrides a listed model.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.model);
        EXPECT_EQ(HealthChecker::lastSupportedMajor(QString::fromLatin1(row.model), row.makersOwnChip), row.major);
    }
}

TEST(HealthRulesTest, VisualEffectsCountOnlyKnownSettings)
{
    const struct {
        const char* name;
        bool makersOwnChip;
        std::optional<bool> transparency;
        std::optional<bool> motion;
        std::optional<Status> status;
    } rows[] = {
        {"both on", false, true, true, Status::ok},
        {"one off", false, true, false, Status::tip},
        {"motion known on, transparency unpublished", false, {}, true, Status::ok},
        {"motion known off, transparency unpublished", false, {}, false, Status::tip},
        {"nothing published", false, {}, {}, std::nullopt},
        {"Apple silicon", true, false, false, std::nullopt},
    };
    // Unpublished settings are passed over, so one known setting is enough: on gives ok, off gives
    // the tip. With neither known there is nothing to judge, and with the chip flag set no check
    // comes even when both are off.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        HealthReadings r;
        r.isMakersOwnChip = row.makersOwnChip;
        r.reduceTransparency = row.transparency;
        r.reduceMotion = row.motion;
        const std::optional<HealthCheck> check = HealthRules::displayCheck(r);
        // Must come before the skip below, or a row whose check is wrongly absent would pass
        // unnoticed.
        ASSERT_EQ(check.has_value(), row.status.has_value());
        if (!check)
            continue;
        EXPECT_EQ(check->title, QStringLiteral("Effets visuels"));
        EXPECT_EQ(check->status, *row.status);
        EXPECT_EQ(check->headline, *row.status == Status::ok ? QStringLiteral("Effets visuels allégés")
                                                             : QStringLiteral("Alléger les effets visuels"));
        EXPECT_EQ(check->action, *row.status == Status::ok ? std::nullopt : std::optional(Action::openDisplaySettings));
    }
}

TEST(HealthRulesTest, DesktopOnlyPastSixtyItems)
{
    HealthReadings r;
    // An unset count gives no check, like a small one. The limit must be passed, not just reached:
    // 60 items stay silent, 61 bring the tip.
    EXPECT_FALSE(HealthRules::desktopCheck(r));
    r.desktopItems = 60;
    EXPECT_FALSE(HealthRules::desktopCheck(r));
    r.desktopItems = 61;
    const std::optional<HealthCheck> check = HealthRules::desktopCheck(r);
    ASSERT_TRUE(check);
    EXPECT_EQ(check->status, Status::tip);
    EXPECT_EQ(check->title, QStringLiteral("Bureau"));
    EXPECT_EQ(check->headline, QStringLiteral("61 éléments sur le bureau"));
    EXPECT_EQ(check->action, std::nullopt);
}
