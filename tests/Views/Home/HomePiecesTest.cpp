/*
 * Checks the widgets of the home page one at a time: the stage around the orb, the bar of meters
 * and the section of suggestion cards. A test builds a snapshot with loaded(), gives it to a
 * widget, then reads back texts, widget pointers, geometry or the pixels of a rendered picture. A
 * MotionSwitch is set before the widgets are built and decides whether a change is expected at
 * once or in steps. The tests with motion on move time themselves through an AnimationDriver, so
 * the middle of a movement can be checked as well as its end.
 */
#include "Design/Theme.h"
#include "Views/Home/HomeRules.h"
#include "Views/Home/MeterCell.h"
#include "Views/Home/MetersBar.h"
#include "Views/Home/OrbStage.h"
#include "Views/Home/SlowdownSection.h"
#include "ShadowChecks.h"
#include "Views/Home/SuggestionCard.h"
#include "Design/GlassPanel.h"
#include "Design/Departure.h"
#include "Design/Entrance.h"
#include "Design/Glide.h"
#include "Design/Motion.h"

#include "AnimationDriver.h"

#include "LiveSamples.h"
#include "MotionSwitch.h"
#include "PixelProbe.h"
#include "QtPrinting.h"
#include "WidgetPictures.h"

#include <QPaintEvent>
#include <QPainter>

#include <gtest/gtest.h>

using PixelProbe::colorAt;
using WidgetPictures::distance;

namespace {

// The no-break space that the expected texts hold between a figure and its unit. A plain space
// looks the same in a failure message but does not compare equal.
const QString nb = QStringLiteral("\u00A0");

// A loaded snapshot with `count` suggestions, the first one idle, the second busy and small.
SystemSnapshot loaded(int count, double load = 61.5)
{
    SystemSnapshot s;
    s.load = load;
    s.state = MachineState::loaded;
    for (int i = 0; i < count; ++i) {
        // Index 1 gets 15 % of the processor and 400,000,000 bytes; the others get 4 % and
        // 1,503,238,553 bytes, which is 1.4 × 1,073,741,824 and so reads 1,4 Go.
        AppUsage a = LiveSamples::app(100 + i, QStringLiteral("App %1").arg(i), i == 1 ? 15 : 4,
                                      i == 1 ? 400'000'000 : 1'503'238'553);
        // 1800 s is 30 min, exactly where an app starts to count as unused; at 1799 s it would
        // not.
        if (i == 0)
            a.idleFor = 1800;
        s.suggestions.push_back(a);
    }
    // Copied after the loop, so both lists start with the same apps, idle time included. A test
    // that edits the suggestions later leaves this copy as it was.
    s.apps = s.suggestions;
    return s;
}

} // namespace

TEST(OrbStage, ScalesToTheWidthAndPlacesAtMostThreeApps)
{
    MotionSwitch motion(false);
    struct Row {
        const char* trace;
        int width;
        qreal scale;
        qreal height;
    };
    // Below 680 the height shrinks with the width: 222 × 600 / 680 = 195.88. From 680 up the scale
    // stays 1 and the stage is centred, so a width of 720 leaves 20 on either side.
    const Row rows[] = {{"wide", 720, 1, 222}, {"exactly the stage", 680, 1, 222}, {"narrow", 600, 600 / 680.0, 195.88}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.trace);
        OrbStage stage(loaded(1));
        // No layout manages this widget, so the test asks for the height that goes with the width
        // and sets it by hand.
        stage.resize(row.width, stage.heightForWidth(row.width));
        EXPECT_DOUBLE_EQ(stage.scale(), row.scale);
        EXPECT_NEAR(stage.stageRect().height(), row.height, 0.01);
        EXPECT_NEAR(stage.stageRect().center().x(), row.width / 2.0, 0.01);
    }

    OrbStage five(loaded(5));
    EXPECT_EQ(five.placedApps().size(), 3u);
    EXPECT_EQ(five.loadText(), QStringLiteral("62") + nb + "%");
    // The freeable sum takes in all five apps although three are placed: 4 × 1,503,238,553 +
    // 400,000,000 = 6,412,954,212 bytes, or 5.97 GiB, shown as 6,0. It comes after the chips of
    // the apps.
    EXPECT_EQ(five.chipTexts(), (QStringList{QStringLiteral("Inutilisé · 30") + nb + "min",
                                             QStringLiteral("15") + nb + "% CPU", QStringLiteral("1,4") + nb + "Go",
                                             QStringLiteral("≈") + nb + "6,0" + nb + "Go à libérer"}));

    // All protected: the apps stay, the freeable chip goes.
    SystemSnapshot guarded = loaded(2);
    for (AppUsage& a : guarded.suggestions)
        a.isProtected = true;
    OrbStage noFreeable(guarded);
    // Two apps give one chip each; a third text here would be the freeable chip.
    EXPECT_EQ(noFreeable.chipTexts().size(), 2);

    SystemSnapshot fluid = loaded(3);
    // The three suggestions are still in the snapshot: the state by itself is enough to clear the
    // stage.
    fluid.state = MachineState::fluid;
    OrbStage calm(fluid);
    EXPECT_TRUE(calm.placedApps().empty());
    EXPECT_EQ(calm.chipTexts(), (QStringList{QStringLiteral("Tout est calme"), QStringLiteral("Sorvel veille")}));
    // Loaded but with nothing to suggest: no app to place either, so the stage falls back to two
    // chips and the first one names the state.
    OrbStage busy(loaded(0, 100));
    EXPECT_EQ(busy.chipTexts(), (QStringList{QStringLiteral("Ordinateur très sollicité"), QStringLiteral("Sorvel veille")}));
    EXPECT_EQ(busy.loadText(), QStringLiteral("100") + nb + "%");
}

// A new load repaints the orb alone: its figure once, then the arc's travelled stretch in a few
// small steps; the chips and icons around it are left as they are.
TEST(OrbStage, ALoadChangeRepaintsOnlyTheOrb)
{
    MotionSwitch motion(true);
    AnimationDriver driver;
    QWidget window;
    auto* stage = new OrbStage(loaded(2, 40), &window);
    stage->resize(720, 222);
    window.resize(720, 222);
    window.show();
    // Moves time in steps of 16 ms and delivers the pending paints after each, so that the
    // repaints of separate steps are not merged into one event. The last step may overshoot: 1300
    // ms takes 82 steps, 1312 ms in all.
    auto frames = [&](int ms) {
        for (int left = ms; left > 0; left -= 16) {
            driver.advance(16);
            QCoreApplication::processEvents();
        }
    };
    frames(2000); // the first sweep

    // Notes the area of each paint event before the stage handles it.
    struct Painted : QObject {
        std::vector<QRect> rects;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                rects.push_back(static_cast<QPaintEvent*>(event)->rect());
            // False passes the event on, so the stage still paints itself as usual.
            return false;
        }
    } painted;
    // Installed only now, since the first sweep's repaints would otherwise be counted too.
    stage->installEventFilter(&painted);
    // The same two apps with a load of 43 instead of 40: the load is the only thing that differs,
    // so nothing but the orb has a reason to repaint.
    stage->setSnapshot(loaded(2, 43));
    frames(1300);

    // The arc has reached its end, so the rectangles collected cover the whole travel.
    EXPECT_DOUBLE_EQ(stage->shownProgress(), 0.43);
    // orbFrame() is in the stage's own coordinates; toWidget() brings it into those of the widget,
    // which the paint events use.
    const QRect orb = stage->toWidget(OrbStageCanvas::orbFrame());
    ASSERT_FALSE(painted.rects.empty());
    for (const QRect& rect : painted.rects)
        EXPECT_TRUE(orb.contains(rect)) << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
    // Whole-number division: 1300 / 16 is 81, and 81 / 3 is 27, so fewer than 27 paints are
    // allowed over the 82 steps.
    EXPECT_LT(painted.rects.size(), 1300u / 16 / 3) << "steps, not a repaint at every frame";
}

// A patch painted again, as the header's pulse over the glow or the arc's travel ask, shows what the
// whole picture showed there: the stage and its spill draw every piece that reaches the patch.
TEST(OrbStage, APatchPaintedAgainShowsWhatTheWholePictureShowed)
{
    MotionSwitch motion(false);
    QWidget host;
    // The host fills its own white ground, so a patch rendered again covers the magenta laid under
    // it.
    host.setAutoFillBackground(true);
    host.setPalette(QPalette(Qt::white));
    host.resize(720, 400);
    auto* stage = new OrbStage(loaded(2, 61.5), &host);
    // The 90 px above the stage leave room for the glow that spills over its top edge, which the
    // first two patches look at.
    stage->setGeometry(0, 90, 720, 222);
    host.show();

    const qreal dpr = 2;
    QImage whole(host.size() * dpr, QImage::Format_ARGB32_Premultiplied);
    whole.setDevicePixelRatio(dpr);
    // Magenta stands out from the picture, so a pixel that nobody paints shows up as a large
    // distance.
    whole.fill(Qt::magenta);
    host.render(&whole);

    // Two steps of coordinates: toWidget() gives the place inside the stage, and adding the
    // stage's position gives the place inside the host, where the patches are cut.
    const QRect orb = stage->toWidget(OrbStageCanvas::orbFrame()).translated(stage->pos());
    struct Row {
        const char* what;
        QRect patch;
    };
    const Row rows[] = {
        {"the glow above the stage", QRect(orb.center().x() - 12, stage->y() - 30, 24, 24)},
        {"across the stage's top edge", QRect(orb.center().x() + 30, stage->y() - 8, 24, 16)},
        {"the ring at three o'clock", QRect(orb.right() - 30, orb.center().y() - 12, 24, 24)},
        {"the figure", QRect(orb.center().x() - 20, orb.center().y() - 20, 40, 30)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QImage again = whole.copy();
        again.setDevicePixelRatio(dpr);
        // The painter is a temporary that ends with this statement. It has to let go of the image
        // before render() opens its own painter on it.
        QPainter(&again).fillRect(row.patch, Qt::magenta);
        // render() puts the top left of the region at the offset given, so the patch's own corner
        // is passed to have it land where it was cut.
        host.render(&again, row.patch.topLeft(), QRegion(row.patch));
        int worst = 0;
        QPoint at;
        // The loops walk device pixels, two for each point. QRect::bottom() is the last row inside
        // the rectangle, hence the + 1: a patch 24 high is compared over 48 rows.
        for (int y = int(row.patch.top() * dpr); y < int((row.patch.bottom() + 1) * dpr); ++y) {
            for (int x = int(row.patch.left() * dpr); x < int((row.patch.right() + 1) * dpr); ++x) {
                const int d = distance(whole.pixelColor(x, y), again.pixelColor(x, y));
                if (d > worst) {
                    worst = d;
                    at = QPoint(x, y);
                }
            }
        }
        // A distance of up to 3 is let through, so slight differences in blending do not fail; a
        // missing piece of the glow or ring would have to stay under that to go unseen.
        EXPECT_LE(worst, 3) << "at device pixel " << at.x() << "," << at.y();
    }
}

// Saves a picture of the stage in five states and widths, and where apps are placed also probes
// the first tile's colour.
TEST(OrbStage, PicturesWithTheSpotZeroIconInPlace)
{
    MotionSwitch motion(false);
    struct Case {
        const char* name;
        SystemSnapshot snapshot;
        int width;
    };
    SystemSnapshot fluid = loaded(0, 12);
    fluid.state = MachineState::fluid;
    const Case cases[] = {{"stage-fluid", fluid, 680},  {"stage-loaded-1", loaded(1), 680},
                          {"stage-loaded-3", loaded(3), 720}, {"stage-loaded-5-600", loaded(5), 600},
                          {"stage-very-loaded", loaded(0, 100), 680}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrbStage stage(c.snapshot);
        const QImage image = WidgetPictures::render(stage, Theme::background, QSize(c.width, stage.heightForWidth(c.width)), 2);
        EXPECT_TRUE(LiveSamples::save(image, QStringLiteral("home"), QString::fromLatin1(c.name)));
        if (!stage.placedApps().empty()) {
            // The placeholder tile's blue at the centre of spot 0's icon (92, 22, 84 pt).
            const QPointF centre = stage.toWidget({92 + 42, 22 + 42 - 16});
            // In stage coordinates the probe is at x = 92 + 42 = 134 and y = 22 + 42 - 16 = 48, so
            // 16 above the tile's middle. toWidget() then adds the scale and the centring, which
            // differ from case to case.
            const QColor c0 = colorAt(image, centre);
            EXPECT_LT(distance(c0, Theme::srgb(0x7EA0EE)), 30) << c0.name().toStdString();
        }
    }
}

TEST(MetersBar, CellsShowShortValuesAndToneInks)
{
    MotionSwitch motion(false);
    for (Tone tone : {Tone::ok, Tone::warn}) {
        SCOPED_TRACE(int(tone));
        MetersBar bar(LiveSamples::meters(tone));
        const QImage image = WidgetPictures::render(bar, Theme::background, QSize(720, bar.sizeHint().height()), 2);
        // Asserted rather than expected, because the loop below indexes four cells.
        ASSERT_EQ(bar.cells().size(), 4u);
        // Each detail line's ink: its darkest pixel is near the expected colour.
        const QColor expected[] = {HomeRules::toneInk(tone), HomeRules::toneInk(tone), Theme::inkSecondary, Theme::inkSecondary};
        // Cells 0 and 1 take the ink of the tone; cells 2 and 3 keep the secondary ink whatever
        // the tone is.
        for (size_t i = 0; i < 4; ++i) {
            // detailRect() is relative to its cell, so the cell's position is added to get a place
            // in the picture of the bar.
            const QRectF detail = bar.cells()[i]->detailRect().translated(bar.cells()[i]->pos());
            QColor darkest = Qt::white;
            // Looks at the first 60 px of the line in half-pixel steps, one for each device pixel
            // at scale 2. The edges of letters are blended with the light ground; the darkest
            // pixel comes closest to the pure ink.
            for (qreal x = detail.left(); x < detail.left() + 60; x += 0.5)
                for (qreal y = detail.top(); y < detail.bottom(); y += 0.5) {
                    const QColor c = colorAt(image, {x, y});
                    if (c.lightness() < darkest.lightness())
                        darkest = c;
                }
            EXPECT_LT(distance(darkest, expected[i]), 40) << i << " " << darkest.name().toStdString();
        }
        EXPECT_TRUE(LiveSamples::save(image, QStringLiteral("home"),
                                      tone == Tone::warn ? QStringLiteral("meters-warn") : QStringLiteral("meters")));
    }
    // Updated in place: the same cells take new readings.
    MetersBar bar(LiveSamples::meters(Tone::ok));
    MeterCell* first = bar.cells()[0];
    bar.setMeters(LiveSamples::meters(Tone::warn));
    // The pointer is compared, not just the content: a cell built anew would show the same figures
    // and still fail.
    EXPECT_EQ(bar.cells()[0], first);
    EXPECT_EQ(first->meter().tone, Tone::warn);
}

TEST(SlowdownSection, CardsKeepTheirQuitWhileTheirAppStaysAndTheArrangementHolds)
{
    MotionSwitch motion(false);
    QWidget page;
    auto* column = new QWidget(&page); // the home page's column of sections
    auto* section = new SlowdownSection({}, column);
    section->resize(800, 300);
    SystemSnapshot s = loaded(3);
    section->setSnapshot(s, true);
    ASSERT_EQ(section->cards().size(), 3u);
    // The second card is the one to use, because the first one offers Solutions in place of
    // Quitter.
    SuggestionCard* second = section->cards()[1];
    ASSERT_EQ(second->button()->text(), QStringLiteral("Quitter"));
    second->button()->click();
    EXPECT_EQ(second->button()->text(), QStringLiteral("Fermeture…"));
    section->quitFinished(second->app(), true); // quit: busy until the app leaves the suggestions

    // New figures, same apps: the same card, still busy.
    s.suggestions[1].memory += 1;
    // One byte more makes the snapshot differ while the apps and their order stay the same.
    section->setSnapshot(s, true);
    EXPECT_EQ(section->cards()[1], second);
    EXPECT_TRUE(second->isQuitting());

    // The app left: its card goes; the others stay the same widgets.
    SuggestionCard* first = section->cards()[0];
    s.suggestions.erase(s.suggestions.begin() + 1);
    section->setSnapshot(s, true);
    ASSERT_EQ(section->cards().size(), 2u);
    EXPECT_EQ(section->cards()[0], first);
    // Index 1 is now the former third card, which nobody clicked. A busy state kept by position
    // instead of by app would show here.
    EXPECT_FALSE(section->cards()[1]->isQuitting());

    // A narrow page stacks new cards, which start out of any quit.
    section->cards()[1]->button()->click();
    section->setSnapshot(s, false);
    EXPECT_FALSE(section->cards()[0]->isTile());
    EXPECT_FALSE(section->cards()[1]->isQuitting());

    // No suggestion: the all-clear card, whose shadow falls past the section onto the page.
    s.suggestions.clear();
    section->setSnapshot(s, false);
    EXPECT_TRUE(section->cards().empty());
    EXPECT_FALSE(section->allClear()->isHidden());
    // As the home page lays it out: as tall as its content, the page going on below.
    section->resize(800, section->heightForWidth(800));
    // The extra 200 px give the shadow ground to fall on. The column has to grow as well, since a
    // child widget is clipped to its parent.
    page.resize(800, section->height() + 200);
    column->resize(page.size());
    page.show();
    QCoreApplication::processEvents();
    const QStringList cut = ShadowChecks::cutShadows(page);
    EXPECT_TRUE(cut.isEmpty()) << cut.join('\n').toStdString();
}

// Runs the same changes without and with motion: the cards end up in the same places, but only
// with motion are there steps in between to check.
TEST(SlowdownSection, ANewListOfAppsMovesTheCardsFiguresAloneDoNot)
{
    for (bool withMotion : {false, true}) {
        SCOPED_TRACE(withMotion);
        MotionSwitch motion(withMotion);
        AnimationDriver driver;
        QWidget page;
        page.resize(800, 600);
        auto* section = new SlowdownSection({}, &page);
        section->resize(800, 400);
        page.show();
        SystemSnapshot s = loaded(3);
        section->setSnapshot(s, true);
        EXPECT_EQ(Entrance::of(section->cards()[0]), nullptr) << "the first cards enter with the section";
        // A copy of the pointers, to tell later which widget went where. The two places are read
        // now, because the first card's app is about to leave and its widget should not be touched
        // after that.
        const std::vector<SuggestionCard*> before = section->cards();
        const QRect firstPlace = before[0]->geometry();
        const QRect secondPlace = before[1]->geometry();

        // New figures only: nothing moves, nothing leaves.
        s.suggestions[2].memory += 1'000'000;
        section->setSnapshot(s, true);
        // Compares pointers in order, so this says both that no card was rebuilt and that none
        // changed place.
        EXPECT_EQ(section->cards(), before);
        EXPECT_EQ(Glide::of(before[1]), nullptr);
        EXPECT_TRUE(page.findChildren<Departure*>().empty());

        // The first app leaves, a new one joins last: the others slide over by one place.
        s.suggestions.erase(s.suggestions.begin());
        s.suggestions.push_back(LiveSamples::app(200, QStringLiteral("Nouvelle"), 4, 1'400'000'000));
        section->setSnapshot(s, true);
        ASSERT_EQ(section->cards().size(), 3u);
        EXPECT_EQ(section->cards()[0], before[1]);
        EXPECT_EQ(section->cards()[1], before[2]);
        SuggestionCard* arrived = section->cards()[2];
        if (!withMotion) {
            // Without motion the card is already in its new place, with no entrance and no
            // departure; the checks further down are about steps and are skipped.
            EXPECT_EQ(before[1]->geometry(), firstPlace);
            EXPECT_EQ(Entrance::of(arrived), nullptr);
            EXPECT_TRUE(page.findChildren<Departure*>().empty());
            continue;
        }
        EXPECT_EQ(before[1]->geometry(), secondPlace) << "it leaves from its old place";
        EXPECT_EQ(Glide::destination(before[1]), firstPlace);
        ASSERT_NE(Entrance::of(arrived), nullptr);
        EXPECT_NEAR(Entrance::of(arrived)->scale(), 0.97, 1e-9);
        // The leaving card is stood in for by one Departure, which keeps the place the card had.
        ASSERT_EQ(page.findChildren<Departure*>().size(), 1u);
        EXPECT_EQ(page.findChildren<Departure*>().front()->geometry(), firstPlace);
        // Halfway through: after 150 ms the card is strictly between its two places, and the next
        // 150 ms bring it home.
        driver.advance(150);
        EXPECT_LT(before[1]->x(), secondPlace.x());
        EXPECT_GT(before[1]->x(), firstPlace.x());
        driver.advance(150);
        EXPECT_EQ(before[1]->geometry(), firstPlace);
        // A deleteLater() takes effect once its DeferredDelete event is delivered. No event loop
        // runs here, so the test delivers it, or the finished Departure would still be found.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(page.findChildren<Departure*>().empty());

        // No suggestion left: the cards fade out and the all-clear card fades in.
        s.suggestions.clear();
        section->setSnapshot(s, true);
        // One Departure for each of the three cards, the newly arrived one included.
        EXPECT_EQ(page.findChildren<Departure*>().size(), 3u);
        ASSERT_NE(Entrance::of(section->allClear()), nullptr);
        EXPECT_FALSE(section->allClear()->isHidden());
    }
}
