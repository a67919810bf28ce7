/*
 * Exercises the spinning loader ring and the shimmering skeleton block, both as live widgets and
 * through their painters. Timing tests set the motion settings, show the widget, push the clock
 * forward by hand and read back the angle or band centre, so no real waiting is involved. The
 * motion and clock helpers are declared before the widget, so they are in place when it starts and
 * are destroyed after it. Drawing tests render to an image at two pixels per point and compare
 * colours at chosen points.
 */
#include "AnimationDriver.h"
#include "Design/NacreLoader.h"
#include "Design/Skeleton.h"
#include "MotionSwitch.h"
#include "Design/Theme.h"
#include "PixelProbe.h"
#include "WidgetPictures.h"

#include <gtest/gtest.h>

namespace {

TEST(NacreLoaderTest, SpinsOnceShownWhateverTheMotionSwitch)
{
    MotionSwitch motion(false);
    NacreLoader loader(40, 4);
    EXPECT_EQ(loader.size(), QSize(40, 40));
    EXPECT_TRUE(loader.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(loader.accessibleName(), "Chargement");
    EXPECT_FALSE(loader.isSpinning()); // laid out but in no window yet

    loader.show();
    EXPECT_TRUE(loader.isSpinning());
    EXPECT_DOUBLE_EQ(loader.turnSeconds(), 1.1);
    // Two size changes while it spins: the turn time has to survive both.
    loader.resize(41, 41);
    loader.setSize(60);
    EXPECT_EQ(loader.size(), QSize(60, 60));
    EXPECT_DOUBLE_EQ(loader.turnSeconds(), 1.1); // no second start
}

TEST(NacreLoaderTest, TurnsSteadilyOneTurnPerTurnTime)
{
    struct Row {
        bool reduceMotion;
        int quarterMs;
    };
    // A quarter is the turn time divided by four: 1.1 s gives 275 ms, and the 2.4 s turn under
    // reduce motion gives 600 ms.
    for (const Row& row : {Row{false, 275}, Row{true, 600}}) {
        SCOPED_TRACE(row.reduceMotion);
        MotionSwitch motion(true, row.reduceMotion);
        AnimationDriver driver;
        NacreLoader loader(40, 4);
        loader.show();
        EXPECT_EQ(loader.painter().angle(), 0);
        driver.advance(row.quarterMs);
        EXPECT_NEAR(loader.painter().angle(), 90, 1e-9);
        driver.advance(row.quarterMs);
        EXPECT_NEAR(loader.painter().angle(), 180, 1e-9);
        // 180 degrees plus three quarters is 450, which has to read as 90.
        driver.advance(3 * row.quarterMs); // past a whole turn, it goes round again
        EXPECT_NEAR(loader.painter().angle(), 90, 1e-9);
        EXPECT_TRUE(loader.isSpinning());
    }
}

TEST(NacreLoaderTest, ReduceMotionSlowsTheTurnChosenAtTheStart)
{
    MotionSwitch motion(true, true);
    NacreLoader loader(40, 4);
    loader.show();
    EXPECT_DOUBLE_EQ(loader.turnSeconds(), 2.4);
    // The setting flips while the ring is already turning. The resize then gives the loader an
    // occasion to pick up the new value, and it must keep 2.4 s.
    motion.desktop.setReduceMotion(false);
    loader.resize(50, 50);
    EXPECT_DOUBLE_EQ(loader.turnSeconds(), 2.4);
}

TEST(NacreLoaderTest, TheStrokeStaysInsideItsSquare)
{
    NacreLoaderPainter painter(6);
    // Half of the 6 point stroke lies outside the circle's line, so each side moves in by 3 and 40
    // becomes 34. In the 60 x 40 case the 40 point square is centred first, at x = 10, hence a
    // left edge of 13.
    EXPECT_EQ(painter.circle(QRectF(0, 0, 40, 40)), QRectF(3, 3, 34, 34));
    EXPECT_EQ(painter.circle(QRectF(0, 0, 60, 40)), QRectF(13, 3, 34, 34));
}

TEST(NacreLoaderTest, DrawsTheTrackAndTheArc)
{
    // A side of 80 with a stroke of 8 puts the middle of the stroke 36 from the centre, so x = 76
    // is 3 o'clock and y = 76 is 6 o'clock.
    NacreLoader loader(80, 8);
    const QImage image = WidgetPictures::render(loader, Theme::background, loader.size(), 2);
    WidgetPictures::save(image, "loader");
    const QColor backdrop(0xF2, 0xF2, 0xF5);
    // The open part of the ring, just before 3 o'clock going clockwise, shows only the faint track.
    const QColor gap = PixelProbe::colorAt(image, {76, 38});
    EXPECT_LT(std::abs(gap.red() - backdrop.red()), 20);
    // The backdrop's own blue exceeds its red by 3, so a limit of 12 leaves room for the track's
    // tint but not for the arc's.
    EXPECT_LT(gap.blue() - gap.red(), 12);
    // At 6 o'clock the pastel arc covers the track.
    const QColor arc = PixelProbe::colorAt(image, {40, 76});
    EXPECT_GT(arc.blue() - arc.green(), 10);
    // The middle stays empty.
    EXPECT_EQ(PixelProbe::colorAt(image, {40, 40}), backdrop);
}

TEST(SkeletonTest, TheBandIsSixTenthsWideAndNeverUnderEighty)
{
    // 133 sits just below the switch: six tenths of it is 79.8, so the floor of 80 still applies.
    const std::pair<double, double> rows[] = {{100, 80}, {133, 80}, {300, 180}, {0, 80}};
    for (const auto& [block, band] : rows)
        EXPECT_DOUBLE_EQ(SkeletonPainter::shineWidth(block), band);
}

TEST(SkeletonTest, ShinesWhateverTheMotionSwitchButNotUnderReduceMotion)
{
    {
        MotionSwitch motion(false);
        Skeleton skeleton(8);
        // Being shown is not enough while the width is zero; the later resize has to start the
        // shine.
        skeleton.resize(0, 20);
        skeleton.show();
        EXPECT_FALSE(skeleton.isShining()); // no width yet
        skeleton.resize(300, 20);
        EXPECT_TRUE(skeleton.isShining());
    }
    {
        MotionSwitch motion(true, true);
        Skeleton skeleton(8);
        skeleton.resize(300, 20);
        skeleton.show();
        EXPECT_FALSE(skeleton.isShining());
        // The band of a 300 point block is 180 wide, so a centre of -90 leaves it wholly off the
        // left edge.
        EXPECT_DOUBLE_EQ(skeleton.painter().shineCenter(), -90);
        const QImage image = WidgetPictures::render(skeleton, Qt::white, skeleton.size(), 2);
        WidgetPictures::save(image, "skeleton-reduce-motion");
        // A flat tinted block: the same grey at both ends.
        EXPECT_EQ(PixelProbe::colorAt(image, {20, 10}), PixelProbe::colorAt(image, {280, 10}));
        EXPECT_LT(PixelProbe::colorAt(image, {150, 10}).red(), 255);
    }
}

TEST(SkeletonTest, TheBandCrossesTheBlockEveryOnePointFourSeconds)
{
    MotionSwitch motion(false);
    AnimationDriver driver;
    Skeleton skeleton(8);
    skeleton.resize(300, 20);
    skeleton.show();
    // Half the band is 90, so the centre goes from -90 through 150 at 700 ms. At 1399 ms it is
    // past the right edge, and the last millisecond of the 1.4 s wraps it round to the start.
    const double half = SkeletonPainter::shineWidth(300) / 2;
    EXPECT_DOUBLE_EQ(skeleton.painter().shineCenter(), -half) << "from just off the leading edge";
    driver.advance(700);
    EXPECT_NEAR(skeleton.painter().shineCenter(), 150, 1e-6) << "mid-block at mid-time";
    driver.advance(699);
    EXPECT_GT(skeleton.painter().shineCenter(), 300);
    driver.advance(1);
    EXPECT_NEAR(skeleton.painter().shineCenter(), -half, 1e-6) << "and again from the start";

    // A new width restarts the sweep from the left.
    driver.advance(700);
    // The band stands mid-block at this moment, so finding it at the resting centre shows that the
    // sweep began anew.
    skeleton.resize(200, 20);
    EXPECT_DOUBLE_EQ(skeleton.painter().shineCenter(), SkeletonPainter::restingCenter(200));
    EXPECT_TRUE(skeleton.isShining());
}

TEST(SkeletonTest, TheBandLightensTheBlockWhereItPasses)
{
    SkeletonPainter painter(8);
    painter.setShineCenter(150);
    QImage image(QSize(600, 48), QImage::Format_ARGB32_Premultiplied);
    // With a ratio of 2 the 600 x 48 pixels measure 300 x 24 points. It is set before the painter
    // opens, so the painter works in points.
    image.setDevicePixelRatio(2);
    image.fill(Qt::white);
    QPainter p(&image);
    painter.paint(p, QRectF(0, 0, 300, 24));
    p.end();
    WidgetPictures::save(image, "skeleton-shine");
    // The band is 180 wide around 150 and covers 60 to 240, so x = 150 lies under it and x = 20
    // outside.
    EXPECT_GT(PixelProbe::colorAt(image, {150, 12}).red(), PixelProbe::colorAt(image, {20, 12}).red());
}

} // namespace
