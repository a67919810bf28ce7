/*
 * Pins down the rules behind the home page as plain function calls, with no widget built: which
 * texts, inks, layouts and button actions follow from an app, a meter, a snapshot or a width. The
 * cases sit on either side of each limit, such as 1799 and 1800 s or 719.9 and 720, so a
 * comparison that turns from "at least" to "more than" fails here. Sample apps and meters come
 * from LiveSamples and are changed one field at a time.
 */
#include "Views/Home/HomeRules.h"

#include "Design/Theme.h"
#include "LiveSamples.h"


#include <gtest/gtest.h>

using LiveSamples::app;

namespace {

const QString nb = QStringLiteral("\u00A0");

// Takes the app by value and returns the changed copy, so that a table row can set the idle time
// within one expression.
AppUsage with(AppUsage a, std::optional<double> idle)
{
    a.idleFor = idle;
    return a;
}

} // namespace

TEST(HomeRules, ChipTextIdleThenProcessorThenMemory)
{
    struct Row {
        const char* trace;
        AppUsage app;
        QString expected;
    };
    // Idle time is looked at first, then the processor from 15 %, then memory. From 1 GiB up,
    // memory wins over a busy processor: 1,073,741,823 bytes still gives the percentage, one byte
    // more gives 1,0 Go. At 14.9 % the processor no longer counts, and 500,000,000 / 1,048,576 =
    // 476.8 reads 477 Mo.
    const Row rows[] = {
        {"idle exactly 1800 s, even busy", with(app(1, "A", 80, 100), 1800), QStringLiteral("Inutilisé · 30") + nb + "min"},
        {"busy and small", app(1, "A", 15, 1'073'741'823), QStringLiteral("15") + nb + "% CPU"},
        {"busy at exactly 1 GiB", app(1, "A", 15, 1'073'741'824), QStringLiteral("1,0") + nb + "Go"},
        {"14.9 %", app(1, "A", 14.9, 500'000'000), QStringLiteral("477") + nb + "Mo"},
        {"idle 1799 s", with(app(1, "A", 20, 100), 1799), QStringLiteral("20") + nb + "% CPU"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.trace);
        EXPECT_EQ(HomeRules::chipText(row.app), row.expected);
    }
    EXPECT_EQ(HomeRules::freeableText(1'503'238'553), QStringLiteral("≈") + nb + "1,4" + nb + "Go à libérer");
}

TEST(HomeRules, PlacedAreAtMostThreeAndTheStageShowsAppsOnlyWhenLoaded)
{
    std::vector<AppUsage> five;
    for (int i = 0; i < 5; ++i)
        five.push_back(app(i + 1, QString::number(i), 0, 0));
    EXPECT_EQ(HomeRules::placed(five).size(), 3u);
    // The braces build a vector from two iterators, so this passes the first two apps; fewer than
    // three are all kept.
    EXPECT_EQ(HomeRules::placed({five.begin(), five.begin() + 2}).size(), 2u);
    EXPECT_TRUE(HomeRules::placed({}).empty());

    SystemSnapshot s;
    s.suggestions = five;
    EXPECT_FALSE(HomeRules::showsApps(s)); // fluid with suggestions: the calm chips
    s.state = MachineState::loaded;
    EXPECT_TRUE(HomeRules::showsApps(s));
    s.suggestions.clear();
    // Loaded with an empty list: both conditions are needed, the state and at least one
    // suggestion.
    EXPECT_FALSE(HomeRules::showsApps(s));
    EXPECT_EQ(HomeRules::stateChipText(MachineState::loaded), QStringLiteral("Ordinateur très sollicité"));
    EXPECT_EQ(HomeRules::spots()[0].icon, QPointF(92, 22));
    EXPECT_EQ(HomeRules::spots()[2].chip, QPointF(84, 182));
}

TEST(HomeRules, MeterShortValueAndDetail)
{
    const std::vector<Meter> meters = LiveSamples::meters(Tone::warn);
    EXPECT_EQ(HomeRules::shortValue(meters[0]), QStringLiteral("62") + nb + "%");
    // The value and its total share the unit Go, so they are joined and the unit is written once.
    EXPECT_EQ(HomeRules::shortValue(meters[1]), QStringLiteral("12,3 / 16") + nb + "Go");
    EXPECT_EQ(HomeRules::shortValue(meters[3]), QStringLiteral("Normale"));
    EXPECT_EQ(HomeRules::detailText(meters[3]), QStringLiteral("Température habituelle"));
    Meter small = meters[1];
    small.value = QStringLiteral("900") + nb + "Mo";
    // 900 Mo does not share its unit with a total in Go, so the value stands alone.
    EXPECT_EQ(HomeRules::shortValue(small), small.value);
    Meter other = meters[1];
    other.unit = QStringLiteral("de 16") + nb + "Go";
    // A unit text with another wording, here starting with "de", is not taken apart; the value is
    // left by itself.
    EXPECT_EQ(HomeRules::shortValue(other), other.value);

    EXPECT_EQ(HomeRules::detailInk(meters[0]), Theme::warnText);
    // This meter comes from the warn samples too, yet its detail stays in the secondary ink.
    EXPECT_EQ(HomeRules::detailInk(meters[2]), Theme::inkSecondary);
    EXPECT_EQ(HomeRules::detailInk(LiveSamples::meters(Tone::ok)[0]), Theme::okInk);
    Meter warmHeat = meters[3];
    // The tone is forced to warn to show that the heat meter's ink does not follow it.
    warmHeat.tone = Tone::warn;
    EXPECT_EQ(HomeRules::detailInk(warmHeat), Theme::inkSecondary);
}

TEST(HomeRules, WideFromExactly720AndTheStageScalesBelow680)
{
    struct Row {
        double width;
        bool wide;
        QSizeF stage;
    };
    // Two separate limits: the page is wide from 720, while the stage shrinks below 680, where 600
    // gives 222 × 600 / 680 = 195.88. A width of 0 gives an empty stage.
    const Row rows[] = {
        {1280, true, {680, 222}},
        {720, true, {680, 222}},
        {719.9, false, {680, 222}},
        {680, false, {680, 222}},
        {600, false, {600, 195.88}},
        {0, false, {0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.width);
        EXPECT_EQ(HomeRules::isWide(row.width), row.wide);
        EXPECT_EQ(HomeRules::cardLayout(3, HomeRules::isWide(row.width)),
                  row.wide ? HomeRules::CardLayout::tiles : HomeRules::CardLayout::rows);
        EXPECT_NEAR(HomeRules::stageSize(row.width).width(), row.stage.width(), 0.005);
        EXPECT_NEAR(HomeRules::stageSize(row.width).height(), row.stage.height(), 0.005);
    }
}

TEST(HomeRules, CardAmountAndAction)
{
    // At the same 15 %, 900,000,000 bytes is under 1 GiB and leaves the processor as the amount;
    // 1,288,490,189 bytes is 1.2 GiB and takes its place.
    EXPECT_EQ(HomeRules::amount(app(1, "A", 15, 900'000'000)),
              (HomeRules::Amount{QStringLiteral("15") + nb + "%", QStringLiteral("processeur")}));
    EXPECT_EQ(HomeRules::amount(app(1, "A", 15, 1'288'490'189)),
              (HomeRules::Amount{QStringLiteral("1,2") + nb + "Go", QStringLiteral("mémoire")}));

    using HomeRules::CardAction;
    AppUsage running = app(1, "A", 0, 0);
    AppUsage protectedApp = running;
    protectedApp.isProtected = true;
    AppUsage gone = running;
    gone.runningApp.reset();
    AppUsage task = LiveSamples::service(2, "T", 0, 0);
    // The flag turns the very same app from quit to solutionsPrimary. Without it, quit is offered
    // for a running, unprotected app; the three variants below each break one of those conditions
    // or are a service.
    EXPECT_EQ(HomeRules::cardAction(running, true), CardAction::solutionsPrimary);
    EXPECT_EQ(HomeRules::cardAction(running, false), CardAction::quit);
    EXPECT_EQ(HomeRules::cardAction(protectedApp, false), CardAction::solutions);
    EXPECT_EQ(HomeRules::cardAction(gone, false), CardAction::solutions);
    EXPECT_EQ(HomeRules::cardAction(task, false), CardAction::solutions);

    using HomeRules::CardLayout;
    EXPECT_EQ(HomeRules::cardLayout(0, true), CardLayout::allClear);
    // A single suggestion stays a row even on a wide page; tiles need at least two.
    EXPECT_EQ(HomeRules::cardLayout(1, true), CardLayout::rows);
    EXPECT_EQ(HomeRules::cardLayout(2, true), CardLayout::tiles);
    EXPECT_EQ(HomeRules::cardLayout(5, false), CardLayout::rows);
    EXPECT_EQ(HomeRules::cardCount(5), 3u);
}

TEST(HomeRules, ReliefButtonAndMeasuredLine)
{
    EXPECT_EQ(HomeRules::reliefLabel(MachineState::loaded, 1, false), QStringLiteral("Alléger maintenant"));
    // No label at all: there is nothing to free, or, on the next line, the machine is fluid.
    EXPECT_FALSE(HomeRules::reliefLabel(MachineState::loaded, 0, false));
    EXPECT_FALSE(HomeRules::reliefLabel(MachineState::fluid, 1'000, false));
    // A running session comes before both the state and the amount to free.
    EXPECT_EQ(HomeRules::reliefLabel(MachineState::fluid, 0, true), QStringLiteral("Voir l'allègement en cours"));
    EXPECT_EQ(HomeRules::reliefLabel(MachineState::loaded, 10, true), QStringLiteral("Voir l'allègement en cours"));

    const QDateTime date = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    EXPECT_EQ(HomeRules::measuredText(date, date.addSecs(3)), QStringLiteral("En direct · mesuré il y a 3") + nb + "s");
    // A clock 4 s behind the sample reads 1 s, not a negative age.
    EXPECT_EQ(HomeRules::measuredText(date, date.addSecs(-4)), QStringLiteral("En direct · mesuré il y a 1") + nb + "s");
}
