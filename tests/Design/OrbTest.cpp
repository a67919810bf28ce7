#include "AnimationDriver.h"
#include "Design/Motion.h"
#include "Design/Orb.h"
#include "Design/Theme.h"
#include "MotionSwitch.h"
#include "PixelProbe.h"
#include "WidgetPictures.h"

#include <QGridLayout>
#include <QLabel>

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace {

using Arc = OrbPainter::Arc;
using Segment = Orb::Segment;

// The faint track takes on some of the glow's tint towards the bottom right, up to a saturation of
// about 27; a drawn arc never falls under 40.
constexpr int trackSaturation = 32;

// A point on the ring of an orb, `share` of the circle clockwise from 12 o'clock.
QPointF onRing(const Orb& orb, double share)
{
    const double radius = OrbPainter::ringDiameter(orb.orbSize()) / 2;
    const double angle = share * 2 * std::numbers::pi;
    const QPointF center = orb.orbRect().center();
    return center + QPointF(radius * std::sin(angle), -radius * std::cos(angle));
}

TEST(OrbTest, MeasuresFollowTheSize)
{
    EXPECT_DOUBLE_EQ(OrbPainter::ringDiameter(196), 160);
    EXPECT_DOUBLE_EQ(OrbPainter::lineWidth(196), 12);
    EXPECT_NEAR(OrbPainter::ringDiameter(100), 81.63, 0.01);
    EXPECT_NEAR(OrbPainter::lineWidth(100), 6.12, 0.01);
    EXPECT_GE(OrbPainter::overflow(100), 30); // the glow spills 0.3 S beyond the frame
    EXPECT_GE(OrbPainter::overflow(300), 90);
}

TEST(OrbTest, ProgressArcNeverUnderTwoPercentNorPastTheFullCircle)
{
    const std::pair<double, double> rows[] = {{0, 0.02},   {-1, 0.02},   {0.02, 0.02}, {0.021, 0.021},
                                              {0.5, 0.5},  {1, 1},       {1.4, 1},     {std::nan(""), 0.02}};
    for (const auto& [progress, extent] : rows) {
        SCOPED_TRACE(progress);
        EXPECT_DOUBLE_EQ(OrbPainter::progressExtent(progress), extent);
    }
}

TEST(OrbTest, SegmentsFollowEachOtherThreePointsApart)
{
    const double gap = 3 / (std::numbers::pi * 160);
    struct Row {
        const char* name;
        std::vector<double> fractions;
        double reveal;
        std::vector<Arc> expected;
    };
    const Row rows[] = {
        {"two segments", {0.5, 0.3}, 1, {{0, 0.5 - gap}, {0.5, 0.8 - gap}}},
        {"half revealed", {0.5, 0.3}, 0.5, {{0, (0.5 - gap) / 2}, {0.25, (0.8 - gap) / 2}}},
        {"too small to show", {0.004, 0.3}, 1, {{0, 0}, {0.004, 0.304 - gap}}},
        {"not scaled to a whole", {0.8, 0.8}, 1, {{0, 0.8 - gap}, {0.8, 1.6 - gap}}},
        {"none", {}, 1, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<Segment> segments;
        for (double fraction : row.fractions)
            segments.push_back({QString::number(fraction), fraction, Qt::red});
        const std::vector<Arc> arcs = OrbPainter::segmentArcs(segments, 160, row.reveal);
        ASSERT_EQ(arcs.size(), row.expected.size());
        for (size_t i = 0; i < arcs.size(); ++i) {
            EXPECT_NEAR(arcs[i].from, row.expected[i].from, 1e-9);
            EXPECT_NEAR(arcs[i].to, row.expected[i].to, 1e-9);
        }
    }
    const std::vector<Arc> arcs = OrbPainter::segmentArcs({{"a", 0.5, Qt::red}, {"b", 0.3, Qt::blue}}, 160, 1);
    EXPECT_NEAR(arcs[0].to, 0.494, 0.001);
    EXPECT_NEAR(arcs[1].to, 0.794, 0.001);
}

TEST(OrbTest, WithMotionOffTheRingIsCompleteFromTheStart)
{
    MotionSwitch motion(false);
    Orb orb(0.6, false, std::nullopt, Orb::Glow::cool, 196);
    EXPECT_EQ(orb.reveal(), 1);
    orb.show();
    EXPECT_EQ(orb.reveal(), 1);
}

TEST(OrbTest, TheRingSweepsOnceWhenFirstShown)
{
    MotionSwitch motion(true);
    AnimationDriver driver;
    Orb orb(0.6, false, std::nullopt, Orb::Glow::cool, 196);
    EXPECT_EQ(orb.reveal(), 0);
    driver.advance(500);
    EXPECT_EQ(orb.reveal(), 0) << "nothing sweeps before the orb is shown";
    orb.show();
    driver.advance(100);
    EXPECT_EQ(orb.reveal(), 0) << "the sweep waits 0.12 s";

    // Half-way through the 1.1 s curve, which rushes out then glides in.
    driver.advance(20 + 550);
    EXPECT_NEAR(orb.reveal(), Motion::ring().progressAt(0.55), 1e-9);
    EXPECT_GT(orb.reveal(), 0.9);
    EXPECT_LT(orb.reveal(), 1);
    driver.advance(200);
    const double late = orb.reveal();
    EXPECT_LT(late, 1);
    // The arc drawn so far reaches 0.6 x reveal of the circle from 12 o'clock.
    const QImage image = WidgetPictures::render(orb, Qt::white, orb.size(), 2);
    EXPECT_GT(PixelProbe::colorAt(image, onRing(orb, 0.6 * late - 0.03)).saturation(), 40);
    EXPECT_LT(PixelProbe::colorAt(image, onRing(orb, 0.6 + 0.03)).saturation(), trackSaturation);

    driver.advance(350);
    EXPECT_EQ(orb.reveal(), 1);
    orb.hide();
    orb.setProgress(0.2);
    orb.show();
    EXPECT_EQ(orb.reveal(), 1); // no replay
}

TEST(OrbTest, ReduceMotionCompletesTheRingWhenShown)
{
    MotionSwitch motion(true, true);
    Orb orb(0.6, true, std::nullopt, Orb::Glow::warm, 196);
    EXPECT_EQ(orb.reveal(), 0);
    orb.show();
    EXPECT_EQ(orb.reveal(), 1);
}

TEST(OrbTest, TheFrameTheGlowAndTheCentre)
{
    MotionSwitch motion(false);
    auto* figure = new QLabel("42 %");
    Orb orb(0.25, false, std::nullopt, Orb::Glow::cool, 100, figure);
    const int overflow = OrbPainter::overflow(100);
    EXPECT_EQ(orb.size(), QSize(100 + 2 * overflow, 100 + 2 * overflow));
    EXPECT_EQ(orb.orbRect(), QRectF(overflow, overflow, 100, 100));
    EXPECT_EQ(QRectF(figure->geometry()).center().toPoint(), orb.orbRect().center().toPoint());

    const QImage image = WidgetPictures::render(orb, Qt::white, orb.size(), 2);
    const QPointF center = orb.orbRect().center();
    // The glow is 160 pt across: tinted just outside the disc, gone past 80 pt.
    const QColor glow = PixelProbe::colorAt(image, center - QPointF(58, 0));
    EXPECT_GT(glow.blue() - glow.red(), 5);
    EXPECT_EQ(PixelProbe::colorAt(image, center - QPointF(82, 0)), QColor(Qt::white));
}

TEST(OrbTest, TheArcStartsAtTwelveAndGrowsClockwise)
{
    MotionSwitch motion(false);
    Orb orb(0.25, false, std::nullopt, Orb::Glow::cool, 196);
    const QImage image = WidgetPictures::render(orb, Qt::white, orb.size(), 2);
    WidgetPictures::save(image, "orb-progress-25");
    auto saturation = [&](double share) { return PixelProbe::colorAt(image, onRing(orb, share)).saturation(); };
    EXPECT_GT(saturation(0.125), 40); // filled: the ring's gradient
    EXPECT_LT(saturation(0.75), 15);  // empty: the faint track over the pearly disc
    EXPECT_LT(saturation(0.875), 15); // counter-clockwise from 12 stays empty
}

// What a move of the arc repaints: the stretch between its two ends with the stroke and caps, not
// the ring; and how far along the ring that stretch runs.
TEST(OrbTest, TheArcsTravelCoversItsStretchAlone)
{
    OrbPainter orb;
    const QRectF frame(0, 0, 196, 196);
    const double radius = OrbPainter::ringDiameter(196) / 2;
    const double reach = OrbPainter::lineWidth(196) / 2;
    auto at = [&](double share) {
        const double angle = share * 2 * std::numbers::pi;
        return frame.center() + QPointF(radius * std::sin(angle), -radius * std::cos(angle));
    };
    struct Row {
        const char* what;
        double from, to;
    };
    for (const Row& row : {Row{"a small rise", 0.40, 0.43}, Row{"a fall", 0.43, 0.40}, Row{"past a quarter", 0.2, 0.3},
                           Row{"from nothing", 0, 0.05}}) {
        SCOPED_TRACE(row.what);
        const QRectF sweep = orb.progressSweep(frame, row.from, row.to);
        for (double share : {OrbPainter::progressExtent(row.from), OrbPainter::progressExtent(row.to),
                             (OrbPainter::progressExtent(row.from) + OrbPainter::progressExtent(row.to)) / 2}) {
            const QPointF end = at(share);
            EXPECT_TRUE(sweep.contains(QRectF(end - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach)))) << share;
        }
        EXPECT_LT(sweep.width() * sweep.height(), frame.width() * frame.height() / 4);
        EXPECT_NEAR(orb.progressTravel(frame, row.from, row.to),
                    std::abs(OrbPainter::progressExtent(row.to) - OrbPainter::progressExtent(row.from)) * 2
                        * std::numbers::pi * radius,
                    1e-9);
    }
    orb.reveal = 0.5;
    EXPECT_NEAR(orb.progressTravel(frame, 0.2, 0.4), 0.1 * 2 * std::numbers::pi * radius, 1e-9) << "half revealed";
}

TEST(OrbTest, SegmentsShowTheirColoursAndTheGapsBetween)
{
    MotionSwitch motion(false);
    const QColor blue = Theme::gradientStart, peach = Theme::peach;
    Orb orb(0, false, std::vector<Segment>{{"apps", 0.5, blue}, {"files", 0.3, peach}}, Orb::Glow::lilac, 196);
    const QImage image = WidgetPictures::render(orb, Qt::white, orb.size(), 2);
    WidgetPictures::save(image, "orb-segments");
    auto at = [&](double share) { return PixelProbe::colorAt(image, onRing(orb, share)); };
    EXPECT_LE(WidgetPictures::distance(at(0.25), blue), 12);
    EXPECT_LE(WidgetPictures::distance(at(0.65), peach), 12);
    EXPECT_LT(at(0.9).saturation(), 25); // past the segments: the track
    EXPECT_LT(at(0.4985).saturation(), at(0.25).saturation() / 2); // the 3 pt gap before the second

    Orb empty(0.7, false, std::vector<Segment>{}, Orb::Glow::cool, 196);
    const QImage track = WidgetPictures::render(empty, Qt::white, empty.size(), 2);
    EXPECT_LT(PixelProbe::colorAt(track, onRing(empty, 0.01)).saturation(), 25); // no progress arc either
}

TEST(OrbTest, ReviewSheet)
{
    MotionSwitch motion(false);
    QWidget sheet;
    auto* grid = new QGridLayout(&sheet);
    grid->setSpacing(0);
    struct State {
        double progress;
        bool warm;
        std::optional<std::vector<Segment>> segments;
        Orb::Glow glow;
        double size;
        QString figure;
    };
    const State states[] = {
        {0, false, std::nullopt, Orb::Glow::cool, 150, "0\u00a0%"},
        {0.42, false, std::nullopt, Orb::Glow::cool, 150, "42\u00a0%"},
        {0.8, true, std::nullopt, Orb::Glow::warm, 150, "80\u00a0%"},
        {1.4, false, std::nullopt, Orb::Glow::lilac, 150, "140\u00a0%"},
        {0, false, std::vector<Segment>{{"a", 0.4, Theme::gradientStart}, {"b", 0.25, Theme::gradientEnd},
                                        {"c", 0.2, Theme::pink}, {"d", 0.002, Theme::peach}},
         Orb::Glow::lilac, 150, "0\u00a0%"},
        {0.5, false, std::vector<Segment>{}, Orb::Glow::cool, 100, "50\u00a0%"},
    };
    std::vector<Orb*> orbs;
    int column = 0;
    for (const State& state : states) {
        auto* figure = new QLabel(state.figure);
        figure->setFont(Theme::numberFont(22, QFont::Bold));
        orbs.push_back(new Orb(state.progress, state.warm, state.segments, state.glow, state.size, figure));
        grid->addWidget(orbs.back(), 0, column++, Qt::AlignCenter);
    }
    sheet.adjustSize();
    const QImage image = WidgetPictures::render(sheet, Theme::background, sheet.size(), 2);
    EXPECT_TRUE(WidgetPictures::save(image, "orb-states"));

    // The colour on the ring of orb `i`, `share` of the circle clockwise from 12 o'clock.
    auto ring = [&](int i, double share) { return PixelProbe::colorAt(image, orbs[i]->pos() + onRing(*orbs[i], share)); };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const State& state = states[i];
        const int frame = int(state.size) + 2 * OrbPainter::overflow(state.size);
        EXPECT_EQ(orbs[i]->size(), QSize(frame, frame));
        auto* figure = qobject_cast<QLabel*>(orbs[i]->center());
        ASSERT_NE(figure, nullptr);
        EXPECT_EQ(figure->text(), state.figure);
        EXPECT_EQ(QRectF(figure->geometry()).center().toPoint(), orbs[i]->orbRect().center().toPoint());
        EXPECT_EQ(orbs[i]->reveal(), 1) << "complete from the start with motion off";
    }
    // An empty gauge still shows a dot of arc at 12 o'clock, and only there.
    EXPECT_GT(ring(0, 0.005).saturation(), 40);
    EXPECT_LT(ring(0, 0.25).saturation(), trackSaturation);
    // 42 %: filled up to the figure, the track after it.
    EXPECT_GT(ring(1, 0.38).saturation(), 40);
    EXPECT_LT(ring(1, 0.47).saturation(), trackSaturation);
    // Warm at 80 %: the arc runs in the warm colours, redder than the cool one.
    EXPECT_GT(ring(2, 0.4).red() - ring(2, 0.4).blue(), ring(1, 0.2).red() - ring(1, 0.2).blue());
    EXPECT_LT(ring(2, 0.85).saturation(), trackSaturation);
    // Past the whole circle: the full ring and nothing more.
    EXPECT_GT(ring(3, 0.9).saturation(), 40);
    // Segments in their own colours, one after the other; the one too small to show is left out.
    EXPECT_LE(WidgetPictures::distance(ring(4, 0.2), Theme::gradientStart), 16);
    EXPECT_LE(WidgetPictures::distance(ring(4, 0.75), Theme::pink), 16);
    EXPECT_LT(ring(4, 0.9).saturation(), trackSaturation);
    // An empty list of segments draws the track alone, even with a progress.
    EXPECT_LT(ring(5, 0.25).saturation(), trackSaturation);
}

} // namespace
