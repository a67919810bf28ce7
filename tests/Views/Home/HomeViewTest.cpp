/*
 * Runs the whole home page inside a host window, with a fake clock, fake timers and a monitor that
 * samples when told to. A test sets readings on the rig, calls sample() to turn them into a
 * snapshot, then checks what the page shows and where clicks lead. Until the first sample the page
 * only shows its loading text. What the page sends out is seen through its signals and through the
 * router's current screen. Several tests hide and show the host, since a page off screen is
 * expected to rest and then catch up.
 */
#include "Stores/Router.h"
#include "Core/Format.h"
#include "Design/HeaderPill.h"
#include "Design/PillButton.h"
#include "Design/PulsingDot.h"
#include "Design/SectionTitle.h"
#include "Views/Home/HomeHero.h"
#include "Views/Home/HomeView.h"
#include "Views/Home/MetersBar.h"
#include "Views/Home/OrbStage.h"
#include "Views/Home/SlowdownSection.h"
#include "Views/Home/SuggestionCard.h"

#include "LiveReadings.h"
#include "LiveSamples.h"
#include "MotionSwitch.h"
#include "ShadowChecks.h"
#include "TestPageHost.h"
#include "QtPrinting.h"

#include <QLabel>
#include <QMouseEvent>

#include <gtest/gtest.h>

using LiveReadings::AppSpec;

namespace {

const QString nb = QStringLiteral("\u00A0");

struct HomePage {
    explicit HomePage(int width = 900, int height = 1200)
        : rig(clock)
        , timers(clock)
        , view(new HomeView(rig.monitor, router, clock, timers))
        , host(view, {width, height})
    {
        host.show();
    }

    // The order of these members matters, as they are built from top to bottom: the rig and the
    // timers take the clock, the view takes all of them and the router, and the host takes the
    // view. On the way out the host goes first, while what the view refers to is still there.
    FakeClock clock;
    MonitorRig rig;
    FakeTimers timers;
    Router router;
    HomeView* view;
    TestPageHost host;
};

// Sends the press and the release straight to the widget, before returning. Qt's search for the
// widget under the pointer is skipped, so a child lying over the point does not get the click.
void click(QWidget* widget, QPoint at)
{
    const QPointF point(at);
    const QPointF global = widget->mapToGlobal(point);
    QMouseEvent press(QEvent::MouseButtonPress, point, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The fourth argument is the button that changed, the fifth those still held: none, once the
    // left one is up.
    QMouseEvent release(QEvent::MouseButtonRelease, point, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QCoreApplication::sendEvent(widget, &release);
}

// A machine under pressure with `heavy` big apps, beside a few small ones.
void loadedReadings(MonitorRig& rig, int heavy, double cpu = 96)
{
    std::vector<AppSpec> apps;
    // Each app uses one point less of the processor and 1,000,000 bytes more than the one before,
    // so no two are equal: three apps give 30, 29 and 28 %.
    for (int i = 0; i < heavy; ++i)
        apps.push_back({int32_t(3000 + i), QStringLiteral("Lourde %1").arg(i + 1), 30.0 - i, 2'500'000'000ull + uint64_t(i) * 1'000'000});
    apps.push_back({3100, QStringLiteral("Notes"), 0.5, 80'000'000});
    // This only sets the readings; the page hears of them at the next rig.sample().
    LiveReadings::setApps(rig, apps, cpu, 16'500'000'000);
}

} // namespace

TEST(HomeView, LoadingUntilTheFirstSampleThenTheSections)
{
    MotionSwitch motion(false);
    HomePage page;
    EXPECT_TRUE(page.view->isLoading());
    // Asserted first, since the next line reads through the pointer.
    ASSERT_NE(page.view->loadingText(), nullptr);
    EXPECT_EQ(static_cast<QLabel*>(page.view->loadingText())->text(), QStringLiteral("Sorvel observe votre ordinateur…"));
    EXPECT_TRUE(LiveSamples::save(page.host.picture(1), QStringLiteral("home"), QStringLiteral("loading")));
    // One small app, 5 % of the processor and 4,000,000,000 bytes of memory in use: light enough
    // for the fluid state.
    LiveReadings::setApps(page.rig, {{3100, QStringLiteral("Notes"), 0.5, 80'000'000}}, 5, 4'000'000'000);
    ASSERT_TRUE(page.rig.sample());
    EXPECT_FALSE(page.view->isLoading());
    EXPECT_EQ(page.view->hero()->headline(), QStringLiteral("Votre ordinateur est fluide"));
    EXPECT_EQ(page.view->hero()->reliefButton()->isHidden(), true);
    EXPECT_EQ(page.view->hero()->stage()->chipTexts().front(), QStringLiteral("Tout est calme"));
    EXPECT_EQ(page.view->slowdown()->title()->headline().plainText(), QStringLiteral("Ce qui consomme le plus"));
    EXPECT_TRUE(LiveSamples::save(page.host.picture(1), QStringLiteral("home"), QStringLiteral("fluid")));
    // The page ends above the window's foot: the last card's shadow still falls whole below it.
    EXPECT_EQ(ShadowChecks::cutShadows(*page.view).join('\n').toStdString(), "");
}

TEST(HomeView, LoadedWithSuggestionsAtEachWidth)
{
    MotionSwitch motion(false);
    struct Case {
        int heavy;
        int width;
    };
    // 719 is the widest page below 720 a widget can have; 719.9 itself is a case of the rules' table.
    const Case cases[] = {{0, 720}, {1, 720}, {2, 720}, {2, 719}, {3, 720}, {3, 600}, {5, 720}, {5, 719},
                          {0, 719}, {1, 719}, {3, 719}, {0, 600}, {1, 600}, {2, 600}, {5, 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 at %2").arg(c.heavy).arg(c.width).toStdString());
        // A new page for each case, so no card or size is carried over from the one before.
        HomePage page(c.width, 1300);
        loadedReadings(page.rig, c.heavy);
        ASSERT_TRUE(page.rig.sample());
        const SystemSnapshot& snapshot = *page.rig.monitor.snapshot();
        // The rest of the case only makes sense for a loaded machine, so stop here if the readings
        // did not produce one.
        ASSERT_EQ(snapshot.state, MachineState::loaded);
        EXPECT_EQ(page.view->hero()->headline(), QStringLiteral("Votre ordinateur est chargé"));
        // Counted from the snapshot and not from c.heavy, because the monitor decides which apps
        // become suggestions. The page shows three cards at most.
        const size_t cards = std::min<size_t>(snapshot.suggestions.size(), 3);
        EXPECT_EQ(page.view->slowdown()->cards().size(), cards);
        // Zero or one card is never laid out as tiles, whatever the width, so the limit of 720 is
        // only checked from two cards on.
        if (cards >= 2) {
            EXPECT_EQ(page.view->slowdown()->cards().front()->isTile(), c.width >= 720);
        }
        if (cards == 0) {
            EXPECT_FALSE(page.view->slowdown()->allClear()->isHidden());
        }
        // For a width of 600 this is 222 × 600 / 680 = 195.88; from 680 up the minimum holds it at
        // 222.
        EXPECT_NEAR(page.view->hero()->stage()->stageRect().height(), 222.0 * std::min(c.width / 680.0, 1.0), 0.01);
        const QSizeF stage = page.view->hero()->stage()->stageRect().size();
        EXPECT_NEAR(stage.width(), c.width == 600 ? 600 : 680, 0.01);
        EXPECT_NEAR(stage.height(), c.width == 600 ? 195.88 : 222, 0.01);
        // The widget spans the page even where the stage drawn inside it stops at 680.
        EXPECT_EQ(page.view->hero()->stage()->width(), c.width);
        PillButton* relief = page.view->hero()->reliefButton();
        // The button is there exactly when some memory can be freed.
        EXPECT_EQ(relief->isHidden(), snapshot.freeableMemory() == 0);
        if (!relief->isHidden()) {
            EXPECT_EQ(relief->size(), QSize(278, 52));
            EXPECT_EQ(relief->text(), QStringLiteral("Alléger maintenant"));
        }
        EXPECT_TRUE(LiveSamples::save(page.host.picture(1), QStringLiteral("home"),
                                      QStringLiteral("loaded-%1-at-%2").arg(c.heavy).arg(c.width)));
    }
}

TEST(HomeView, ReliefStartsWithTheSnapshotOfTheClickAndAlwaysRoutes)
{
    MotionSwitch motion(false);
    HomePage page;
    loadedReadings(page.rig, 3);
    ASSERT_TRUE(page.rig.sample());
    std::vector<SystemSnapshot> started;
    // Keeps a copy of each snapshot sent, to compare after the click.
    QObject::connect(page.view, &HomeView::reliefStartRequested, [&](const SystemSnapshot& s) { started.push_back(s); });
    // Two seconds between the samples give them different dates. With equal dates, the check on
    // started[0] could not tell the newer snapshot from the older one.
    page.clock.advance(2);
    loadedReadings(page.rig, 2);
    ASSERT_TRUE(page.rig.sample());
    PillButton* relief = page.view->hero()->reliefButton();
    click(relief, relief->rect().center());
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].date, page.rig.monitor.snapshot()->date);
    // The click does two things: it asks for the start and it changes the screen.
    EXPECT_EQ(page.router.screen(), Screen::lighten);

    // While a session runs, even fluid: no second start, the button says so, the page still routes.
    page.router.setScreen(Screen::home);
    page.view->setSessionRunning(true);
    // These readings alone would hide the button, as the loading test shows; the running session
    // is what keeps it visible.
    LiveReadings::setApps(page.rig, {{3100, QStringLiteral("Notes"), 0.5, 80'000'000}}, 5, 4'000'000'000);
    ASSERT_TRUE(page.rig.sample());
    EXPECT_EQ(page.view->hero()->headline(), QStringLiteral("Votre ordinateur est fluide"));
    EXPECT_EQ(relief->text(), QStringLiteral("Voir l'allègement en cours"));
    EXPECT_FALSE(relief->isHidden());
    EXPECT_TRUE(LiveSamples::save(page.host.picture(1), QStringLiteral("home"), QStringLiteral("session-running-fluid")));
    click(relief, relief->rect().center());
    // Still the one start from the first click, although the screen changed again.
    EXPECT_EQ(started.size(), 1u);
    EXPECT_EQ(page.router.screen(), Screen::lighten);
}

TEST(HomeView, MeasuredLineTicksOnWholeSeconds)
{
    MotionSwitch motion(false);
    HomePage page;
    LiveReadings::setApps(page.rig, {{3100, QStringLiteral("Notes"), 0.5, 80'000'000}}, 5, 4'000'000'000);
    ASSERT_TRUE(page.rig.sample());
    HeaderPill* line = page.view->hero()->measuredLine();
    // The sample has only just been taken, yet the line reads 1 s and not 0.
    EXPECT_EQ(line->text(), QStringLiteral("En direct · mesuré il y a 1") + nb + "s");
    page.timers.advance(3);
    EXPECT_EQ(line->text(), QStringLiteral("En direct · mesuré il y a 3") + nb + "s");

    // A closed window wakes nothing each second; shown again, the line is right at once.
    page.host.hide();
    // Five seconds go by unseen. The text stays at 3 while hidden, and showing the window brings
    // it to 3 + 5 = 8 without waiting for a tick.
    page.timers.advance(5);
    EXPECT_EQ(line->text(), QStringLiteral("En direct · mesuré il y a 3") + nb + "s");
    page.host.show();
    EXPECT_EQ(line->text(), QStringLiteral("En direct · mesuré il y a 8") + nb + "s");
    // The next tick also arrives, so being shown did more than refresh the text once: the timer is
    // running again.
    page.timers.advance(1);
    EXPECT_EQ(line->text(), QStringLiteral("En direct · mesuré il y a 9") + nb + "s");
}

// The dot beside the line pulses at each sample on screen, and not at all in a closed window.
TEST(HomeView, TheDotPulsesOnlyOnScreen)
{
    MotionSwitch motion(false);
    HomePage page;
    LiveReadings::setApps(page.rig, {{3100, QStringLiteral("Notes"), 0.5, 80'000'000}}, 5, 4'000'000'000);
    ASSERT_TRUE(page.rig.sample());
    ASSERT_TRUE(page.view->hero());
    auto* dot = page.view->hero()->findChild<PulsingDot*>();
    ASSERT_TRUE(dot);
    int pulses = 0;
    // Connected after the first sample, so the count starts at 0 whatever the dot did before.
    QObject::connect(dot, &PulsingDot::pulsed, [&] { ++pulses; });
    page.timers.advance(1);
    ASSERT_TRUE(page.rig.sample());
    EXPECT_EQ(pulses, 1);
    page.host.hide();
    // The sample taken while hidden adds nothing to the count; it is made up for by the single
    // pulse on the next show.
    page.timers.advance(1);
    ASSERT_TRUE(page.rig.sample());
    EXPECT_EQ(pulses, 1);
    page.host.show();
    EXPECT_EQ(pulses, 2) << "shown again, it beats once for the sample it missed";
    page.timers.advance(1);
    ASSERT_TRUE(page.rig.sample());
    // Back to one pulse for each sample, the catch-up not repeated.
    EXPECT_EQ(pulses, 3);
}

// A hidden page does no work at a sample; shown again, it shows the latest one.
TEST(HomeView, AHiddenPageCatchesUpWhenShown)
{
    MotionSwitch motion(false);
    HomePage page;
    LiveReadings::setApps(page.rig, {{3100, QStringLiteral("Notes"), 0.5, 80'000'000}}, 5, 4'000'000'000);
    ASSERT_TRUE(page.rig.sample());
    auto* stage = page.view->hero()->findChild<OrbStage*>();
    ASSERT_TRUE(stage);
    // The text of the fluid sample, kept to show first that it does not change and then that it
    // does.
    const QString shown = stage->loadText();
    page.host.hide();
    loadedReadings(page.rig, 3);
    page.timers.advance(1);
    ASSERT_TRUE(page.rig.sample());
    EXPECT_EQ(stage->loadText(), shown);
    // The fluid sample left no cards, and the three heavy apps read since have not added any while
    // the page is hidden.
    EXPECT_TRUE(page.view->slowdown()->cards().empty());
    page.host.show();
    EXPECT_NE(stage->loadText(), shown);
    // Compared with the monitor's latest snapshot, so the page must catch up to that one and not
    // merely change.
    EXPECT_EQ(stage->loadText(), Format::percent(page.rig.monitor.snapshot()->load));
    EXPECT_EQ(page.view->slowdown()->cards().size(), 3u);
}

TEST(HomeView, ACardOpensItsDetailOutsideItsCornerAndItsQuitGoesBusy)
{
    MotionSwitch motion(false);
    HomePage page;
    loadedReadings(page.rig, 3);
    ASSERT_TRUE(page.rig.sample());
    const std::vector<SuggestionCard*> cards = page.view->slowdown()->cards();
    // Stops here with fewer than two cards, as the test goes on to use the second.
    ASSERT_GE(cards.size(), 2u);
    EXPECT_EQ(cards[0]->button()->text(), QStringLiteral("Solutions"));
    SuggestionCard* second = cards[1];
    ASSERT_EQ(second->button()->text(), QStringLiteral("Quitter"));
    std::vector<QString> quits;
    QObject::connect(page.view, &HomeView::quitRequested, [&](const AppUsage& app) { quits.push_back(app.name); });
    // One pixel in from the top left corner is inside the widget's rectangle but does not count as
    // a hit on the card, so the screen stays home.
    click(second, QPoint(1, 1));
    EXPECT_EQ(page.router.screen(), Screen::home);
    click(second->button(), second->button()->rect().center());
    // The button lies on the card, yet its click must not open the detail as well.
    EXPECT_EQ(page.router.screen(), Screen::home);
    ASSERT_EQ(quits.size(), 1u);
    EXPECT_EQ(second->button()->text(), QStringLiteral("Fermeture…"));
    EXPECT_FALSE(second->button()->isEnabled());
    // False reports that the app did not quit, so the button gets its first text back; after true,
    // the card would stay busy until the app leaves the suggestions.
    page.view->quitFinished(second->app(), false);
    EXPECT_EQ(second->button()->text(), QStringLiteral("Quitter"));
    // A third of the way across and at half height, the click falls on the card's body and opens
    // the detail.
    click(second, QPoint(second->width() / 3, second->height() / 2));
    EXPECT_EQ(page.router.screen(), Screen::appDetail);
    // The detail remembers the screen it was opened from.
    EXPECT_EQ(page.router.detail()->origin, Screen::home);
}
