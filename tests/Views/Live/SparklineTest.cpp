#include "Views/Live/Sparkline.h"

#include <gtest/gtest.h>

namespace {

std::vector<QPointF> points(const QPainterPath& path)
{
    std::vector<QPointF> out;
    for (int i = 0; i < path.elementCount(); ++i)
        out.push_back(path.elementAt(i));
    return out;
}

} // namespace

TEST(Sparkline, FewerThanTwoPointsOrNoRangeDrawNothing)
{
    const QRectF rect(0, 0, 390, 56);
    EXPECT_TRUE(Sparkline::path({}, 100, true, 40, rect).isEmpty());
    EXPECT_TRUE(Sparkline::path({50}, 100, true, 40, rect).isEmpty());
    EXPECT_TRUE(Sparkline::path({50, 60}, 0, true, 40, rect).isEmpty());
}

TEST(Sparkline, PointsGrowInFromTheRightAndClamp)
{
    const QRectF rect(10, 0, 390, 56);
    // Two points: one step of 390 / 39 at the right edge; 0 sits 2 pt above the bottom, 100 at 4 pt below the top.
    const std::vector<QPointF> two = points(Sparkline::path({0, 100}, 100, false, 40, rect));
    ASSERT_EQ(two.size(), 2u);
    EXPECT_DOUBLE_EQ(two[0].x(), 390.0);
    EXPECT_DOUBLE_EQ(two[0].y(), 54.0);
    EXPECT_DOUBLE_EQ(two[1].x(), 400.0);
    EXPECT_DOUBLE_EQ(two[1].y(), 4.0);
    // Out of range values clamp; a closed path runs down to the bottom corners.
    const std::vector<QPointF> closed = points(Sparkline::path({-5, 250}, 100, true, 40, rect));
    ASSERT_GE(closed.size(), 4u);
    EXPECT_DOUBLE_EQ(closed[0].y(), 54.0);
    EXPECT_DOUBLE_EQ(closed[1].y(), 4.0);
    EXPECT_EQ(closed[2], QPointF(400, 56));
    EXPECT_EQ(closed[3], QPointF(390, 56));
    // Forty points fill the width.
    const std::vector<QPointF> full = points(Sparkline::path(std::vector<double>(40, 50), 100, false, 40, rect));
    EXPECT_DOUBLE_EQ(full.front().x(), 10.0);
    EXPECT_DOUBLE_EQ(full.back().x(), 400.0);
    // More points than the capacity still end on the right edge, the step shrinking.
    const std::vector<QPointF> more = points(Sparkline::path(std::vector<double>(79, 50), 100, false, 40, rect));
    EXPECT_DOUBLE_EQ(more.front().x(), 10.0);
    EXPECT_DOUBLE_EQ(more[1].x() - more[0].x(), 5.0);
}
