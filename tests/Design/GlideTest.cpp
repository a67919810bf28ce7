/*
 * Checks widgets that move, leave and arrive inside a shown page: Glide moves a piece to a new
 * rectangle, Departure leaves a fading picture behind, and Entrance::arrive brings a card in. Time
 * passes only through AnimationDriver, so values midway can be compared with the animation's own
 * progressAt. The helper objects let go through deferred deletion, which is why the tests run
 * posted events before checking that they are gone. MotionSwitch selects between full motion,
 * Reduce Motion and none.
 */
#include "AnimationDriver.h"
#include "Design/Departure.h"
#include "Design/Entrance.h"
#include "Design/Glide.h"
#include "Design/Motion.h"
#include "MotionSwitch.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A list of one piece in a shown page.
struct Page {
    // The piece is created before the window is shown, so it becomes visible with it; a child
    // added later stays hidden until its own show(). The window owns the piece.
    Page()
    {
        window.resize(400, 400);
        piece = new QWidget(&window);
        piece->setGeometry(0, 0, 400, 58);
        window.show();
    }
    QWidget window;
    QWidget* piece;
};

// Counts the departures found below the window at any depth, so 0 means that no picture is left.
int departures(const QWidget& window)
{
    return int(window.findChildren<Departure*>().size());
}

} // namespace

TEST(Glide, TravelsFromItsPlaceToTheNewOneOverTheAnimationAndTurnsWhenAskedElsewhere)
{
    MotionSwitch motion(true);
    AnimationDriver driver;
    Page page;
    const Animation& animation = Motion::listChange();
    const QRect target(0, 132, 400, 58);
    Glide::to(page.piece, target, &animation);
    ASSERT_NE(Glide::of(page.piece), nullptr);
    EXPECT_EQ(Glide::destination(page.piece), target);
    EXPECT_EQ(page.piece->y(), 0) << "it starts where it was";
    driver.advance(150);
    // Widget positions are whole pixels, so the expected distance is rounded in the same way. The
    // animation runs for 300 ms, which makes 150 ms its midpoint.
    EXPECT_EQ(page.piece->y(), int(std::lround(132 * animation.progressAt(0.15))));
    EXPECT_GT(page.piece->y(), 66) << "an ease-out covers most of the way in its first half";
    EXPECT_LT(page.piece->y(), 132);
    // Asked again for the same place, it keeps its pace.
    const int halfway = page.piece->y();
    Glide::to(page.piece, target, &animation);
    EXPECT_EQ(page.piece->y(), halfway);
    // The remaining 150 ms are enough only because the repeated request did not restart the
    // animation; a fresh start would be just midway by now.
    driver.advance(150);
    EXPECT_EQ(page.piece->geometry(), target);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // it lets go once its last step has returned
    EXPECT_EQ(Glide::of(page.piece), nullptr);

    // Sent back, then elsewhere on the way: it turns from where it is.
    Glide::to(page.piece, QRect(0, 0, 400, 58), &animation);
    driver.advance(100);
    const int turned = page.piece->y();
    EXPECT_LT(turned, 132);
    Glide::to(page.piece, QRect(0, 264, 400, 58), &animation);
    // No time has passed since the new request, so any jump back to the old start or ahead to a
    // target would show here. The turned glide then takes its own full 300 ms to reach 264.
    EXPECT_EQ(page.piece->y(), turned);
    driver.advance(300);
    EXPECT_EQ(page.piece->y(), 264);
}

TEST(Glide, LandsAtOnceWithoutMotionWithoutAnAnimationOrHidden)
{
    struct Row {
        const char* trace;
        bool motion;
        bool reduceMotion;
        bool animated;
        bool hidden;
    };
    // Each case has one reason to skip the glide. The target also narrows the piece from 400 to
    // 300, so the size must land at once as well as the position.
    const Row rows[] = {
        {"motion off", false, false, true, false},
        {"Reduce Motion", true, true, true, false},
        {"no animation asked", true, false, false, false},
        {"hidden", true, false, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.trace);
        MotionSwitch motion(row.motion, row.reduceMotion);
        AnimationDriver driver;
        Page page;
        if (row.hidden)
            page.piece->hide();
        Glide::to(page.piece, QRect(0, 200, 300, 58), row.animated ? &Motion::selection() : nullptr);
        EXPECT_EQ(page.piece->geometry(), QRect(0, 200, 300, 58));
        EXPECT_EQ(Glide::of(page.piece), nullptr);
    }

    // A glide under way stops where it is sent at once.
    MotionSwitch motion(true);
    AnimationDriver driver;
    Page page;
    Glide::to(page.piece, QRect(0, 200, 400, 58), &Motion::listChange());
    driver.advance(100);
    Glide::to(page.piece, QRect(0, 66, 400, 58), nullptr);
    EXPECT_EQ(page.piece->y(), 66);
    EXPECT_EQ(Glide::of(page.piece), nullptr);
    // Waits out the full length of the abandoned glide, to show that it no longer pulls the piece
    // towards 200.
    driver.advance(300);
    EXPECT_EQ(page.piece->y(), 66);
}

TEST(Departure, APictureFadesSinksAndShrinksThenGoes)
{
    MotionSwitch motion(true);
    AnimationDriver driver;
    Page page;
    const Animation& animation = Motion::quickChange();
    // The departure is made while the piece still exists and must not depend on it afterwards,
    // since the piece is deleted before the first step.
    Departure* ghost = Departure::leave(page.piece, animation, 8, 0.97);
    ASSERT_NE(ghost, nullptr);
    delete page.piece; // the owner lets the widget go at once
    EXPECT_EQ(ghost->geometry(), QRect(0, 0, 400, 66)) << "room for the 8 pt it sinks";
    EXPECT_TRUE(ghost->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(ghost->opacity(), 1);
    driver.advance(125);
    // 125 ms is half of the 250 ms animation. The scale runs from 1 down to 0.97, hence the factor
    // 0.03, and the offset from 0 to 8.
    const double progress = animation.progressAt(0.125);
    EXPECT_NEAR(ghost->opacity(), 1 - progress, 1e-9);
    EXPECT_NEAR(ghost->offsetY(), 8 * progress, 1e-9);
    EXPECT_NEAR(ghost->scale(), 1 - 0.03 * progress, 1e-9);
    driver.advance(125);
    EXPECT_EQ(ghost->opacity(), 0);
    // A deferred deletion needs this explicit call to run here. Until then the ghost can still be
    // read, as the opacity check above does; after it the pointer must not be used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(departures(page.window), 0);
}

TEST(Departure, NothingIsLeftWithMotionOffOrForAHiddenWidgetAndOnlyAFadeUnderReduceMotion)
{
    {
        // Each block ends the life of its MotionSwitch before the next one is made, so the
        // settings do not overlap.
        MotionSwitch motion(false);
        Page page;
        EXPECT_EQ(Departure::leave(page.piece, Motion::quickChange(), 8, 0.97), nullptr);
        EXPECT_EQ(departures(page.window), 0);
    }
    {
        MotionSwitch motion(true);
        Page page;
        page.piece->hide();
        EXPECT_EQ(Departure::leave(page.piece, Motion::quickChange(), 8, 0.97), nullptr);
    }
    MotionSwitch motion(true, true);
    AnimationDriver driver;
    Page page;
    Departure* ghost = Departure::leave(page.piece, Motion::quickChange(), 8, 0.97);
    ASSERT_NE(ghost, nullptr);
    // Part of the way through, the fade has begun while offset and scale keep their resting
    // values, which tells a plain fade from the full departure.
    driver.advance(100);
    EXPECT_LT(ghost->opacity(), 1);
    EXPECT_EQ(ghost->offsetY(), 0);
    EXPECT_EQ(ghost->scale(), 1);
}

TEST(Entrance, ArriveFadesInFromBelowAndSmallerAlongTheGivenAnimation)
{
    MotionSwitch motion(true);
    AnimationDriver driver;
    Page page;
    // The window is already visible, so the card stays hidden until card->show(). That gives
    // arrive time to set the starting state before anything is seen.
    auto* card = new QWidget(&page.window);
    Entrance::arrive(card, Motion::listChange(), 8, 0.97);
    Entrance* entrance = Entrance::of(card);
    ASSERT_NE(entrance, nullptr);
    EXPECT_EQ(entrance->opacity(), 0);
    EXPECT_EQ(entrance->offsetY(), 8);
    EXPECT_NEAR(entrance->scale(), 0.97, 1e-9);
    card->show();
    driver.advance(150); // no wait before it starts
    const double progress = Motion::listChange().progressAt(0.15);
    EXPECT_NEAR(entrance->opacity(), progress, 1e-9);
    EXPECT_NEAR(entrance->offsetY(), 8 * (1 - progress), 1e-9);
    // At the start this gives 0.97 and at the end 0.97 + 0.03 = 1, the reverse of the departure's
    // shrinking.
    EXPECT_NEAR(entrance->scale(), 0.97 + 0.03 * progress, 1e-9);
    const QPointer<Entrance> entered(entrance); // let go once its last step has returned
    driver.advance(150);
    if (entered) {
        EXPECT_EQ(entered->opacity(), 1);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(Entrance::of(card), nullptr);
}
