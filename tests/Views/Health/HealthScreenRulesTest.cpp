/*
 * Pins down the rules that turn a list of health checks into what the health screen says and
 * shows, without building a widget or a store. Checks are made by hand, mostly in tables that pair
 * an input with its expected text, colour or order. The severity order from gridOrder underlies
 * much of it: the attention helper filters that order, and the title and subtitle take the
 * filtered list next to the full one. They need both, since an empty full list means that nothing
 * was checked yet, while an empty filtered list means that all is well.
 */
#include "Views/Health/HealthScreenRules.h"

#include "Design/Theme.h"
#include "HealthRows.h"

#include <gtest/gtest.h>

using Kind = HealthCheck::Kind;
using Status = HealthCheck::Status;
using Action = HealthCheck::Action;
namespace Rules = HealthScreenRules;
using HealthRows::check;
using HealthRows::kinds;

namespace {

// The pill puts this non-breaking space between the number and its unit, so an ordinary space in
// an expected text would not match.
const QChar nbsp(0x00A0);

std::vector<HealthCheck> attention(const std::vector<HealthCheck>& checks)
{
    // Keeps the severity order and relies on the order of the Status values: only warn and
    // important lie above tip.
    std::vector<HealthCheck> out;
    for (const HealthCheck& c : Rules::gridOrder(checks))
        if (c.status > Status::tip)
            out.push_back(c);
    return out;
}

} // namespace

TEST(HealthScreenRulesTest, PillTellsHowLongAgo)
{
    const QDateTime now(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);
    // The rows sit on the boundaries. Under 60 s, or in the future, counts as just now. Minutes
    // and hours round down, so 3599 s gives 59 min and 119 min gives 1 h, and hours keep counting
    // past a day: 48 h stays 48 h.
    const struct {
        std::optional<double> ago;
        QString text;
    } rows[] = {
        {std::nullopt, "Première vérification…"},
        {0, "Vérifié à l'instant"},
        {-120, "Vérifié à l'instant"},
        {59, "Vérifié à l'instant"},
        {60, QString("Vérifié il y a 1") + nbsp + "min"},
        {59 * 60 + 59, QString("Vérifié il y a 59") + nbsp + "min"},
        {60 * 60, QString("Vérifié il y a 1") + nbsp + "h"},
        {119 * 60, QString("Vérifié il y a 1") + nbsp + "h"},
        {25 * 3600, QString("Vérifié il y a 25") + nbsp + "h"},
        {48 * 3600, QString("Vérifié il y a 48") + nbsp + "h"},
    };
    for (const auto& row : rows) {
        // The age is subtracted, so -120 puts the last check two minutes after now, as when the
        // clock was set back.
        const std::optional<QDateTime> last = row.ago ? std::optional(now.addMSecs(qint64(-*row.ago * 1000))) : std::nullopt;
        EXPECT_EQ(Rules::pillText(last, now), row.text) << (row.ago ? *row.ago : -1);
    }
}

TEST(HealthScreenRulesTest, ArrivalRefreshesResultsOlderThanHalfAnHour)
{
    const QDateTime now(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);
    EXPECT_TRUE(Rules::needsRefresh(std::nullopt, now));
    // The limit itself is still fresh: 1800 s does not refresh, 1801 s does.
    EXPECT_FALSE(Rules::needsRefresh(now.addSecs(-1800), now));
    EXPECT_TRUE(Rules::needsRefresh(now.addSecs(-1801), now));
    EXPECT_FALSE(Rules::needsRefresh(now, now));
}

TEST(HealthScreenRulesTest, TitleAndSubtitleByWhatNeedsAttention)
{
    // Takes the first n of nine different kinds, all at warn, so n must not exceed 9.
    const auto warns = [](int n) {
        std::vector<HealthCheck> out;
        const Kind all[] = {Kind::disk, Kind::backup, Kind::restart, Kind::heat, Kind::cooling, Kind::battery,
                            Kind::system, Kind::display, Kind::desktop};
        for (int i = 0; i < n; ++i)
            out.push_back(check(all[i], Status::warn));
        return out;
    };
    const QString watch = "Rien d'urgent : voici ce qui ferait du bien à votre ordinateur et le ferait durer plus longtemps.";
    // One important check decides both texts, even with a warn listed before it. Tips and unknowns
    // leave the computer in good shape, and the spelled-out count stops at six, so seven warns
    // still read "Six".
    const struct {
        const char* name;
        std::vector<HealthCheck> checks;
        QString title;
        QString subtitle;
    } rows[] = {
        {"no checks", {}, "Sorvel vérifie votre ordinateur",
         "Disque, sauvegarde, chaleur, batterie : Sorvel regarde comment va votre ordinateur."},
        {"all fine", {check(Kind::disk, Status::ok), check(Kind::backup, Status::tip)}, "Votre ordinateur est en forme",
         "Disque, sauvegarde, chaleur, batterie : tout va bien. Sorvel vérifie votre ordinateur toutes les 6 heures."},
        {"only tips and unknowns", {check(Kind::disk, Status::unknown), check(Kind::display, Status::tip)},
         "Votre ordinateur est en forme",
         "Disque, sauvegarde, chaleur, batterie : tout va bien. Sorvel vérifie votre ordinateur toutes les 6 heures."},
        {"one important", {check(Kind::backup, Status::warn), check(Kind::disk, Status::important)}, "Un point important",
         "Commencez par le point marqué « Important » : il protège vos documents."},
        {"one warn", warns(1), "Un point à surveiller", watch},
        {"three warn", warns(3), "Trois points à surveiller", watch},
        {"six warn", warns(6), "Six points à surveiller", watch},
        {"seven warn", warns(7), "Six points à surveiller", watch},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<HealthCheck> serious = attention(row.checks);
        EXPECT_EQ(Rules::titleText(row.checks, serious), row.title);
        // The styled title must spell the same words as the plain one, whatever its runs are.
        EXPECT_EQ(Rules::title(row.checks, serious).plainText(), row.title);
        EXPECT_EQ(Rules::subtitle(row.checks, serious), row.subtitle);
    }
    // The accent is the serif part.
    const StyledText fine = Rules::title({check(Kind::disk, Status::ok)}, {});
    ASSERT_EQ(fine.runs().size(), 2);
    EXPECT_EQ(fine.runs()[1].text.trimmed(), "forme");
    EXPECT_TRUE(fine.runs()[1].font.italic());
}

TEST(HealthScreenRulesTest, RingCountsAndChipsTakeTheFourMostSevere)
{
    // Eight checks covering all five statuses, with warn and ok repeated so that ties are tested
    // too.
    const std::vector<HealthCheck> checks = {
        check(Kind::disk, Status::ok),       check(Kind::backup, Status::warn),  check(Kind::restart, Status::ok),
        check(Kind::heat, Status::unknown),  check(Kind::cooling, Status::tip),  check(Kind::battery, Status::warn),
        check(Kind::system, Status::important), check(Kind::display, Status::ok)};
    // Unknown and tip drop out of the ring and the rest keep their given order: heat and cooling
    // go, 6 of 8 remain, and 3 of those are ok.
    EXPECT_EQ(kinds(Rules::evaluated(checks)),
              (std::vector{Kind::disk, Kind::backup, Kind::restart, Kind::battery, Kind::system, Kind::display}));
    EXPECT_EQ(Rules::okCount(checks), 3);
    // Important comes first, then the two warns, and the first ok check fills the fourth place.
    // The tip is passed over although it ranks above ok in the grid.
    EXPECT_EQ(kinds(Rules::chips(checks)), (std::vector{Kind::system, Kind::backup, Kind::battery, Kind::disk}));
    // Sorted by falling status: important, warn, tip, ok, unknown. Equal statuses keep the order
    // of the input, so backup stays before battery.
    EXPECT_EQ(kinds(Rules::gridOrder(checks)), (std::vector{Kind::system, Kind::backup, Kind::battery, Kind::cooling,
                                                           Kind::disk, Kind::restart, Kind::display, Kind::heat}));
    EXPECT_TRUE(Rules::chips({check(Kind::disk, Status::tip), check(Kind::heat, Status::unknown)}).empty());
    // One spot for each of the at most four chips.
    ASSERT_EQ(Rules::spots().size(), 4u);
    EXPECT_EQ(Rules::spots()[3].point, QPointF(500, 140));
    EXPECT_EQ(Rules::spots()[3].rotation, -4);
}

TEST(HealthScreenRulesTest, MasonryGoesToTheLowestColumnTiesLeft)
{
    // One column: everything in grid order.
    const std::vector<HealthCheck> three = {check(Kind::disk, Status::ok), check(Kind::backup, Status::warn),
                                            check(Kind::restart, Status::ok)};
    const auto one = Rules::columns(three, 1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(kinds(one[0]), (std::vector{Kind::backup, Kind::disk, Kind::restart}));

    // Estimates: 76 + 21 × extra headline lines + 19 × message lines + 48 with a button + 14.
    const QString fifty(50, QChar('x'));
    // With two columns a message line holds 50 characters: 50 give 76 + 19 + 14 = 109, and the
    // 51st adds a second line for 128.
    EXPECT_EQ(Rules::estimatedHeight(check(Kind::disk, Status::ok, "h", fifty), 2), 76 + 19 + 14);
    EXPECT_EQ(Rules::estimatedHeight(check(Kind::disk, Status::ok, "h", fifty), 1), 76 + 19 + 14);
    EXPECT_EQ(Rules::estimatedHeight(check(Kind::disk, Status::ok, "h", fifty + "x"), 2), 76 + 38 + 14);
    // A headline of 31 characters fits one line; the 32nd adds 21.
    EXPECT_EQ(Rules::estimatedHeight(check(Kind::disk, Status::ok, QString(32, 'x'), "m"), 2), 76 + 21 + 19 + 14);
    EXPECT_EQ(Rules::estimatedHeight(check(Kind::disk, Status::ok, QString(31, 'x'), "m"), 2), 76 + 19 + 14);
    EXPECT_EQ(Rules::estimatedHeight(check(Kind::disk, Status::ok, "h", "m", Action::openBackups), 2),
              76 + 19 + 48 + 14);

    // Two columns: equal estimates tie to the left; a button's 48 sends the next card right.
    const std::vector<HealthCheck> equal = {check(Kind::disk, Status::ok), check(Kind::backup, Status::ok),
                                            check(Kind::restart, Status::ok)};
    // Disk goes left on the first tie and backup to the empty right column. Both are then level,
    // so restart goes left again.
    const auto even = Rules::columns(equal, 2);
    EXPECT_EQ(kinds(even[0]), (std::vector{Kind::disk, Kind::restart}));
    EXPECT_EQ(kinds(even[1]), (std::vector{Kind::backup}));
    // With one-line texts disk is estimated at 157 and the others at 109. Backup goes right,
    // restart too since 109 < 157, and heat returns left since 157 < 218.
    const std::vector<HealthCheck> withButton = {
        check(Kind::disk, Status::warn, "h", "m", Action::openBackups), check(Kind::backup, Status::ok),
        check(Kind::restart, Status::ok), check(Kind::heat, Status::ok)};
    const auto button = Rules::columns(withButton, 2);
    EXPECT_EQ(kinds(button[0]), (std::vector{Kind::disk, Kind::heat}));
    EXPECT_EQ(kinds(button[1]), (std::vector{Kind::backup, Kind::restart}));
}

TEST(HealthScreenRulesTest, LooksLabelsAndSymbols)
{
    // Warn and important share their colours and tone, so the chip's text is what tells them
    // apart. They are also the only two whose button is drawn as primary.
    const struct {
        Status status;
        QColor circle;
        QColor symbol;
        QString chip;
        Tone tone;
        bool primary;
    } rows[] = {
        {Status::unknown, Theme::white(), Theme::inkTertiary, "Non vérifié", Tone::neutral, false},
        {Status::ok, Theme::okSoft, Theme::okInk, "Tout va bien", Tone::ok, false},
        {Status::tip, Theme::violetSoft, Theme::violetInk, "Conseil", Tone::neutral, false},
        {Status::warn, Theme::warnSoft, Theme::warnInk, "À surveiller", Tone::warn, true},
        {Status::important, Theme::warnSoft, Theme::warnInk, "Important", Tone::warn, true},
    };
    for (const auto& row : rows) {
        const Rules::StatusLook look = Rules::look(row.status);
        EXPECT_EQ(look.circle, row.circle);
        EXPECT_EQ(look.symbol, row.symbol);
        EXPECT_EQ(look.chipText, row.chip);
        EXPECT_EQ(look.tone, row.tone);
        EXPECT_EQ(Rules::primaryButton(row.status), row.primary);
    }
    EXPECT_EQ(Rules::actionLabel(Action::openBackups), "Ouvrir Déjà Dup");
    EXPECT_EQ(Rules::actionLabel(Action::openSoftwareUpdate), "Mise à jour de logiciels");
    EXPECT_EQ(Rules::actionLabel(Action::openBatterySettings), "Réglages de la batterie");
    EXPECT_EQ(Rules::actionLabel(Action::batteryScreen), "Voir la batterie");
    EXPECT_EQ(Rules::actionLabel(Action::openDisplaySettings), "Réglages d'affichage");
    EXPECT_EQ(Rules::symbol(Kind::disk), "internaldrive");
    EXPECT_EQ(Rules::symbol(Kind::desktop), "square.grid.3x3");
}

TEST(HealthScreenRulesTest, HomeSummaryCountsThePoints)
{
    // The same check n times over: the summary counts entries, not different kinds. It writes
    // digits and has no cap at six, unlike the title.
    const auto points = [](int n) { return std::vector<HealthCheck>(size_t(n), check(Kind::disk, Status::warn)); };
    EXPECT_EQ(Rules::summary(points(1)), QString("Santé de l'ordinateur ") + QChar(0x00B7) + " 1 point à surveiller");
    EXPECT_EQ(Rules::summary(points(2)), QString("Santé de l'ordinateur ") + QChar(0x00B7) + " 2 points à surveiller");
    EXPECT_EQ(Rules::summary(points(9)), QString("Santé de l'ordinateur ") + QChar(0x00B7) + " 9 points à surveiller");
}
