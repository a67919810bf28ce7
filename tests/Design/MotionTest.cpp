/*
 * Pins down the timing rules behind the animations: when motion is on, how springs and other
 * curves run from 0 to 1, and how two value holders travel along such curves. One holder follows
 * its curve continuously; the other announces changes only at precomputed step times, though
 * reading it gives the value for the present moment. Curves take seconds, while the hand-driven
 * clock and the step times count in milliseconds. In the tests of moving values the driver is
 * created before the value, so it is in place when the animation starts and outlives it.
 */
#include "Design/AnimatedValue.h"
#include "Design/Motion.h"
#include "Design/SpringEasing.h"
#include "Design/SteppedValue.h"
#include "AnimationDriver.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

TEST(MotionTest, PresentationModeOnlyWithSnapshotWithoutMotion)
{
    struct Row {
        QStringList arguments;
        bool enabled;
    };
    // Motion goes off only when --snapshot is present and --motion is not; the order of the two
    // makes no difference.
    const Row rows[] = {
        {{"sorvel"}, true},
        {{"sorvel", "--snapshot"}, false},
        {{"sorvel", "--snapshot", "--motion"}, true},
        {{"sorvel", "--motion"}, true},
        {{"sorvel", "--motion", "--snapshot"}, true},
        {{"sorvel", "--snapshots"}, true},         // whole arguments only
        {{"sorvel", "--snapshot", "--motions"}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.arguments.join(' ').toStdString());
        EXPECT_EQ(Motion::isEnabled(row.arguments), row.enabled);
    }
}

TEST(MotionTest, AppearDelayGrowsByOrderUpToTheEighth)
{
    // The delay is 0.05 s plus 0.055 s per place, with the order held between 0 and 8. Thus 3
    // gives 0.215, 20 gives the same 0.49 as 8, and -3 counts as 0.
    const std::pair<int, double> rows[] = {{0, 0.05}, {1, 0.105}, {2, 0.16}, {3, 0.215},
                                           {8, 0.49}, {20, 0.49}, {-3, 0.05}};
    for (const auto& [order, delay] : rows) {
        SCOPED_TRACE(order);
        EXPECT_NEAR(Motion::appearDelay(order), delay, 1e-9);
    }
}

TEST(SpringEasingTest, StartsAtRestAndSettlesOnTheTarget)
{
    // Pairs of response and damping. Damping below 1 oscillates, 1 is critical and 1.6 is
    // overdamped, so all three kinds of spring motion are covered.
    const std::pair<double, double> springs[] = {{0.42, 0.88}, {0.36, 0.82}, {0.32, 0.8}, {0.5, 1.0}, {0.5, 1.6},
                                                 {0.3, 0.3}};
    for (const auto& [response, damping] : springs) {
        SCOPED_TRACE(testing::Message() << response << " / " << damping);
        const SpringEasing spring(response, damping);
        EXPECT_EQ(spring.valueAt(0), 0);
        EXPECT_NEAR(spring.valueAt(1e-4), 0, 1e-3); // leaves with no jump
        const double end = spring.settlingTime();
        EXPECT_GT(end, 0);
        EXPECT_LT(end, 5 * response);
        // Samples two seconds past the settling time, because an oscillating spring can cross the
        // target early and swing away again. Settled means that it stays within the tolerance.
        for (double t = end; t < end + 2; t += 0.01)
            EXPECT_NEAR(spring.valueAt(t), 1, SpringEasing::settleTolerance);
    }
}

TEST(SpringEasingTest, OnlyAnUnderdampedSpringOvershoots)
{
    // Samples every millisecond over three seconds; a result above 1 means the spring went past
    // its target.
    auto peak = [](const SpringEasing& spring) {
        double highest = 0;
        for (double t = 0; t < 3; t += 0.001)
            highest = std::max(highest, spring.valueAt(t));
        return highest;
    };
    EXPECT_GT(peak(SpringEasing(0.42, 0.5)), 1.1);
    EXPECT_GT(peak(Motion::page().springEasing().value()), 1.0);
    EXPECT_LE(peak(SpringEasing(0.42, 1.0)), 1.0);
    EXPECT_LE(peak(SpringEasing(0.42, 2.0)), 1.0);
    // A damping of zero or less would never settle; it is held to a small positive value.
    EXPECT_LT(SpringEasing(0.42, 0).settlingTime(), 60);
}

TEST(AnimationTest, EveryCurveRunsFromZeroToExactlyOne)
{
    const Animation animations[] = {Motion::page(), Motion::selection(), Motion::ring(), Motion::appear(),
                                    Motion::popIn(), Animation::easeInOut(1.4), Animation::linear(2.4)};
    for (const Animation& animation : animations) {
        EXPECT_EQ(animation.progressAt(0), 0);
        // An exact comparison on purpose: a spring is only within its tolerance when it settles,
        // yet progress at the full duration has to be 1, or a finished animation would stop just
        // short of its target.
        EXPECT_EQ(animation.progressAt(animation.duration()), 1);
        EXPECT_EQ(animation.progressAt(animation.duration() + 1), 1);
    }
    EXPECT_DOUBLE_EQ(Motion::ring().duration(), 1.1);
    // The ring's curve rushes out and glides in: most of the way is done at mid-time.
    EXPECT_GT(Motion::ring().progressAt(0.55), 0.9);
    // The argument is elapsed seconds, not a share of the duration: 0.5 s of 2 s is a quarter.
    EXPECT_NEAR(Animation::linear(2).progressAt(0.5), 0.25, 1e-9);
}

TEST(AnimatedValueTest, SetJumpsAndAnimateFollowsItsCurveAfterTheDelay)
{
    AnimationDriver driver;
    AnimatedValue value(2);
    std::vector<double> seen;
    QObject::connect(&value, &AnimatedValue::valueChanged, [&](double v) { seen.push_back(v); });
    value.setValue(5);
    EXPECT_EQ(value.value(), 5);
    EXPECT_FALSE(value.isAnimating());

    const Animation curve = Animation::easeOut(0.5);
    // The 0.2 s delay comes on top of the 0.5 s curve, so the value arrives 700 ms from here.
    value.animateTo(10, curve, 0.2);
    EXPECT_TRUE(value.isAnimating());
    EXPECT_EQ(value.value(), 5);
    driver.advance(150);
    EXPECT_EQ(value.value(), 5) << "still waiting out the delay";
    driver.advance(150); // 0.1 s into the curve
    EXPECT_NEAR(value.value(), 5 + 5 * curve.progressAt(0.1), 1e-9);
    // A straight line would have covered 0.1 / 0.5 = 0.2 of the way by now, which is 6.
    EXPECT_GT(value.value(), 5 + 5 * 0.2) << "an ease-out runs ahead of a straight line";
    // Brings the total to 699 ms, one short of the end, so the next millisecond has to finish it.
    driver.advance(399);
    EXPECT_TRUE(value.isAnimating());
    EXPECT_LT(value.value(), 10);
    driver.advance(1);
    EXPECT_FALSE(value.isAnimating());
    EXPECT_EQ(value.value(), 10);
    EXPECT_EQ(seen.back(), 10);

    value.animateTo(0, Motion::page());
    driver.advance(100);
    // Called a tenth of a second into the move, it has to land on the target at once instead of
    // staying where the value stood.
    value.finish();
    EXPECT_EQ(value.value(), 0);
    EXPECT_FALSE(value.isAnimating());
}

TEST(AnimatedValueTest, ANewTargetLeavesFromWhereTheValueStands)
{
    AnimationDriver driver;
    AnimatedValue value(0);
    value.animateTo(100, Animation::linear(1));
    driver.advance(250);
    EXPECT_NEAR(value.value(), 25, 1e-9);
    // The turn back starts at 25 and gets a full second of its own, however short the distance.
    // Half-way through that second, 12.5 remains.
    value.animateTo(0, Animation::linear(1));
    driver.advance(500);
    EXPECT_NEAR(value.value(), 12.5, 1e-9);
}

TEST(AnimatedValueTest, ARepeatRunsUntilSet)
{
    AnimationDriver driver;
    AnimatedValue value;
    value.repeat(0, 360, Animation::linear(1));
    EXPECT_TRUE(value.isAnimating());
    driver.advance(2250); // two turns and a quarter
    // Loops count from zero: after 2250 ms two are complete and the third is a quarter done, so
    // the value is 360 / 4 = 90.
    EXPECT_EQ(value.currentLoop(), 2);
    EXPECT_NEAR(value.value(), 90, 1e-9);
    EXPECT_TRUE(value.isAnimating());
    value.setValue(7);
    EXPECT_FALSE(value.isAnimating());
    // Time moves on after the set to show that the stopped repeat does not overwrite the 7.
    driver.advance(500);
    EXPECT_EQ(value.value(), 7);
}

// The steps fall where the value has moved by the step, closer together where the curve is steep,
// and the last one at the very end, whatever the step.
TEST(SteppedValueTest, StepsWhereTheValueHasMovedFarEnough)
{
    const Animation curve = Animation::easeOut(1);
    const std::vector<int> times = SteppedValue::stepTimes(0, 10, curve, 1);
    ASSERT_FALSE(times.empty());
    EXPECT_EQ(times.back(), 1000);
    // A move of 10 in steps of 1 makes about ten stops. The count may be off by one either way, as
    // times are whole milliseconds and the last is fixed at the end.
    EXPECT_LE(times.size(), 11u);
    EXPECT_GE(times.size(), 9u);
    double shown = 0;
    // The last time is left out: it is pinned to the end of the curve, where the remaining move
    // may be smaller than a step.
    for (size_t i = 0; i + 1 < times.size(); ++i) {
        const double value = 10 * curve.progressAt(times[i] / 1000.0);
        EXPECT_GE(std::abs(value - shown), 1) << "at " << times[i] << " ms";
        shown = value;
    }
    // Compares the first interval with the last one between ordinary steps, again leaving out the
    // pinned end.
    EXPECT_LT(times[1] - times[0], times[times.size() - 2] - times[times.size() - 3]) << "eased out";
    EXPECT_EQ(SteppedValue::stepTimes(0, 0.5, curve, 1), std::vector<int>{1000}) << "a move under one step ends in one";
}

TEST(SteppedValueTest, AnnouncesOnlyItsStepsYetAlwaysThePresentValue)
{
    AnimationDriver driver;
    SteppedValue value(0);
    std::vector<double> seen;
    QObject::connect(&value, &SteppedValue::valueChanged, [&](double v) { seen.push_back(v); });
    const Animation line = Animation::linear(1);
    value.animateTo(100, line, 10);
    EXPECT_TRUE(value.isAnimating());
    driver.run(1000);
    EXPECT_FALSE(value.isAnimating());
    EXPECT_EQ(value.value(), 100);
    // The expected count comes from the same step function, so this compares the announcements
    // with the plan and not with a fixed number.
    EXPECT_EQ(seen.size(), SteppedValue::stepTimes(0, 100, line, 10).size()) << "one announcement per step, not per frame";

    // A late wake-up does not lag: the value is the one of the present time.
    seen.clear();
    value.animateTo(0, line, 10);
    // One jump over several step times. The line has fallen by 45.5 of 100, so the value reads
    // 54.5 and not the level of the last step passed, and the jump brings a single announcement.
    driver.advance(455);
    EXPECT_NEAR(value.value(), 54.5, 1e-9);
    EXPECT_EQ(seen.size(), 1u);
    // A new target leaves from there; a set stops the travel.
    value.animateTo(100, line, 10);
    driver.advance(500);
    // The distance left is 100 - 54.5 = 45.5, and half of the new second covers half of it, giving
    // 77.25.
    EXPECT_NEAR(value.value(), 54.5 + 45.5 * 0.5, 1e-9);
    value.setValue(3);
    // Longer than the 500 ms the stopped travel had left, so any step still pending would have
    // come due and changed the 3.
    driver.advance(1000);
    EXPECT_EQ(value.value(), 3);
    EXPECT_FALSE(value.isAnimating());
}

} // namespace

