/*
 * Pins down the detail screens' rules as plain values, without showing a window. Small builders
 * make an app row, its inputs or a task with a fixed clock, a test changes the one or two fields
 * it is about, and the resulting content is compared by state text, primary action, ordered
 * options, figures and curve. Values sit on both sides of each tested limit, so a changed
 * comparison or rounding shows up. The remaining tests cover the shared text, curve, layout and
 * colour helpers, and the choice of view and row for a target.
 */
#include "Stores/BackgroundPauser.h"
#include "Design/CurveShape.h"
#include "Core/Format.h"
#include "Design/StageGlow.h"
#include "Design/Theme.h"
#include "Views/Detail/AppDiagnosis.h"
#include "Views/Detail/AppDetailView.h"
#include "Views/Detail/BottomRow.h"
#include "Views/Detail/DetailText.h"
#include "Views/Detail/OtherSolutionsCard.h"
#include "Views/Detail/SystemItemModel.h"
#include "Views/Detail/TaskDiagnosis.h"

#include <gtest/gtest.h>

namespace {

// Expected texts are compared exactly, and an ordinary space in place of this one would make them
// differ.
const QString nbsp = QStringLiteral("\u00A0");
// 17,179,869,184 bytes. Fifteen percent of it is about 2.58 GB, so with this total the fixed limit
// of 1.5 GB is reached first.
constexpr uint64_t gib16 = 16ull << 30;

// Turns offsets in seconds into history points whose times alone matter; the measured values stay
// 0. Offsets are kept to the millisecond, so 1.2 becomes 1200 ms, and the fixed UTC start keeps
// clock changes out of the spans.
std::vector<SystemMonitor::HistoryPoint> spaced(const std::vector<double>& offsets)
{
    const QDateTime start(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);
    std::vector<SystemMonitor::HistoryPoint> points;
    for (double offset : offsets)
        points.push_back({start.addMSecs(qint64(offset * 1000)), 0, 0});
    return points;
}

// Durations are cut down, not rounded: 172,799 s is one second short of 48 hours and reads 47 h,
// and 259,199 s is still 2 days. Days take over at exactly 2 × 86,400 s.
TEST(DetailTextTest, LongDurationsTurnIntoDaysFromTwoDays)
{
    const std::pair<double, QString> rows[] = {
        {172'799, "47" + nbsp + "h"},
        {172'800, "2" + nbsp + "jours"},
        {259'199, "2" + nbsp + "jours"},
        {259'200, "3" + nbsp + "jours"},
        {600, "10" + nbsp + "min"},
    };
    for (const auto& [seconds, text] : rows)
        EXPECT_EQ(DetailText::longDuration(seconds), text) << seconds;
}

// The last word is the accent part and what comes before it the plain part. A single word is all
// accent, and a blank title gives two empty parts.
TEST(DetailTextTest, TitlesSplitAtTheirLastSpaceAfterTrimming)
{
    const std::tuple<QString, QString, QString> rows[] = {
        {"Google Chrome", "Google", "Chrome"},
        {"Safari", "", "Safari"},
        {"  Microsoft Word  ", "Microsoft", "Word"},
        {"\tAdobe Photoshop 2024", "Adobe Photoshop", "2024"},
        {"", "", ""},
        {"   ", "", ""},
    };
    for (const auto& [title, plain, accent] : rows) {
        const auto parts = DetailText::titleParts(title);
        EXPECT_EQ(parts.first, plain) << title.toStdString();
        EXPECT_EQ(parts.second, accent) << title.toStdString();
    }
}

// The unit is chosen from the unrounded span: 89.6 s stays in seconds and rounds to 90, while 90 s
// is already 1.5 minutes and rounds to 2. The last row asks for 3 of 4 points, so the span runs
// from 100 to 120, which is 20 s.
TEST(DetailTextTest, SpanLabelsNameTheSecondsOrMinutesTheNewestPointsCover)
{
    // One point fewer than the 40 asked for in the table, which must give the general label
    // instead of a span of 76 seconds.
    std::vector<double> thirtyNine;
    for (int i = 0; i < 39; ++i)
        thirtyNine.push_back(i * 2.0);
    const std::tuple<int, std::vector<double>, QString> rows[] = {
        {1, {0, 1}, "dernières mesures"},
        {40, thirtyNine, "dernières mesures"},
        {2, {0, 1.2}, "2 dernières secondes"},
        {2, {0, 89.4}, "89 dernières secondes"},
        {2, {0, 89.6}, "90 dernières secondes"},
        {2, {0, 90}, "2 dernières minutes"},
        {2, {0, 150}, "3 dernières minutes"},
        {3, {0, 100, 110, 120}, "20 dernières secondes"},
    };
    for (const auto& [points, offsets, text] : rows)
        EXPECT_EQ(DetailText::spanLabel(points, spaced(offsets)), text) << points << " " << offsets.back();
}

// With a height of 78, the curve keeps 5 free at the top and 3 at the bottom, so y is 75 − 70 ×
// value / maximum. A value of 5 out of 10 lands at 40, and the x positions are spread evenly over
// the width.
TEST(CurveShapeTest, PointsRunBetweenTheInsetsWithValuesClampedToTheArea)
{
    const QRectF area(0, 0, 200, 78);
    // A single value has no line to draw, and a maximum of zero or less cannot scale one. Both
    // give an empty path, filled or not.
    EXPECT_TRUE(CurveShape::path({5}, 10, false, area).isEmpty());
    EXPECT_TRUE(CurveShape::path({5, 6}, 0, false, area).isEmpty());
    EXPECT_TRUE(CurveShape::path({5, 6}, -1, true, area).isEmpty());

    const QPainterPath two = CurveShape::path({0, 10}, 10, false, area);
    ASSERT_EQ(two.elementCount(), 2);
    EXPECT_EQ(QPointF(two.elementAt(0)), QPointF(0, 75));
    EXPECT_EQ(QPointF(two.elementAt(1)), QPointF(200, 5));

    const QPainterPath clamped = CurveShape::path({20, -4, 5}, 10, false, area);
    ASSERT_EQ(clamped.elementCount(), 3);
    EXPECT_EQ(QPointF(clamped.elementAt(0)), QPointF(0, 5));   // above the maximum: the top line
    EXPECT_EQ(QPointF(clamped.elementAt(1)), QPointF(100, 75)); // negative: the bottom line
    EXPECT_EQ(QPointF(clamped.elementAt(2)), QPointF(200, 40));

    // The fill goes down to the true bottom edge at 78, below the curve's own lowest line at 75.
    const QPainterPath area2 = CurveShape::path({0, 10}, 10, true, area);
    EXPECT_EQ(area2.elementCount(), 5); // the curve, both bottom corners, closed
    EXPECT_EQ(QPointF(area2.elementAt(2)), QPointF(200, 78));
    EXPECT_EQ(QPointF(area2.elementAt(3)), QPointF(0, 78));
}

// The limit of 700 is inclusive and applies to the exact width, so 699.5 is still narrow.
TEST(DetailLayoutTest, WidthsDecideTheStageScaleTheRowsAndTheSplit)
{
    EXPECT_FALSE(DetailLayout{699}.wide());
    EXPECT_FALSE(DetailLayout{699.5}.wide());
    EXPECT_TRUE(DetailLayout{700}.wide());
    EXPECT_DOUBLE_EQ(DetailLayout{340}.stageScale(), 0.5);
    EXPECT_DOUBLE_EQ(DetailLayout{690}.stageScale(), 1);
    // Of 954, a gap of 14 leaves 940, shared as 540 for the curve and 400 for the card beside it.
    EXPECT_DOUBLE_EQ(BottomRow::curveWidth(954), 540);
    EXPECT_DOUBLE_EQ(954 - 14 - BottomRow::curveWidth(954), 400);

    std::vector<DetailOption> three(3);
    for (int i = 0; i < 3; ++i)
        three[size_t(i)].title = QString::number(i);
    // A narrow layout gives each option its own row. From 700 they go in pairs, and an odd last
    // one stands alone: 3 options make rows of 2 and 1.
    const auto narrow = OtherSolutionsCard::rows(three, {699});
    ASSERT_EQ(narrow.size(), 3u);
    const auto wide = OtherSolutionsCard::rows(three, {700});
    ASSERT_EQ(wide.size(), 2u);
    EXPECT_EQ(wide[0].size(), 2u);
    EXPECT_EQ(wide[1].size(), 1u);
    EXPECT_TRUE(OtherSolutionsCard::rows({}, {800}).empty());
}

// Comparing rgb() leaves the opacity out, so colour and opacity are checked separately. The
// tolerance absorbs the rounding of opacity to the colour's integer steps.
TEST(StageGlowTest, EachGlowFadesFromItsTwoThemeColoursToNothing)
{
    const auto warm = StageGlows::colors(StageGlow::warm);
    EXPECT_EQ(warm[0].rgb(), Theme::peach.rgb());
    EXPECT_NEAR(warm[0].alphaF(), 0.45, 0.01);
    EXPECT_EQ(warm[1].rgb(), Theme::rose.rgb());
    EXPECT_NEAR(warm[1].alphaF(), 0.32, 0.01);
    EXPECT_EQ(warm[2].alpha(), 0);
    const auto cool = StageGlows::colors(StageGlow::cool);
    EXPECT_EQ(cool[0].rgb(), Theme::gradientStart.rgb());
    EXPECT_NEAR(cool[0].alphaF(), 0.5, 0.01);
    const auto lilac = StageGlows::colors(StageGlow::lilac);
    EXPECT_EQ(lilac[1].rgb(), Theme::pink.rgb());
    EXPECT_NEAR(lilac[1].alphaF(), 0.28, 0.01);
}

// The 6.105 diagnosis -------------------------------------------------------------------------

AppUsage appRow(const QString& name, uint64_t memory, double cpu, const QString& bundleID = {})
{
    // The row and its running application carry the same process id and start time. The bundle
    // path is filled because an empty one disables relaunching, and the default identifier is not
    // one of the browsers' in the tables below.
    AppUsage u;
    u.id = 77;
    u.startTime = 77'000;
    u.name = name;
    u.memory = memory;
    u.cpu = cpu;
    u.bundleID = bundleID.isEmpty() ? QStringLiteral("org.example.") + name : bundleID;
    RunningApplication running;
    running.pid = 77;
    running.startTime = 77'000;
    running.bundlePath = QStringLiteral("/usr/share/applications/x.desktop");
    u.runningApp = running;
    return u;
}

// Starts with no history, tab reading, slowing or pending work, so a test that sets one of these
// sees its effect alone. The fixed time makes open durations exact.
AppDiagnosis::Inputs inputs(const AppUsage& usage)
{
    AppDiagnosis::Inputs in;
    in.usage = usage;
    in.memoryTotal = gib16;
    in.now = QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);
    return in;
}

// Sets the launch date back from the inputs' own clock: 7201 seconds before 12:00:00 is 09:59:59.
// The usage must hold a running application, as appRow() provides.
void openFor(AppDiagnosis::Inputs& in, double seconds)
{
    in.usage.runningApp->launchDate = in.now.addMSecs(-qint64(seconds * 1000));
}

// Makes numbered tabs with distinct addresses, the first one alone having its flag set. The number
// of background tabs is not derived from them; each test sets it separately, usually to one less
// than the total.
BrowserTabsStore::Info reading(BrowserTabs::Permission permission, int tabs)
{
    BrowserTabsStore::Info info;
    info.permission = permission;
    for (int i = 0; i < tabs; ++i)
        info.tabs.push_back({1, i + 1, i == 0, QStringLiteral("https://example.org/%1").arg(i), QString()});
    return info;
}

// Keeps the display order, so comparing the result checks the ranking of the options as well as
// their presence.
std::vector<DetailAction> actions(const DetailContent& c)
{
    std::vector<DetailAction> list;
    for (const DetailOption& o : c.options)
        list.push_back(o.action);
    return list;
}

// Keeps the order of the figures and drops their values, which vary with the inputs.
QStringList figureLabels(const DetailContent& c)
{
    QStringList labels;
    for (const auto& [label, value] : c.figures)
        labels << label;
    return labels;
}

using A = DetailAction;

// Memory from 1.5 GB, processor from 25 % and idleness from 1800 s count at the limit itself,
// while open time must exceed 7200 s. When memory and processor are both high, the state names
// memory.
TEST(AppDiagnosisTest, ThresholdsOfMemoryProcessorIdleAndOpenTime)
{
    struct Row {
        const char* what;
        uint64_t memory;
        double cpu;
        // An empty idle or open time means unknown, and then neither can influence the diagnosis.
        std::optional<double> idle;
        std::optional<double> open;
        QString state;
        std::optional<A> primary;
        std::vector<A> options;
        StageGlow glow;
    };
    // Relaunching comes first for a memory-heavy app open for over two hours, unless its processor
    // use is high too: at 30 % and three hours, quitting stays first. An idle app is also offered
    // quitting, yet keeps the cool glow.
    const Row rows[] = {
        {"1.5 GB is heavy", 1'500'000'000, 5, {}, {}, "Gourmand en mémoire", A::quit, {A::relaunch, A::protect}, StageGlow::warm},
        {"one byte less on 16 GiB is not", 1'499'999'999, 5, {}, {}, "Raisonnable", A::goBack, {A::relaunch, A::quit}, StageGlow::cool},
        {"25 % processor", 100'000'000, 25, {}, {}, "Gourmand en processeur", A::quit, {A::relaunch, A::protect}, StageGlow::warm},
        {"24.9 % processor", 100'000'000, 24.9, {}, {}, "Raisonnable", A::goBack, {A::relaunch, A::quit}, StageGlow::cool},
        {"idle 1800 s", 100'000'000, 1, 1800, {}, "Inutilisé depuis 30" + nbsp + "min", A::quit, {A::relaunch, A::protect}, StageGlow::cool},
        {"idle 1799 s", 100'000'000, 1, 1799, {}, "Raisonnable", A::goBack, {A::relaunch, A::quit}, StageGlow::cool},
        {"heavy, open 7201 s", 2'000'000'000, 10, {}, 7201, "Gourmand en mémoire", A::relaunch, {A::quit, A::protect}, StageGlow::warm},
        {"heavy, open 7200 s", 2'000'000'000, 10, {}, 7200, "Gourmand en mémoire", A::quit, {A::relaunch, A::protect}, StageGlow::warm},
        {"heavy, open 7000 s", 2'000'000'000, 10, {}, 7000, "Gourmand en mémoire", A::quit, {A::relaunch, A::protect}, StageGlow::warm},
        {"heavy, open 3 h, busy processor", 2'000'000'000, 30, {}, 10800, "Gourmand en mémoire", A::quit, {A::relaunch, A::protect}, StageGlow::warm},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        AppDiagnosis::Inputs in = inputs(appRow(QStringLiteral("Pages"), row.memory, row.cpu));
        in.usage.idleFor = row.idle;
        if (row.open)
            openFor(in, *row.open);
        const DetailContent c = AppDiagnosis::make(in);
        ASSERT_TRUE(c.chips.state);
        EXPECT_EQ(c.chips.state->text, row.state);
        ASSERT_TRUE(c.primary);
        EXPECT_EQ(c.primary->action, *row.primary);
        EXPECT_EQ(actions(c), row.options);
        EXPECT_EQ(c.glow, row.glow);
        // The extra link comes with the advice to leave the app open. In the other rows,
        // protection is already among the options.
        EXPECT_EQ(c.link.has_value(), row.primary == A::goBack);
    }
}

// Fifteen percent of 4,000,000,000 is 600,000,000, far below the fixed 1.5 GB, so reaching either
// limit is enough. One byte less falls under both.
TEST(AppDiagnosisTest, FifteenPercentOfTheMemoryIsHeavyWhateverTheSize)
{
    AppDiagnosis::Inputs in = inputs(appRow(QStringLiteral("Pages"), 600'000'000, 1));
    in.memoryTotal = 4'000'000'000;
    EXPECT_TRUE(AppDiagnosis::measure(in).memoryHeavy);
    in.usage.memory = 599'999'999;
    EXPECT_FALSE(AppDiagnosis::measure(in).memoryHeavy);
    in.memoryTotal = 0; // counted as one byte
    EXPECT_TRUE(AppDiagnosis::measure(in).memoryHeavy);
}

// Shows the roundings: 2,000,000,000 / 2^30 is 1.86 and reads 1,9; the same amount is 11.6 % of 16
// GiB and reads 12; 12.5 % of processor reads 13.
TEST(AppDiagnosisTest, ChipsColoursAndTextsOfAHeavyAppOpenForHours)
{
    AppDiagnosis::Inputs in = inputs(appRow(QStringLiteral("Pages"), 2'000'000'000, 12.5));
    // Three days are well past the two-hour limit and the processor is below 25 %, so the primary
    // action becomes the relaunch. The known launch date also adds the last figure.
    openFor(in, 3 * 86'400);
    const DetailContent c = AppDiagnosis::make(in);
    EXPECT_EQ(c.chips.leftTop, "Ouvert depuis 3" + nbsp + "jours");
    EXPECT_EQ(c.chips.leftBottom, "13" + nbsp + "% du processeur");
    EXPECT_EQ(c.chips.memory, "1,9" + nbsp + "Go de mémoire");
    EXPECT_TRUE(c.chips.memoryWarm);
    EXPECT_EQ(c.chips.state->fill, Theme::warnSoft);
    EXPECT_EQ(c.chips.state->ink, Theme::warnInk);
    EXPECT_EQ(c.explanation, "Pages occupe 1,9" + nbsp + "Go, soit 12" + nbsp
                                 + "% de la mémoire de votre ordinateur. Quand la mémoire manque, le système doit jongler entre les apps, et tout ralentit.");
    EXPECT_EQ(c.primary->label, QStringLiteral("Quitter et rouvrir Pages"));
    EXPECT_EQ(c.primary->note, QStringLiteral("Vide la mémoire accumulée au fil des heures · selon ses réglages, il rouvre vos fenêtres"));
    EXPECT_EQ(figureLabels(c), QStringList({"Mémoire", "Part de la mémoire de l'ordinateur", "Processeur", "Ouvert depuis"}));
}

TEST(AppDiagnosisTest, ProtectedAndSlowedApps)
{
    // The app is a memory-heavy browser on purpose: protection must win over both the heavy state
    // and the tab options.
    AppDiagnosis::Inputs in = inputs(appRow(QStringLiteral("Chrome"), 2'000'000'000, 5, "com.google.Chrome"));
    in.usage.isProtected = true;
    DetailContent c = AppDiagnosis::make(in);
    EXPECT_EQ(c.chips.state->text, QStringLiteral("Protégée"));
    EXPECT_EQ(c.chips.state->fill, Theme::control);
    EXPECT_EQ(c.primary->label, QStringLiteral("Retirer la protection"));
    EXPECT_TRUE(c.options.empty()); // no tab options either
    EXPECT_TRUE(c.explanation.startsWith(QStringLiteral("Chaque onglet ouvert")));

    // Slowing a protected app adds the way to restore its speed and nothing else.
    in.slowed = AppThrottler::Reason::videoCall;
    c = AppDiagnosis::make(in);
    EXPECT_EQ(actions(c), std::vector<A>({A::restoreSpeed}));

    // For a calm app, slowing replaces the state text and puts restoring the speed ahead of the
    // usual options, but leaving it open stays the primary advice.
    AppDiagnosis::Inputs calm = inputs(appRow(QStringLiteral("Notes"), 100'000'000, 2));
    calm.slowed = AppThrottler::Reason::heat;
    c = AppDiagnosis::make(calm);
    EXPECT_EQ(c.chips.state->text, QStringLiteral("Mis au ralenti"));
    EXPECT_EQ(c.primary->action, A::goBack);
    EXPECT_EQ(actions(c), std::vector<A>({A::restoreSpeed, A::relaunch, A::quit}));
    EXPECT_EQ(c.options[0].subtitle,
              QStringLiteral("Mis au ralenti pour aider l'ordinateur à refroidir · il la retrouve dès que vous y revenez"));
    EXPECT_EQ(c.link->label, QStringLiteral("Ne plus me proposer de quitter Notes"));

    // State and primary action are chosen separately: heavy memory turns the advice to quitting
    // while the chip still reports the slowing.
    calm.usage.memory = 2'000'000'000;
    c = AppDiagnosis::make(calm);
    EXPECT_EQ(c.chips.state->text, QStringLiteral("Mis au ralenti"));
    EXPECT_EQ(c.primary->action, A::quit);
}

// Pending work blocks the actions that end the app, quitting and relaunching. Protection only
// changes a setting, so it stays available.
TEST(AppDiagnosisTest, WorkingAndAMissingLocationDisableTheQuitButtons)
{
    AppDiagnosis::Inputs in = inputs(appRow(QStringLiteral("Pages"), 2'000'000'000, 5));
    in.working = true;
    DetailContent c = AppDiagnosis::make(in);
    EXPECT_TRUE(c.primary->disabled);
    EXPECT_TRUE(c.options[0].disabled); // relaunch
    EXPECT_FALSE(c.options[1].disabled); // protect
    EXPECT_EQ(c.options[1].help, QStringLiteral("Sorvel ne proposera plus de quitter Pages. Modifiable dans les Réglages."));

    in.working = false;
    // Without a location the app could not be opened again, so relaunching is blocked but quitting
    // is not.
    in.usage.runningApp->bundlePath.clear();
    // 8000 s is past the two-hour limit, so relaunching is still the primary action. It is shown
    // disabled instead of giving its place to quitting.
    openFor(in, 8000);
    c = AppDiagnosis::make(in);
    EXPECT_EQ(c.primary->action, A::relaunch);
    EXPECT_TRUE(c.primary->disabled);
    EXPECT_FALSE(c.options[0].disabled); // quit
}

// Every row is memory-heavy, so the differences come from the browser's identifier and its tab
// reading. Permission and background count decide whether tabs are to be counted, allowed or
// closed.
TEST(AppDiagnosisTest, BrowsersByTheirTabReading)
{
    using P = BrowserTabs::Permission;
    struct Row {
        const char* what;
        QString id;
        std::optional<BrowserTabsStore::Info> reading;
        qint64 background;
        std::optional<A> primary;
        std::vector<A> options;
        bool tabSentence;
    };
    // A missing reading offers counting and a denied one offers reading, but just for browsers
    // whose tabs can be read; the last two rows get neither. With a background tab, closing takes
    // the primary place, quitting moves into the options and protection drops out. Of the
    // identifiers listed, one alone also gets the memory saver.
    const Row rows[] = {
        {"Chrome without reading", "com.google.Chrome", {}, 0, A::quit, {A::countTabs, A::relaunch, A::protect}, false},
        {"Chrome denied", "com.google.Chrome", reading(P::denied, 0), 0, A::quit, {A::readTabs, A::relaunch, A::protect}, false},
        {"Chrome granted, 1 background tab", "com.google.Chrome", reading(P::granted, 2), 1, A::closeTabs, {A::quit, A::relaunch, A::memorySaver}, true},
        {"Chrome granted, 3 background tabs", "com.google.Chrome", reading(P::granted, 4), 3, A::closeTabs, {A::quit, A::relaunch, A::memorySaver}, true},
        {"Chrome granted, none in the background", "com.google.Chrome", reading(P::granted, 1), 0, A::quit, {A::relaunch, A::protect, A::memorySaver}, false},
        {"Brave granted", "com.brave.Browser", reading(P::granted, 4), 3, A::closeTabs, {A::quit, A::relaunch}, true},
        {"Edge granted", "com.microsoft.edgemac", reading(P::granted, 4), 3, A::closeTabs, {A::quit, A::relaunch}, true},
        {"Safari granted", "com.apple.Safari", reading(P::granted, 4), 3, A::closeTabs, {A::quit, A::relaunch}, true},
        {"Firefox", "org.mozilla.firefox", {}, 0, A::quit, {A::relaunch, A::protect}, false},
        {"Opera", "com.operasoftware.Opera", {}, 0, A::quit, {A::relaunch, A::protect}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // All rows share one app name, which shows that the identifier is what marks a browser.
        AppDiagnosis::Inputs in = inputs(appRow(QStringLiteral("Navigateur"), 2'000'000'000, 5, row.id));
        in.reading = row.reading;
        in.backgroundTabs = row.background;
        const DetailContent c = AppDiagnosis::make(in);
        EXPECT_EQ(c.primary->action, *row.primary);
        EXPECT_EQ(actions(c), row.options);
        // The sentence about tabs kept in memory needs at least one background tab. Without one, a
        // more general sentence about tabs is used.
        EXPECT_EQ(c.explanation.startsWith(QStringLiteral("Chaque onglet garde")), row.tabSentence);
        EXPECT_TRUE(c.explanation.startsWith(QStringLiteral("Chaque onglet")));
        const auto relaunch = std::find_if(c.options.begin(), c.options.end(),
                                           [](const DetailOption& o) { return o.action == A::relaunch; });
        // Must stop here if relaunching is absent, since the iterator is dereferenced next.
        ASSERT_NE(relaunch, c.options.end());
        EXPECT_TRUE(relaunch->subtitle.endsWith(QStringLiteral(" · onglets rouverts selon ses réglages")));
        EXPECT_TRUE(relaunch->help->endsWith(QStringLiteral(" et vos onglets.")));
    }

    // One background tab takes the singular wording, without a number; three take the plural with
    // the count.
    AppDiagnosis::Inputs one = inputs(appRow(QStringLiteral("Chrome"), 2'000'000'000, 5, "com.google.Chrome"));
    one.reading = reading(P::granted, 2);
    one.backgroundTabs = 1;
    EXPECT_EQ(AppDiagnosis::make(one).primary->label, QStringLiteral("Fermer l'onglet en arrière-plan"));
    one.reading = reading(P::granted, 4);
    one.backgroundTabs = 3;
    const DetailContent three = AppDiagnosis::make(one);
    EXPECT_EQ(three.primary->label, QStringLiteral("Fermer les 3 onglets en arrière-plan"));
    // The expected amount comes from the same estimate function, so this checks the arguments
    // passed, 3 background tabs out of 4, and the wording, not the estimate itself.
    EXPECT_EQ(three.primary->note, QStringLiteral("\u2248 ") + Format::memory(BrowserTabsStore::estimate(2'000'000'000, 3, 4))
                                       + QStringLiteral(" libérés · Sorvel garde leur liste pour les rouvrir plus tard"));
    EXPECT_EQ(three.explanation, "Chaque onglet garde sa page en mémoire. Avec 4 onglets, Chrome occupe 12" + nbsp
                                     + "% de la mémoire de votre ordinateur : les autres apps attendent leur tour.");
    EXPECT_EQ(figureLabels(three).last(), QStringLiteral("Onglets ouverts"));

    // A calm browser with background tabs keeps leaving it open and offers to close them first.
    AppDiagnosis::Inputs calm = inputs(appRow(QStringLiteral("Safari"), 300'000'000, 2, "com.apple.Safari"));
    calm.reading = reading(P::granted, 3);
    calm.backgroundTabs = 2;
    const DetailContent c = AppDiagnosis::make(calm);
    EXPECT_EQ(c.primary->action, A::goBack);
    EXPECT_EQ(actions(c), std::vector<A>({A::closeTabs, A::relaunch, A::quit}));
    EXPECT_EQ(c.options[0].title, QStringLiteral("Fermer les 2 onglets en arrière-plan"));
}

// With no history, the scale falls back to a peak of 1, and the quarter of headroom makes it 1.25.
// The curve is still present, but it has no range text and no recent processor peak among the
// figures.
TEST(AppDiagnosisTest, TheCurveAndTheFiguresFollowTheAppsHistory)
{
    AppDiagnosis::Inputs in = inputs(appRow(QStringLiteral("Pages"), 400'000'000, 3));
    DetailContent c = AppDiagnosis::make(in);
    ASSERT_TRUE(c.curve);
    EXPECT_TRUE(c.curve->values.empty());
    EXPECT_FALSE(c.curve->range);
    EXPECT_DOUBLE_EQ(c.curve->maxValue, 1.25);
    EXPECT_EQ(c.curve->accent, QStringLiteral("dernières mesures"));
    EXPECT_FALSE(figureLabels(c).contains(QStringLiteral("Pic récent du processeur")));

    // Each history entry holds processor use, then memory. The memory peak of 524,288,000 bytes
    // gives a scale of 655,360,000, and the processor peak of 9.6 reads 10 %.
    in.history = {{4, 300u << 20}, {9.6, 500u << 20}};
    // The time label comes from the machine's history, not the app's, whose entries carry no
    // times: two points 2 s apart give two seconds.
    in.machineHistory = spaced({0, 2});
    c = AppDiagnosis::make(in);
    EXPECT_EQ(c.curve->range, "300" + nbsp + "Mo \u2192 500" + nbsp + "Mo");
    EXPECT_DOUBLE_EQ(c.curve->maxValue, 1.25 * double(500u << 20));
    EXPECT_EQ(c.curve->accent, QStringLiteral("2 dernières secondes"));
    EXPECT_EQ(c.curve->palette, DetailCurvePalette::memory);
    EXPECT_EQ(c.curve->accessibility, QStringLiteral("Mémoire utilisée par Pages au fil des dernières mesures"));
    EXPECT_EQ(c.curve->footer->preference, CurveContent::Preference::alerts);
    // Index 3 places the recent peak right after memory, share and processor.
    EXPECT_EQ(c.figures[3], std::make_pair(QStringLiteral("Pic récent du processeur"), "10" + nbsp + "%"));
}

// Once the app is gone, no measurement may linger: the chips keep their state alone, and there is
// neither curve nor option. The null icon passed here leads to the dashed symbol.
TEST(AppDiagnosisTest, AGoneAppOffersOnlyTheWayBack)
{
    const DetailContent c = AppDiagnosis::gone(QStringLiteral("Pages"), QStringLiteral("En direct"), QIcon());
    EXPECT_EQ(c.explanation, QStringLiteral("Pages n'est plus ouvert. La mémoire qu'il utilisait est de nouveau disponible pour les autres apps."));
    EXPECT_EQ(c.primary->label, QStringLiteral("Retour à En direct"));
    EXPECT_EQ(c.chips.state->text, QStringLiteral("Fermé"));
    EXPECT_FALSE(c.chips.leftTop || c.chips.leftBottom || c.chips.memory);
    EXPECT_EQ(c.icon.symbol, QStringLiteral("app.dashed"));
    EXPECT_FALSE(c.curve);
    EXPECT_TRUE(c.options.empty());
}

// The 6.107 task -------------------------------------------------------------------------------

TaskDiagnosis::Inputs task(std::optional<double> cpu, int hour, int minute)
{
    // An empty processor value leaves the usage unset, which stands for a task that is no longer
    // running.
    TaskDiagnosis::Inputs in;
    in.target = {QStringLiteral("task:Indexation des fichiers"), QStringLiteral("Indexation des fichiers"), AppUsage::Kind::background,
                 Screen::live};
    in.originTitle = QStringLiteral("En direct");
    if (cpu) {
        AppUsage u;
        u.name = in.target.name;
        u.kind = AppUsage::Kind::background;
        u.cpu = *cpu;
        u.memory = 200u << 20;
        in.usage = u;
    }
    // The offer for tonight is computed from the given time: at 20:30 it resumes at 22:00, and at
    // 21:30 there is none. The rows on both sides of that change depend on it.
    in.tonight = BackgroundPauser::tonight(QDateTime(QDate(2026, 3, 2), QTime(hour, minute)));
    return in;
}

// Five percent counts as working and 4.9 does not. A working task has a pause as its primary
// action and a quiet one is best left alone, with the same pauses moved into the options.
TEST(TaskDiagnosisTest, ActivityAndTheEveningDecideThePauseOffered)
{
    struct Row {
        const char* what;
        std::optional<double> cpu;
        int hour, minute;
        QString state;
        A primary;
        std::vector<A> options;
        StageGlow glow;
    };
    // At 21:30 the pause for tonight disappears, so the one-hour pause takes its place as primary
    // action or first option. A task that is not running has nothing to pause, whatever the hour.
    const Row rows[] = {
        {"5 % at 20:30", 5, 20, 30, "Travaille en ce moment", A::pauseTonight, {A::pauseHour, A::goBack}, StageGlow::warm},
        {"5 % at 21:30", 5, 21, 30, "Travaille en ce moment", A::pauseHour, {A::goBack}, StageGlow::warm},
        {"4.9 % at 20:30", 4.9, 20, 30, "Travaille très peu", A::goBack, {A::pauseTonight, A::pauseHour}, StageGlow::lilac},
        {"4.9 % at 21:30", 4.9, 21, 30, "Travaille très peu", A::goBack, {A::pauseHour}, StageGlow::lilac},
        {"not running", std::nullopt, 20, 30, "Ne travaille plus", A::goBack, {}, StageGlow::lilac},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const DetailContent c = TaskDiagnosis::make(task(row.cpu, row.hour, row.minute));
        EXPECT_EQ(c.chips.state->text, row.state);
        EXPECT_EQ(c.primary->action, row.primary);
        EXPECT_EQ(actions(c), row.options);
        EXPECT_EQ(c.glow, row.glow);
    }
    const DetailContent evening = TaskDiagnosis::make(task(5, 20, 30));
    EXPECT_EQ(evening.primary->note, "\u2248 5" + nbsp + "% du processeur libéré · l'indexation reprendra à 22:00");
    const DetailContent gone = TaskDiagnosis::make(task(std::nullopt, 20, 30));
    EXPECT_EQ(gone.primary->label, QStringLiteral("Retour à En direct"));
    // At 1 % the pause for tonight is the first option, so its subtitle and help can be read at
    // index 0.
    const DetailContent quiet = TaskDiagnosis::make(task(1, 20, 30));
    EXPECT_EQ(quiet.options[0].subtitle, QStringLiteral("Reprise à 22:00, ordinateur au repos"));
    EXPECT_EQ(quiet.options[0].help, QStringLiteral("L'indexation reprendra à 22:00, quand vous n'utiliserez plus l'ordinateur."));
}

// The usage says 30 %, well above the working limit, yet the pause must win: the processor figure
// reads 0 % and resuming is the single action offered.
TEST(TaskDiagnosisTest, APausedTaskFreesTheProcessorUntilItsTime)
{
    TaskDiagnosis::Inputs in = task(30, 15, 0);
    in.pausedUntil = QDateTime(QDate(2026, 3, 2), QTime(16, 0));
    const DetailContent c = TaskDiagnosis::make(in);
    EXPECT_EQ(c.chips.leftBottom, QStringLiteral("Processeur libéré"));
    EXPECT_EQ(c.chips.state->text, QStringLiteral("En pause jusqu'à 16:00"));
    EXPECT_EQ(c.glow, StageGlow::lilac);
    EXPECT_EQ(c.primary->action, A::resume);
    EXPECT_TRUE(c.options.empty());
    EXPECT_EQ(c.figures[0].second, "0" + nbsp + "%");
    EXPECT_EQ(figureLabels(c), QStringList({"Processeur", "Mémoire", "Reprise automatique", "Type"}));
    EXPECT_EQ(c.figures[2].second, QStringLiteral("16:00"));
}

// The scale is 1.25 times the peak, with the peak taken as at least 10. No history and a peak of
// 10 both give 12.5, while a peak of 40 gives 50.
TEST(TaskDiagnosisTest, CurveHeadroomAndTheExplanationByName)
{
    TaskDiagnosis::Inputs in = task(1, 15, 0);
    EXPECT_DOUBLE_EQ(TaskDiagnosis::make(in).curve->maxValue, 12.5);
    in.history = {{10, 0}, {4, 0}};
    EXPECT_DOUBLE_EQ(TaskDiagnosis::make(in).curve->maxValue, 12.5);
    in.history = {{40, 0}, {4, 0}};
    const DetailContent c = TaskDiagnosis::make(in);
    EXPECT_DOUBLE_EQ(c.curve->maxValue, 50);
    // The range goes from the oldest value to the newest.
    EXPECT_EQ(c.curve->range, "40" + nbsp + "% \u2192 4" + nbsp + "%");
    EXPECT_EQ(c.explanation, "Le système lit vos fichiers pour que la recherche les retrouve aussitôt. C'est utile, mais "
                             "gourmand sur un ordinateur qui a quelques années. Cette tâche peut attendre un moment où "
                             "vous n'utilisez pas l'ordinateur.");
    // A longer name that begins with the indexing task's must give the very same explanation.
    in.target.name = QStringLiteral("Indexation des fichiers de KDE");
    EXPECT_EQ(TaskDiagnosis::make(in).explanation, c.explanation);
}

// The 6.109 items -------------------------------------------------------------------------------

TEST(SystemItemModelTest, TheTableEntryComesFromTheLowerCasedName)
{
    // The entry is found by words within the name, in upper or lower case. Names without an entry
    // get a general text that starts with the name itself, and two pieces of advice. Only the
    // start of each text is compared, so its ending may change freely.
    const std::tuple<QString, QString, size_t> rows[] = {
        {"Indexation des fichiers", "L'indexation des fichiers fait partie du bureau", 3},
        {"Indexation des fichiers de KDE", "L'indexation des fichiers fait partie du bureau", 3},
        {"Synchronisation des fichiers", "Cette tâche garde vos fichiers et vos données à jour avec vos comptes", 3},
        {"SYNCHRONISATION", "Cette tâche garde", 3},
        {"Bureau", "Le bureau affiche vos fenêtres", 2},
        {"Serveur d'affichage", "Serveur d'affichage fait partie du système", 2},
        {"Mise à jour du système", "Mise à jour du système fait partie du système. Il fonctionne en arrière-plan", 2},
    };
    for (const auto& [name, start, count] : rows) {
        const SystemItemModel::Info info = SystemItemModel::info(name);
        EXPECT_TRUE(info.explanation.startsWith(start)) << name.toStdString();
        EXPECT_EQ(info.advice.size(), count) << name.toStdString();
    }
}

// A system item is explained but never acted on here: it has no primary action, and its curve has
// no footer.
TEST(SystemItemModelTest, RunningAndGoneItems)
{
    SystemItemModel::Inputs in;
    in.target = {QStringLiteral("task:Indexation des fichiers"), QStringLiteral("Indexation des fichiers"),
                 AppUsage::Kind::system, Screen::home};
    AppUsage u;
    u.name = in.target.name;
    u.kind = AppUsage::Kind::system;
    u.cpu = 3.4;
    u.memory = 300u << 20;
    in.usage = u;
    // The peak of 20 is above the floor of 10, so the scale is 20 × 1.25 = 25. It also brings the
    // recent peak into the figures.
    in.history = {{3, 0}, {20, 0}};
    DetailContent c = SystemItemModel::make(in);
    EXPECT_EQ(c.chips.leftTop, QStringLiteral("Fait partie du système"));
    EXPECT_EQ(c.chips.leftBottom, "3" + nbsp + "% du processeur");
    EXPECT_EQ(c.chips.memory, "300" + nbsp + "Mo de mémoire");
    EXPECT_EQ(c.chips.state->text, QStringLiteral("Système · à laisser"));
    EXPECT_FALSE(c.primary);
    EXPECT_EQ(figureLabels(c), QStringList({"Processeur", "Pic récent", "Mémoire", "Type"}));
    EXPECT_DOUBLE_EQ(c.curve->maxValue, 25);
    EXPECT_FALSE(c.curve->footer);

    // Usage and history are cleared together, as either could still supply figures. The type is
    // what remains, and the scale returns to 12.5.
    in.usage.reset();
    in.history.clear();
    c = SystemItemModel::make(in);
    EXPECT_EQ(c.chips.leftTop, QStringLiteral("Fait partie du système"));
    EXPECT_FALSE(c.chips.leftBottom || c.chips.memory);
    EXPECT_EQ(c.icon.symbol, QStringLiteral("gearshape.2"));
    EXPECT_EQ(figureLabels(c), QStringList({"Type"}));
    EXPECT_DOUBLE_EQ(c.curve->maxValue, 12.5);
}

// The 6.108 dispatch ----------------------------------------------------------------------------

TEST(AppDetailDispatchTest, TheStoredKindAndNameChooseTheView)
{
    using Shown = AppDetailView::Shown;
    // Builds the key from the name, so the rows below differ just in kind and name, the two things
    // the choice rests on.
    const auto target = [](AppUsage::Kind kind, const QString& name) {
        return std::optional<DetailTarget>(DetailTarget{QStringLiteral("task:") + name, name, kind, Screen::home});
    };
    EXPECT_EQ(AppDetailView::shownFor(std::nullopt), Shown::backOnly);
    EXPECT_EQ(AppDetailView::shownFor(target(AppUsage::Kind::app, "Pages")), Shown::app);
    EXPECT_EQ(AppDetailView::shownFor(target(AppUsage::Kind::background, "Indexation des fichiers")), Shown::task);
    // Among background tasks, the indexing names open the task screen and another name opens the
    // system item. The kind comes first: the same indexing name with the system kind is a system
    // item.
    EXPECT_EQ(AppDetailView::shownFor(target(AppUsage::Kind::background, "Indexation des fichiers de KDE")), Shown::task);
    EXPECT_EQ(AppDetailView::shownFor(target(AppUsage::Kind::background, "Sauvegarde")), Shown::systemItem);
    EXPECT_EQ(AppDetailView::shownFor(target(AppUsage::Kind::system, "Indexation des fichiers")), Shown::systemItem);
}

// The key is the app's bundle identifier, which appRow() builds from the name. No target, no
// snapshot or no matching row gives no usage.
TEST(AppDetailDispatchTest, TheFirstRowWithTheKeyIsTheSubject)
{
    const std::optional<DetailTarget> target =
        DetailTarget{QStringLiteral("org.example.Pages"), QStringLiteral("Pages"), AppUsage::Kind::app, Screen::home};
    EXPECT_FALSE(AppDetailView::usageFor(target, std::nullopt));
    SystemSnapshot snapshot;
    EXPECT_FALSE(AppDetailView::usageFor(target, snapshot));
    AppUsage first = appRow(QStringLiteral("Pages"), 1, 1);
    // The copy shares the key and differs in process id, so the id tells which of the two was
    // taken.
    AppUsage second = first;
    second.id = 88;
    // A row present among the suggestions alone is not a match, since the lookup goes through the
    // list of apps.
    snapshot.suggestions = {first};
    EXPECT_FALSE(AppDetailView::usageFor(target, snapshot));
    snapshot.apps = {first, second};
    EXPECT_EQ(AppDetailView::usageFor(target, snapshot)->id, 77);
    EXPECT_FALSE(AppDetailView::usageFor(std::nullopt, snapshot));
}

} // namespace
