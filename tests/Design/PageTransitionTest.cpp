#include "Design/PageHost.h"
#include "Design/PageTransition.h"
#include "MotionSwitch.h"
#include "WaitUntil.h"

#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

using Kind = PageTransition::Kind;

TEST(PageTransitionTest, MotionThenReduceMotionThenDirectionDecide)
{
    struct Row {
        PageDirection direction;
        bool reduceMotion;
        bool motion;
        PageTransition expected;
    };
    const Row rows[] = {
        {PageDirection::forward, false, true, {Kind::slide, {36, 0}}},
        {PageDirection::back, false, true, {Kind::slide, {-36, 0}}},
        {PageDirection::lateral, false, true, {Kind::slide, {0, 12}}},
        {PageDirection::forward, true, true, {Kind::fade, {}}},
        {PageDirection::lateral, true, true, {Kind::fade, {}}},
        {PageDirection::forward, false, false, {Kind::identity, {}}},
        {PageDirection::back, true, false, {Kind::identity, {}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << int(row.direction) << row.reduceMotion << row.motion);
        EXPECT_EQ(PageTransition::of(row.direction, row.reduceMotion, row.motion), row.expected);
    }
}

class PageHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.resize(300, 200);
        host.show();
    }

    PageHost host;
};

TEST_F(PageHostTest, WithMotionOffThePageIsSwappedAtOnce)
{
    MotionSwitch motion(false);
    QPointer<QWidget> first = new QLabel("un");
    host.setPage(first, PageDirection::forward);
    QPointer<QWidget> second = new QLabel("deux");
    host.setPage(second, PageDirection::forward);

    EXPECT_TRUE(first.isNull()); // a page lives only while it is shown
    EXPECT_EQ(host.page(), second);
    EXPECT_FALSE(host.isTransitioning());
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(second->geometry(), host.rect());
}

TEST_F(PageHostTest, WithMotionTheLivePageShowsOnceTheSnapshotsHaveMoved)
{
    MotionSwitch motion(true);
    host.setPage(new QLabel("un"), PageDirection::forward);
    ASSERT_TRUE(waitUntil([&] { return !host.isTransitioning(); }));

    QPointer<QWidget> second = new QLabel("deux");
    host.setPage(second, PageDirection::back);
    EXPECT_TRUE(host.isTransitioning());
    EXPECT_FALSE(second->isVisible());
    ASSERT_TRUE(waitUntil([&] { return !host.isTransitioning(); }));
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(second->geometry(), host.rect());
}

TEST_F(PageHostTest, AChangeDuringAChangeEndsOnTheLastPage)
{
    MotionSwitch motion(true);
    host.setPage(new QLabel("un"), PageDirection::forward);
    host.setPage(new QLabel("deux"), PageDirection::forward);
    QPointer<QWidget> third = new QLabel("trois");
    host.setPage(third, PageDirection::lateral);
    ASSERT_TRUE(waitUntil([&] { return !host.isTransitioning(); }));
    EXPECT_EQ(host.page(), third);
    EXPECT_EQ(host.findChildren<QLabel*>().size(), 1);
}

} // namespace
