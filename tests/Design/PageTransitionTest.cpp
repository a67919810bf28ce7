/*
 * Checks which transition a page change is given and how the page host plays it through to the new
 * page. The choice is tested alone against a table, while the host tests switch motion on or off,
 * hand over pages and look at what is shown. Where a change must be caught midway, a driver moves
 * the animation time by hand, so a frame can be compared with the values its curves have at that
 * moment. The pages are plain widgets whose pixels or lifetimes tell which of them is present.
 */
#include "AnimationDriver.h"
#include "Design/Motion.h"
#include "Design/PageHost.h"
#include "Design/PageTransition.h"
#include "MotionSwitch.h"
#include "WidgetPictures.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>

#include <cmath>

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
    // Motion off wins over reduced motion, as the last row shows, and reduced motion wins over
    // direction. Only the slides carry an offset, which is where the new page starts: back is
    // forward mirrored, lateral comes along y.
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

// A page of one colour, so a frame of a transition shows which page is where.
class Filled final : public QWidget {
public:
    explicit Filled(QColor color) : m_color(color) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), m_color); }

private:
    QColor m_color;
};

// Rounds up so that this many milliseconds reach the end of the page spring while one fewer stays
// short of it: a duration of 0.3504 s would give 351.
int pageMs()
{
    return int(std::ceil(Motion::page().duration() * 1000));
}

class PageHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.resize(300, 200);
        // A child widget counts as visible only when its parents are, so the checks on isVisible
        // need the host shown first.
        host.show();
    }

    PageHost host;
};

TEST_F(PageHostTest, WithMotionOffThePageIsSwappedAtOnce)
{
    MotionSwitch motion(false);
    // A QPointer turns null when its widget is destroyed, so the old page can be asked about after
    // the swap. No event loop runs in between: the page must be gone by the time setPage returns.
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
    AnimationDriver driver;
    host.setPage(new Filled(Qt::red), PageDirection::forward);
    // Runs out the first page's arrival, so the change under test starts from a settled red page.
    driver.advance(pageMs());
    ASSERT_FALSE(host.isTransitioning());

    QPointer<QWidget> second = new Filled(Qt::blue);
    host.setPage(second, PageDirection::back);
    EXPECT_TRUE(host.isTransitioning());
    EXPECT_FALSE(second->isVisible());

    // 60 ms in: the red page is fading out in place while the blue one fades in, sliding from the left
    // along the page spring.
    driver.advance(60);
    const double entry = Motion::page().progressAt(0.06);
    const double fade = 1 - Animation::easeOut(PageTransition::removalSeconds).progressAt(0.06);
    // The way left to go from the -36 start: an entry of 0.25 would leave the blue page 27 to the
    // left.
    const double shift = -36 * (1 - entry);
    // Keeps the strip uncovered at the right wide enough for the sample taken 2 pixels past the
    // blue page's edge.
    ASSERT_LT(shift, -4);
    const QImage frame = WidgetPictures::render(host, Qt::white, host.size());
    const QColor inside = frame.pixelColor(150, 100);
    // Red and the white behind it both have a red channel of 255, so the fade does not matter here
    // and only the blue page lowers it: an entry of 0.4 gives 153.
    EXPECT_NEAR(inside.red(), 255 * (1 - entry), 3) << "blue at the entry's opacity over the red";
    const QColor uncovered = frame.pixelColor(int(300 + shift + 2), 100);
    EXPECT_EQ(uncovered.red(), 255) << "the blue page has not reached its right edge yet";
    EXPECT_NEAR(uncovered.blue(), 255 * (1 - fade), 3) << "the red page at the fade's opacity over the white";

    // With the 60 ms already run, this stops one millisecond before the end, and the next step
    // lands on it.
    driver.advance(pageMs() - 61);
    EXPECT_TRUE(host.isTransitioning());
    EXPECT_FALSE(second->isVisible());
    driver.advance(1);
    EXPECT_FALSE(host.isTransitioning());
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(second->geometry(), host.rect());
}

// A page that draws only a mark in its corner, over whatever is behind it.
class Marked final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(0, 0, 20, 20), Qt::blue); }
};

TEST_F(PageHostTest, TheSnapshotsCarryOnlyWhatThePagesDrawNotTheWindowsGround)
{
    // The window's ground colour, inherited by every page, is not what lies behind the pages: a
    // snapshot that carried it would flash a flat block over the backdrop during the change.
    QPalette ground = host.palette();
    ground.setColor(QPalette::Window, QColor(242, 242, 246));
    host.setPalette(ground);
    MotionSwitch motion(true);
    AnimationDriver driver;
    host.setPage(new Marked, PageDirection::forward);
    driver.advance(pageMs());
    host.setPage(new Marked, PageDirection::forward);
    ASSERT_TRUE(host.isTransitioning());

    for (int ms : {0, 60, 200}) {
        SCOPED_TRACE(ms);
        driver.advance(ms == 0 ? 0 : 60);
        const QImage frame = WidgetPictures::render(host, Qt::green, host.size());
        EXPECT_EQ(frame.pixelColor(150, 100), QColor(Qt::green)) << "the backdrop shows where no page draws";
    }
}

TEST_F(PageHostTest, AChangeDuringAChangeEndsOnTheLastPage)
{
    MotionSwitch motion(true);
    AnimationDriver driver;
    host.setPage(new QLabel("un"), PageDirection::forward);
    host.setPage(new QLabel("deux"), PageDirection::forward);
    driver.advance(50);
    QPointer<QWidget> third = new QLabel("trois");
    host.setPage(third, PageDirection::lateral);
    // Counted from the third page, not the second: had the change kept the earlier clock, with 50
    // ms already gone, it would be over by now.
    driver.advance(pageMs() - 1);
    EXPECT_TRUE(host.isTransitioning()) << "the last change runs its own full course";
    driver.advance(1);
    EXPECT_FALSE(host.isTransitioning());
    EXPECT_EQ(host.page(), third);
    EXPECT_TRUE(third->isVisible());
    // The replaced labels must be destroyed, not just hidden, or they would still be found among
    // the children.
    EXPECT_EQ(host.findChildren<QLabel*>().size(), 1);
}

} // namespace
