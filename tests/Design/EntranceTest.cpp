#include "Design/Entrance.h"
#include "MotionSwitch.h"
#include "WaitUntil.h"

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

    section.show();
    ASSERT_TRUE(waitUntil([&] { return Entrance::of(&section) == nullptr; }));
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
