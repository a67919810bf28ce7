/*
 * Drives the live page with made-up readings and checks its rows, sorting, services, quits,
 * animations and repaints. Each test sets the rig's readings, opens the page, which waits for a
 * first sample, then clicks, scrolls or takes further samples by hand. Clicks are delivered
 * synchronously, so their effects can be read on the next line, while paints need a turn of the
 * event loop. Tests of movement step time through an animation driver created before the page;
 * most others switch motion off so that changes land at once.
 */
#include "Stores/LiveListSettings.h"
#include "Stores/Router.h"
#include "Design/HeaderPill.h"
#include "Design/PillButton.h"
#include "Design/SegmentedPills.h"
#include "Design/StatusChip.h"
#include "Views/Live/ActivityCard.h"
#include "Views/Live/AppRow.h"
#include "Views/Live/AppsSection.h"
#include "Views/Live/LiveHeader.h"
#include "Views/Live/LiveState.h"
#include "Views/Live/LiveView.h"
#include "Views/Live/RestRow.h"
#include "Views/Live/SortPills.h"
#include "Views/Live/UsageColumn.h"

#include "AnimationDriver.h"
#include "Design/Departure.h"
#include "Design/Entrance.h"
#include "Design/Glide.h"
#include "Design/Motion.h"
#include "LiveReadings.h"
#include "LiveSamples.h"
#include "MotionSwitch.h"
#include "TestPageHost.h"
#include "PixelProbe.h"
#include "QtPrinting.h"
#include "WidgetPictures.h"

#include <QMouseEvent>
#include <QScrollBar>

#include <gtest/gtest.h>

using LiveReadings::AppSpec;

namespace {

// French figures put a no-break space between number and unit, so an expected text written with an
// ordinary space would not match.
const QString nb = QStringLiteral("\u00A0");

// A live page on a rig, in a host of the given size.
struct LivePage {
    explicit LivePage(QSize size = {1280, 800})
        : rig(clock)
        , settings(defaults)
        , view(new LiveView(rig.monitor, router, settings, QIcon{}))
        , host(view, size)
    {
    }

    // Showing the host is what sets sampling going. Waiting for the sampler to be idle as well as
    // for the count keeps a test from changing readings or reading rows while a sample is still
    // under way. The result is false when the wait runs out, so callers assert it.
    bool open()
    {
        host.show();
        return waitUntil([&] { return rig.monitor.sampleCount() >= 1 && !rig.monitor.isSampling(); });
    }

    // Gives the app rows in their sorted order. Service rows are held in a separate list and do
    // not appear here.
    QStringList rowNames() const
    {
        QStringList names;
        for (AppRow* row : view->appsSection()->appRows())
            names << row->app().name;
        return names;
    }

    // Members are built in declaration order and destroyed in reverse. The rig needs the clock,
    // the settings need the defaults, and the view needs the monitor, router and settings, so
    // moving a member up or down can hand out a reference to something not yet built.
    FakeClock clock;
    MonitorRig rig;
    Router router;
    MemoryDefaults defaults;
    LiveListSettings settings;
    LiveView* view;
    TestPageHost host;
};

// Counts events of some types a widget receives.
class EventCounter final : public QObject {
public:
    // The counter starts with the next event after construction, so tests create it once the page
    // has settled. Destroying it removes the filter.
    EventCounter(QWidget* widget, QEvent::Type type) : m_type(type) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type) {
            ++count;
            // The cast holds because the type was just compared with Paint. Regions are joined
            // over all counted paints, in the watched widget's own coordinates; for other event
            // types the region stays empty.
            if (m_type == QEvent::Paint)
                painted += static_cast<QPaintEvent*>(event)->region();
        }
        // Returning false passes the event on, so watching a widget does not change what it does.
        return false;
    }

public:
    // Tells where the widget was painted, which a count alone cannot: tests subtract the permitted
    // area and expect nothing left.
    QRegion painted;

private:
    QEvent::Type m_type;
};

// Sends press and release straight to the given widget, with no hit testing by the window, so a
// point in a cut-off corner still reaches the row and the row itself has to turn it down. Both
// handlers have run when this returns.
void click(QWidget* widget, QPoint at)
{
    const QPointF point(at);
    const QPointF global = widget->mapToGlobal(point);
    QMouseEvent press(QEvent::MouseButtonPress, point, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // On release the left button is the cause of the event but is no longer held, hence the empty
    // button state.
    QMouseEvent release(QEvent::MouseButtonRelease, point, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QCoreApplication::sendEvent(widget, &release);
}

} // namespace

TEST(LiveView, OpensOnSkeletonsSamplesOnceInLiveModeAndLeavingSamplesNothing)
{
    MotionSwitch motion(false);
    LivePage page;
    LiveReadings::setApps(page.rig, LiveReadings::manyApps(3), 20, 6'000'000'000);
    // Nothing has been shown yet, so there is no sample and the page stands on its placeholders.
    EXPECT_TRUE(page.view->showsSkeleton());
    EXPECT_EQ(page.rig.monitor.sampleCount(), 0);
    LiveSamples::save(page.host.picture(), QStringLiteral("live"), QStringLiteral("skeleton"));
    ASSERT_TRUE(page.open());
    EXPECT_TRUE(page.rig.monitor.isLiveMode());
    EXPECT_EQ(page.rig.monitor.sampleCount(), 1);
    EXPECT_FALSE(page.view->showsSkeleton());
    EXPECT_EQ(page.rowNames().size(), 3);
    page.host.hide();
    // Gives any work still queued a chance to run; a sample started after leaving would then push
    // the count past 1.
    QCoreApplication::processEvents();
    EXPECT_FALSE(page.rig.monitor.isLiveMode());
    EXPECT_EQ(page.rig.monitor.sampleCount(), 1);
}

TEST(LiveView, ThirtyAppsSortedEveryWayWithServicesAndPictures)
{
    MotionSwitch motion(false);
    // 779 and 780 sit on either side of the compact limit: 779 is compact, 780 is already the wide
    // layout.
    for (int width : {1280, 779, 780}) {
        SCOPED_TRACE(width);
        LivePage page({width, 2600});
        std::vector<AppSpec> apps = LiveReadings::manyApps(30);
        // Four busy-enough services, two of them very active.
        apps.push_back({2001, QStringLiteral("photoanalysisd"), 22, 300'000'000, false});
        apps.push_back({2002, QStringLiteral("mds_stores"), 35, 200'000'000, false});
        apps.push_back({2003, QStringLiteral("cloudd"), 2, 90'000'000, false});
        apps.push_back({2004, QStringLiteral("bird"), 0.2, 150'000'000, false});
        LiveReadings::setApps(page.rig, apps, 95, 14'000'000'000);
        ASSERT_TRUE(page.open());
        AppsSection* section = page.view->appsSection();
        EXPECT_EQ(page.view->isCompact(), width < 780);
        ASSERT_EQ(page.rowNames().size(), 30);
        EXPECT_EQ(page.rowNames().front(), QStringLiteral("App 01"));
        // All four services count here, but the chip below says two: the ones at 22 and 35 % are
        // very active, those at 2 and 0.2 % are not.
        EXPECT_EQ(section->servicesToggle()->text(), QStringLiteral("Afficher les services du système · 4"));
        EXPECT_TRUE(section->busyChip()->isVisibleTo(section));
        EXPECT_EQ(section->busyChip()->text(), QStringLiteral("2 très actifs"));
        // While services are hidden their use has to show up somewhere, so the rest row takes it
        // in.
        EXPECT_TRUE(section->restRow()->includesServices());
        const int rowWidth = section->appRows().front()->processorColumn()->width();
        EXPECT_EQ(rowWidth, width < 780 ? 104 : 128);
        if (width != 780) {
            EXPECT_TRUE(LiveSamples::save(page.host.picture(1), QStringLiteral("live"),
                                          QStringLiteral("apps-by-name-%1").arg(width)));
        }

        // Z-A, then processor largest first, then memory.
        click(section->sortPills()->pills()->segment(0), section->sortPills()->pills()->segment(0)->rect().center());
        // The name pill was already selected, so clicking it reverses the direction instead of
        // choosing a new key.
        EXPECT_EQ(page.rowNames().front(), QStringLiteral("App 30"));
        EXPECT_EQ(section->sortPills()->pills()->options()[0], QStringLiteral("Z-A"));
        click(section->sortPills()->pills()->segment(1), section->sortPills()->pills()->segment(1)->rect().center());
        EXPECT_EQ(page.settings.sortKey(), LiveListSettings::SortKey::cpu);
        // Choosing another key starts with the largest first.
        EXPECT_FALSE(page.settings.ascending());
        const std::vector<AppRow*> byCpu = section->appRows();
        // Neighbours are compared at whole percents, so rows that differ by a fraction may stand
        // in either order: 16.6 before 17.4 passes, as both round to 17.
        for (size_t i = 1; i < byCpu.size(); ++i)
            EXPECT_GE(std::round(byCpu[i - 1]->app().cpu), std::round(byCpu[i]->app().cpu));
        click(section->sortPills()->pills()->segment(2), section->sortPills()->pills()->segment(2)->rect().center());
        const std::vector<AppRow*> byMemory = section->appRows();
        // Integer division compares in steps of 10,000,000 bytes: 304,000,000 before 309,000,000
        // passes, as both give 30.
        for (size_t i = 1; i < byMemory.size(); ++i)
            EXPECT_GE(byMemory[i - 1]->app().memory / 10'000'000, byMemory[i]->app().memory / 10'000'000);
        // The selected pill is the black one.
        const QImage pills = WidgetPictures::render(*section->sortPills(), Qt::white, {}, 2);
        const QRectF selected = section->sortPills()->pills()->segmentRect(2);
        // The point lies near the pill's left edge at mid-height, to read its fill rather than its
        // label. Lightness runs from 0 to 255, so under 80 is dark.
        EXPECT_LT(PixelProbe::colorAt(pills, {selected.left() + 6, selected.center().y()}).lightness(), 80);

        // Services listed: the rest row moves to their end and leaves them out.
        click(section->servicesToggle(), section->servicesToggle()->rect().center());
        EXPECT_TRUE(page.settings.showServices());
        EXPECT_TRUE(section->listsServices());
        EXPECT_EQ(section->serviceRows().size(), 4u); // "bird" at 0.2 % is active by its 150 MB
        EXPECT_FALSE(section->restRow()->includesServices());
        EXPECT_GT(section->restRow()->y(), section->serviceRows().back()->y());
        EXPECT_EQ(section->servicesToggle()->text(), QStringLiteral("Masquer les services du système"));
        // The chip speaks for services that are out of sight; once they are listed it goes.
        EXPECT_FALSE(section->busyChip()->isVisibleTo(section));
        if (width == 1280) {
            EXPECT_TRUE(LiveSamples::save(page.host.picture(1), QStringLiteral("live"), QStringLiteral("services-listed")));
        }
    }
}

TEST(LiveView, UnknownStoredKeySortsByNameAndClickingAZLeavesItUnwritten)
{
    MotionSwitch motion(false);
    LivePage page;
    // The key is one the sort pills do not offer, and it is stored before the page opens.
    page.defaults.values.insert(QStringLiteral("liveSortKey"), QStringLiteral("énergie"));
    LiveReadings::setApps(page.rig, LiveReadings::manyApps(4), 20, 6'000'000'000);
    ASSERT_TRUE(page.open());
    AppsSection* section = page.view->appsSection();
    EXPECT_EQ(page.rowNames().front(), QStringLiteral("App 01"));
    EXPECT_EQ(section->sortPills()->pills()->selectedIndex(), 0);
    click(section->sortPills()->pills()->segment(0), section->sortPills()->pills()->segment(0)->rect().center());
    // The click only turned the direction round, and that must not overwrite the stored key: the
    // text stays as it was even though the page sorts by name.
    EXPECT_EQ(page.defaults.values.value(QStringLiteral("liveSortKey")).toString(), QStringLiteral("énergie"));
    EXPECT_FALSE(page.settings.ascending());
    EXPECT_EQ(page.rowNames().front(), QStringLiteral("App 04"));
}

TEST(LiveView, ARowOpensItsDetailButItsCornerAndButtonDoNot)
{
    MotionSwitch motion(false);
    LivePage page;
    LiveReadings::setApps(page.rig, LiveReadings::manyApps(3), 20, 6'000'000'000);
    ASSERT_TRUE(page.open());
    std::vector<AppRowModel::Action> actions;
    QObject::connect(page.view, &LiveView::actionRequested,
                     [&](AppRowModel::Action action, const AppUsage&) { actions.push_back(action); });
    AppRow* row = page.view->appsSection()->appRows().back();
    ASSERT_NE(row->button(), nullptr);
    EXPECT_EQ(row->button()->text(), QStringLiteral("Quitter"));
    click(row, QPoint(1, 1)); // outside the rounded corner
    EXPECT_EQ(page.router.screen(), Screen::home);
    // The button sits inside the row, so its click must not also count as a click on the row and
    // open the detail.
    click(row->button(), row->button()->rect().center());
    EXPECT_EQ(page.router.screen(), Screen::home);
    // A count of one also shows that the earlier corner click requested nothing.
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0], AppRowModel::Action::quit);
    click(row, QPoint(200, row->height() / 2));
    EXPECT_EQ(page.router.screen(), Screen::appDetail);
    // The detail is optional, so its presence is asserted before it is dereferenced.
    ASSERT_TRUE(page.router.detail());
    EXPECT_EQ(page.router.detail()->origin, Screen::live);
    EXPECT_EQ(page.router.detail()->name, row->app().name);
}

TEST(LiveView, AQuitAppStaysClosedBesideANewProcessReusingItsPid)
{
    MotionSwitch motion(false);
    LivePage page;
    // The last value tells two processes with the same pid apart: 111 here, 222 for the one that
    // comes later.
    LiveReadings::setApps(page.rig, {{500, QStringLiteral("Aperçu"), 5, 1'200'000'000, true, 111}}, 20, 6'000'000'000);
    ASSERT_TRUE(page.open());
    AppRow* row = page.view->appsSection()->appRows().front();
    // A copy, because the row's own reading can be replaced by later samples while the quit must
    // go on naming this process.
    const AppUsage quit = row->app();
    page.view->state().beginQuit(quit);
    // The row follows the state directly, without waiting for another sample.
    EXPECT_EQ(row->button()->text(), QStringLiteral("Fermeture…"));
    EXPECT_FALSE(row->button()->isEnabled());
    page.view->state().finishQuit(quit, true);
    // The figure is in binary gigabytes: 1,200,000,000 / 1,073,741,824 is about 1.12, shown as
    // 1,1.
    EXPECT_EQ(page.view->header()->freedChip()->text(), QStringLiteral("1,1") + nb + "Go libérés");

    // The next sample: a new app under the same pid, started later.
    LiveReadings::setApps(page.rig, {{500, QStringLiteral("Brouillon"), 3, 300'000'000, true, 222}}, 20, 6'000'000'000);
    ASSERT_TRUE(page.rig.sample());
    const std::vector<AppRow*> rows = page.view->appsSection()->appRows();
    // The closed app is gone from the readings but keeps its row, so one pid now has two rows.
    ASSERT_EQ(rows.size(), 2u);
    // Which of the two comes first is left open here; the name checks below confirm the pairing.
    AppRow* closed = rows[0]->facts().closed ? rows[0] : rows[1];
    AppRow* live = rows[0]->facts().closed ? rows[1] : rows[0];
    EXPECT_EQ(closed->app().name, QStringLiteral("Aperçu"));
    EXPECT_EQ(closed->chip()->text(), QStringLiteral("Fermée"));
    EXPECT_EQ(closed->toolTip(), QString());
    // A closed app has no current use, so a dash stands in for the figure.
    EXPECT_EQ(closed->processorColumn()->figure().value, QStringLiteral("—"));
    EXPECT_EQ(live->app().name, QStringLiteral("Brouillon"));
    EXPECT_EQ(live->button()->text(), QStringLiteral("Quitter"));
    click(closed, QPoint(200, closed->height() / 2));
    // A closed row has no detail to open, so the click leaves the router where it was.
    EXPECT_EQ(page.router.screen(), Screen::home);
    // Greyed at 0.6 over the page.
    const QImage image = page.host.picture(1);
    EXPECT_TRUE(LiveSamples::save(image, QStringLiteral("live"), QStringLiteral("closed-row")));
}

TEST(LiveView, ASnapshotOfNewFiguresOnlyMovesAndRemakesNothing)
{
    MotionSwitch motion(false);
    LivePage page;
    std::vector<AppSpec> apps = LiveReadings::manyApps(6);
    LiveReadings::setApps(page.rig, apps, 30, 6'000'000'000);
    ASSERT_TRUE(page.open());
    // Lets layouts and paints left over from opening finish, so the counters see only what the
    // next sample causes.
    QCoreApplication::processEvents();
    AppsSection* section = page.view->appsSection();
    const std::vector<AppRow*> before = section->appRows();
    EventCounter layouts(section, QEvent::LayoutRequest);
    // Counters are QObjects and can be neither copied nor moved, so the vectors hold them by
    // pointer.
    std::vector<std::unique_ptr<EventCounter>> names, figures;
    for (AppRow* row : before) {
        // Each row gets two counters, one on the row and one on its processor column, as a parent
        // and a child widget receive separate paint events.
        names.push_back(std::make_unique<EventCounter>(row, QEvent::Paint));
        figures.push_back(std::make_unique<EventCounter>(row->processorColumn(), QEvent::Paint));
    }
    apps[2].cpu += 3; // one figure changes, the order by name stays
    LiveReadings::setApps(page.rig, apps, 30, 6'000'000'000);
    ASSERT_TRUE(page.rig.sample());
    // Paints arrive with the window's next update.
    EXPECT_TRUE(waitUntil([&] { return figures[2]->count > 0; }, 2000));
    QCoreApplication::processEvents();
    // Comparing pointers shows that the same row widgets were kept in the same order, not replaced
    // by equal ones.
    EXPECT_EQ(section->appRows(), before);
    EXPECT_EQ(layouts.count, 0);
    int rowPaints = 0, figurePaints = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        rowPaints += names[i]->count;
        figurePaints += figures[i]->count;
    }
    EXPECT_EQ(before[2]->processorColumn()->figure().value, QStringLiteral("17") + nb + "%");
    EXPECT_EQ(figures[2]->count, 1);
    // Together with the single paint of the third figure, a total of one means the other five
    // figures were not painted.
    EXPECT_EQ(figurePaints, 1);
    // The row under the changed figure repaints only behind it (the glass shows through); no other row.
    EXPECT_EQ(rowPaints, names[2]->count);
    EXPECT_TRUE(QRegion(before[2]->processorColumn()->geometry()).contains(names[2]->painted.boundingRect()));
}

TEST(LiveView, ANewSortGlidesTheRowsToTheirNewPlacesWithMotionAndMovesThemAtOnceWithout)
{
    for (bool withMotion : {false, true}) {
        SCOPED_TRACE(withMotion);
        MotionSwitch motion(withMotion);
        // Time moves only when the driver is told to, so positions midway through a glide can be
        // checked without depending on the machine's speed.
        AnimationDriver driver;
        LivePage page;
        LiveReadings::setApps(page.rig, LiveReadings::manyApps(5), 20, 6'000'000'000);
        ASSERT_TRUE(page.open());
        AppsSection* section = page.view->appsSection();
        AppRow* first = section->appRows().front();
        ASSERT_EQ(first->app().name, QStringLiteral("App 01"));
        const int from = first->y();
        // Reversing five rows takes the first from index 0 to index 4, which is four row pitches
        // further down.
        const int to = from + 4 * int(AppsSection::pitch);
        AppRow* last = section->appRows().back();
        const int lastFrom = last->y();

        click(section->sortPills()->pills()->segment(0), section->sortPills()->pills()->segment(0)->rect().center());
        ASSERT_EQ(page.rowNames().front(), QStringLiteral("App 05")) << "the order is new at once";
        EXPECT_EQ(section->appRows().back(), first);
        if (!withMotion) {
            EXPECT_EQ(first->y(), to);
            EXPECT_EQ(last->y(), from);
            // Without motion the row is simply placed, and no glide object is left on it.
            EXPECT_EQ(Glide::of(first), nullptr);
            // The checks that follow need a glide under way, which exists only in the pass with
            // motion.
            continue;
        }
        EXPECT_EQ(first->y(), from) << "it leaves from its old place";
        // The row's list position is already final while its geometry lags behind, so the end
        // place is read from the glide.
        EXPECT_EQ(Glide::destination(first), QRect(0, to, first->width(), first->height()));
        driver.advance(120);
        EXPECT_GT(first->y(), from);
        EXPECT_LT(first->y(), to);
        // The last row travels the opposite way, up towards the first place.
        EXPECT_LT(last->y(), lastFrom);
        EXPECT_GT(last->y(), from);
        // A sample on the way changes no place: the rows keep gliding.
        ASSERT_TRUE(page.rig.sample());
        // Had the sample laid the rows out again, the glide would have been dropped and the row
        // would have jumped to its end.
        EXPECT_NE(Glide::of(first), nullptr);
        EXPECT_LT(first->y(), to);
        // The duration is in seconds, so it is multiplied by 1000 and rounded up. Running it in
        // full on top of the 120 ms already spent is sure to reach the end.
        driver.run(int(std::ceil(Motion::selection().duration() * 1000)));
        EXPECT_EQ(first->y(), to);
        EXPECT_EQ(last->y(), from);
    }
}

TEST(LiveView, TheServicesSlideInAndOutWithTheToggleAndTheRestRowGlidesToItsPlace)
{
    MotionSwitch motion(true);
    AnimationDriver driver;
    LivePage page;
    std::vector<AppSpec> apps = LiveReadings::manyApps(3);
    apps.push_back({2001, QStringLiteral("photoanalysisd"), 22, 300'000'000, false});
    apps.push_back({2002, QStringLiteral("mds_stores"), 35, 200'000'000, false});
    LiveReadings::setApps(page.rig, apps, 95, 14'000'000'000);
    ASSERT_TRUE(page.open());
    driver.run(1500); // the page's own entrance
    QCoreApplication::processEvents();
    AppsSection* section = page.view->appsSection();
    RestRow* rest = section->restRow();
    // Noted so that the end of the test can show the row returning to exactly this place.
    const int restFrom = rest->y();

    click(section->servicesToggle(), section->servicesToggle()->rect().center());
    ASSERT_EQ(section->serviceRows().size(), 2u);
    for (AppRow* row : section->serviceRows()) {
        Entrance* entrance = Entrance::of(row);
        ASSERT_NE(entrance, nullptr);
        // The entrance has begun but no time has passed: the rows are laid out, yet fully
        // transparent and offset by 8.
        EXPECT_EQ(entrance->opacity(), 0);
        EXPECT_EQ(entrance->offsetY(), 8);
    }
    EXPECT_EQ(rest->y(), restFrom);
    const QRect restTo = Glide::destination(rest);
    EXPECT_GT(restTo.y(), section->serviceRows().back()->y());
    driver.advance(100);
    EXPECT_GT(rest->y(), restFrom);
    EXPECT_LT(rest->y(), restTo.y());
    // With the 100 ms before, 300 ms have passed, enough for both the glide and the entrances to
    // finish and remove themselves.
    driver.run(200);
    QCoreApplication::processEvents();
    EXPECT_EQ(rest->geometry(), restTo);
    for (AppRow* row : section->serviceRows())
        EXPECT_EQ(Entrance::of(row), nullptr);

    // Hidden again: the rows go at once and their pictures fade away below.
    click(section->servicesToggle(), section->servicesToggle()->rect().center());
    EXPECT_TRUE(section->serviceRows().empty());
    EXPECT_EQ(section->findChildren<Departure*>().size(), 4u) << "two rows, the title and the explanation";
    driver.run(300);
    // Finished departures are deleted later, and a plain round of event processing does not
    // reliably carry out such deletions, so they are flushed explicitly for all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(section->findChildren<Departure*>().empty());
    EXPECT_EQ(rest->y(), restFrom);
}

TEST(LiveView, ARowOutOfSightShowsItsNewFiguresOnceScrolledIntoView)
{
    MotionSwitch motion(false);
    LivePage page({1280, 500});
    std::vector<AppSpec> apps = LiveReadings::manyApps(20);
    LiveReadings::setApps(page.rig, apps, 30, 6'000'000'000);
    ASSERT_TRUE(page.open());
    AppsSection* section = page.view->appsSection();
    AppRow* last = section->appRows().back();
    ASSERT_EQ(last->app().name, QStringLiteral("App 20"));
    // The test means something only if the last row really starts below the visible part of this
    // low window.
    ASSERT_FALSE(section->exposedRect().intersects(last->geometry()));
    AppRow* first = section->appRows().front();

    // Two different figures, so that each row can be recognised by its own value.
    apps.back().cpu = 33;
    apps.front().cpu = 34;
    LiveReadings::setApps(page.rig, apps, 30, 6'000'000'000);
    ASSERT_TRUE(page.rig.sample());
    EXPECT_EQ(first->processorColumn()->figure().value, QStringLiteral("34") + nb + "%") << "in sight: at once";
    EXPECT_EQ(last->app().cpu, 33) << "the newest reading is kept";
    // The reading is stored at once but its display is put off; this flag marks that the columns
    // are behind.
    EXPECT_TRUE(last->hasPending());

    // Scrolling alone must bring the row up to date: no further sample is taken and no events are
    // processed before the checks.
    page.view->verticalScrollBar()->setValue(page.view->verticalScrollBar()->maximum());
    EXPECT_TRUE(section->exposedRect().intersects(last->geometry()));
    EXPECT_FALSE(last->hasPending());
    EXPECT_EQ(last->processorColumn()->figure().value, QStringLiteral("33") + nb + "%");
}

TEST(LiveView, APageOffScreenTakesNoSampleUntilItComesBackThenShowsTheLatest)
{
    MotionSwitch motion(false);
    LivePage page;
    std::vector<AppSpec> apps = LiveReadings::manyApps(3);
    LiveReadings::setApps(page.rig, apps, 20, 6'000'000'000);
    ASSERT_TRUE(page.open());
    AppRow* first = page.view->appsSection()->appRows().front();
    // A copy of the text on display, to prove first that it stays and later that it changes.
    const QString shownCpu = page.view->activityCard()->half(0).value;

    page.host.hide();
    EventCounter paints(page.view->activityCard(), QEvent::Paint);
    apps.front().cpu = 41;
    LiveReadings::setApps(page.rig, apps, 64, 6'000'000'000);
    // Hiding stops the page's own sampling, so these samples are asked for by hand; they reach the
    // monitor while the page is out of sight.
    ASSERT_TRUE(page.rig.sample());
    ASSERT_TRUE(page.rig.sample());
    EXPECT_EQ(page.view->activityCard()->half(0).value, shownCpu) << "the closed window's page is left alone";
    EXPECT_NE(first->processorColumn()->figure().value, QStringLiteral("41") + nb + "%");
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, 0);

    page.host.show();
    const SystemSnapshot& latest = *page.rig.monitor.snapshot();
    // The expected half is built directly from the newest snapshot and the history, so the card
    // must have caught up with both its figure and its curve.
    EXPECT_EQ(page.view->activityCard()->half(0), ActivityCard::processor(latest, page.rig.monitor.history()))
        << "the latest sample";
    EXPECT_NE(page.view->activityCard()->half(0).value, shownCpu);
    EXPECT_EQ(page.view->appsSection()->appRows().front()->processorColumn()->figure().value,
              QStringLiteral("41") + nb + "%");
    // The curve includes the samples taken while the page was hidden, not just those it displayed.
    EXPECT_EQ(page.view->activityCard()->half(0).values.size(), page.rig.monitor.history().size());
}

// A sample repaints what it changed and the pulse its ring: the headline and the card's still parts are
// not painted again.
TEST(LiveView, ASampleRepaintsTheCurvesAndThePulseItsRingOnly)
{
    AnimationDriver driver;
    LivePage page;
    std::vector<AppSpec> apps = LiveReadings::manyApps(3);
    LiveReadings::setApps(page.rig, apps, 20, 6'000'000'000);
    ASSERT_TRUE(page.open());
    ASSERT_TRUE(page.rig.sample());
    // Steps of 16 ms up to 1500 make 94 steps, or 1504 ms, with events processed after each so
    // that paints are delivered as they would be frame by frame. The entrance is over before the
    // counters are attached.
    for (int ms = 0; ms < 1500; ms += 16) {
        driver.advance(16);
        QCoreApplication::processEvents();
    }
    ActivityCard* card = page.view->activityCard();
    LiveHeader* header = page.view->header();
    EventCounter cardPaints(card, QEvent::Paint);
    EventCounter headerPaints(header, QEvent::Paint);

    // Moves the fake clock on one second, so the new sample gets a later time although its figures
    // are equal.
    page.clock.advance(1);
    ASSERT_TRUE(page.rig.sample()); // the same figures a second later: only the curves move on
    for (int ms = 0; ms < 1000; ms += 16) {
        driver.advance(16);
        QCoreApplication::processEvents();
    }
    // An empty painted region would pass the check below without proving anything, so at least one
    // paint is required first.
    EXPECT_GT(cardPaints.count, 0);
    // Each curve's area is widened by 3 on every side to allow for strokes that reach past it,
    // then rounded outwards to whole pixels.
    const QRegion curves = QRegion(card->curveRect(0).adjusted(-3, -3, 3, 3).toAlignedRect())
        + QRegion(card->curveRect(1).adjusted(-3, -3, 3, 3).toAlignedRect());
    EXPECT_TRUE((cardPaints.painted - curves).isEmpty()) << "the labels, figures and glass stay as they are";
    EXPECT_GT(headerPaints.count, 0) << "the ring repaints what lies under it";
    const QRect pill = header->pill()->geometry();
    // Only a strip 30 wide from the pill's left edge may be repainted, over the pill's full
    // height, so the text further right must stay untouched.
    EXPECT_TRUE((headerPaints.painted - QRegion(QRect(pill.left(), pill.top(), 30, pill.height()))).isEmpty())
        << "the pulse stays about the dot";
}
