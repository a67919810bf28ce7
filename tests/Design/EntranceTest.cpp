/*
 * Checks how a widget enters: with motion on, an effect holds it transparent, and shifted or
 * shrunk, until it is shown, then animates it to its resting state and lets go. Each test sets a
 * MotionSwitch first, because that decides whether appear and popIn attach an effect at all.
 * Entrance::of then reaches the running effect, and AnimationDriver moves time forward in
 * milliseconds.
 */
#include "AnimationDriver.h"
#include "Design/Entrance.h"
#include "Design/Motion.h"
#include "MotionSwitch.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(EntranceTest, WithMotionOffAWidgetIsThereAtOnce)
{
    MotionSwitch motion(false);
    QWidget section;
    QWidget dialog;
    Entrance::appear(&section, 5);
    Entrance::popIn(&dialog);
    EXPECT_EQ(Entrance::of(&section), nullptr);
    EXPECT_EQ(Entrance::of(&dialog), nullptr);
    EXPECT_EQ(section.graphicsEffect(), nullptr);
}

TEST(EntranceTest, HiddenUntilShownThenEntersOnceAndLetsGo)
{
    MotionSwitch motion(true);
    QWidget section;
    section.resize(100, 40);
    Entrance::appear(&section, 0);
    Entrance* entrance = Entrance::of(&section);
    ASSERT_NE(entrance, nullptr);
    EXPECT_EQ(entrance->opacity(), 0);
    EXPECT_EQ(entrance->offsetY(), Entrance::rise);
    EXPECT_EQ(entrance->scale(), 1);

    AnimationDriver driver;
    driver.advance(300);
    EXPECT_EQ(entrance->opacity(), 0) << "nothing moves before the widget is shown";
    section.show();
    driver.advance(40);
    EXPECT_EQ(entrance->opacity(), 0) << "order 0 waits 0.05 s";
    driver.advance(10 + 210); // half-way through the 0.42 s ease-out
    // progressAt takes seconds while the driver takes milliseconds. Since show(), 40 + 10 + 210 =
    // 260 ms have passed; less the 50 ms wait, that leaves 0.21 s of animation.
    const double progress = Motion::appear().progressAt(0.21);
    EXPECT_NEAR(entrance->opacity(), progress, 1e-9);
    EXPECT_NEAR(entrance->offsetY(), (1 - progress) * Entrance::rise, 1e-9);
    EXPECT_GT(entrance->opacity(), 0.5);
    // The last step lets the effect go as soon as it has returned, which the driver's settling may
    // already have done: a fully entered widget needs no effect.
    const QPointer<Entrance> entered(entrance);
    driver.advance(210);
    // The pointer turns null if the effect was destroyed during the advance, so the end values are
    // read only while it still exists.
    if (entered) {
        EXPECT_EQ(entered->opacity(), 1);
        EXPECT_EQ(entered->offsetY(), 0);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(Entrance::of(&section), nullptr);
    EXPECT_EQ(section.graphicsEffect(), nullptr);
}

TEST(EntranceTest, PopInGrowsFromSlightlySmaller)
{
    MotionSwitch motion(true);
    QWidget dialog;
    Entrance::popIn(&dialog);
    const Entrance* entrance = Entrance::of(&dialog);
    ASSERT_NE(entrance, nullptr);
    EXPECT_EQ(entrance->opacity(), 0);
    EXPECT_DOUBLE_EQ(entrance->scale(), Entrance::popScale);
    EXPECT_EQ(entrance->offsetY(), 0);
}

TEST(EntranceTest, ReduceMotionKeepsOnlyTheFade)
{
    // The second argument asks for Reduce Motion: both effects are still attached, but the shift
    // and the scale already stand at their resting values, 0 and 1.
    MotionSwitch motion(true, true);
    QWidget section;
    QWidget dialog;
    Entrance::appear(&section, 2);
    Entrance::popIn(&dialog);
    EXPECT_EQ(Entrance::of(&section)->offsetY(), 0);
    EXPECT_EQ(Entrance::of(&section)->opacity(), 0);
    EXPECT_EQ(Entrance::of(&dialog)->scale(), 1);
}

} // namespace
