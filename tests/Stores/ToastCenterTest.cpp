/*
 * Checks how ToastCenter holds one toast at a time and takes it away when its duration has passed.
 * show() replaces the current toast and its wait, the timer clears it, and runAction() calls the
 * action of whatever is on show. FakeTimers moves time by hand, so the tests can look just before
 * and exactly at the end of a wait. Its pending() count shows whether a replaced or released toast
 * left a wait behind.
 */
#include "Stores/ToastCenter.h"
#include "FakeTimers.h"
#include "SignalCounter.h"

#include <gtest/gtest.h>

namespace {

class ToastCenterTest : public ::testing::Test {
protected:
    FakeClock clock;
    FakeTimers timers{clock};
    ToastCenter center{timers};

    static Toast toast(const QString& text, double duration)
    {
        Toast t;
        t.text = text;
        t.duration = duration;
        return t;
    }

    // The marker lets a test compare the empty state like any text, without reading through an
    // empty current().
    QString shown() const { return center.current() ? center.current()->text : QStringLiteral("<none>"); }
};

TEST_F(ToastCenterTest, AToastLeavesAfterItsOwnDuration)
{
    SignalCounter changed(&center, &ToastCenter::currentChanged);
    center.show(toast("Safari quitté", 4));
    EXPECT_EQ(shown(), "Safari quitté");
    timers.advance(3.999);
    EXPECT_EQ(shown(), "Safari quitté");
    timers.advance(0.001);
    EXPECT_EQ(shown(), "<none>");
    // One change for the toast appearing and one for it leaving.
    EXPECT_EQ(changed.count(), 2);
}

// Shown 1 s apart with 3 s each: the second stays its full 3 s; the first one's timer removes nothing.
TEST_F(ToastCenterTest, ANewerToastReplacesAtOnceAndKeepsItsFullTime)
{
    center.show(toast("premier", 3));
    timers.advance(1);
    center.show(toast("second", 3));
    EXPECT_EQ(shown(), "second");
    timers.advance(2); // the first one's time is up
    EXPECT_EQ(shown(), "second");
    timers.advance(0.999);
    EXPECT_EQ(shown(), "second");
    timers.advance(0.001);
    EXPECT_EQ(shown(), "<none>");
}

TEST_F(ToastCenterTest, AShorterNewerToastLeavesFirst)
{
    center.show(toast("long", 8));
    center.show(toast("court", 3));
    timers.advance(3);
    EXPECT_EQ(shown(), "<none>");
    // Only 3 s have passed, so a wait kept from the 8 s toast would still be counted here.
    EXPECT_EQ(timers.pending(), 0) << "the replaced toast's wait was cancelled";
}

TEST_F(ToastCenterTest, ShowingTheSameToastAgainRestartsItsTime)
{
    const Toast same = toast("Onglets fermés", 3);
    center.show(same);
    timers.advance(2);
    // Connected after the first show, so it counts just what the second one emits. That second
    // show at 2 s moves the end from 3 s to 5 s: the toast is still there at 4 s and gone at 5 s.
    SignalCounter changed(&center, &ToastCenter::currentChanged);
    center.show(same);
    EXPECT_EQ(changed.count(), 0) << "still the same toast on show";
    timers.advance(2);
    EXPECT_EQ(shown(), "Onglets fermés");
    timers.advance(1);
    EXPECT_EQ(shown(), "<none>");
}

TEST_F(ToastCenterTest, TheButtonRunsTheActionAndTheToastStays)
{
    int runs = 0;
    Toast undo = toast("Safari quitté", 6);
    undo.actionLabel = QStringLiteral("Rouvrir");
    undo.action = [&runs] { ++runs; };
    center.show(undo);

    center.runAction();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(shown(), "Safari quitté");
    timers.advance(6);
    EXPECT_EQ(shown(), "<none>");
    center.runAction();
    EXPECT_EQ(runs, 1) << "no toast, no action";
}

// The undo behind a button often shows its own toast: the running action must survive being replaced.
TEST_F(ToastCenterTest, AnActionMayShowTheNextToast)
{
    Toast quit = toast("Safari quitté", 6);
    quit.actionLabel = QStringLiteral("Annuler");
    const QString reopened = QStringLiteral("Safari rouvert");
    // This action replaces the very toast it came from, so runAction must keep it alive until the
    // call returns.
    quit.action = [this, reopened] { center.show(toast(reopened, 3)); };
    center.show(quit);

    center.runAction();
    EXPECT_EQ(shown(), "Safari rouvert");
    timers.advance(3);
    EXPECT_EQ(shown(), "<none>");
}

TEST_F(ToastCenterTest, AToastWithoutActionHasNothingToRun)
{
    Toast plain = toast("Réglages enregistrés", 3);
    plain.actionLabel = QStringLiteral("Voir"); // a label without action does nothing when pressed
    center.show(plain);
    center.runAction();
    EXPECT_EQ(shown(), "Réglages enregistrés");
}

TEST_F(ToastCenterTest, ADurationThatIsNotANumberLeavesAtOnce)
{
    // NaN compares false with every number, so a simple test for negative durations would let it
    // through. Both values must end at the next timer run, even with no time added.
    for (const double duration : {-1.0, std::nan("")}) {
        center.show(toast("bizarre", duration));
        timers.advance(0);
        EXPECT_EQ(shown(), "<none>") << duration;
    }
    center.show(toast("sans fin", std::numeric_limits<double>::infinity()));
    timers.advance(3600);
    EXPECT_EQ(shown(), "sans fin") << "an endless toast is bounded, not dropped";
    // Together with the hour above this makes 25 hours, by which time the bounded wait has to be
    // over.
    timers.advance(24 * 3600);
    EXPECT_EQ(shown(), "<none>");
}

TEST(ToastCenterRelease, ACenterReleasedBeforeTheWaitEndsIsLeftAlone)
{
    FakeClock clock;
    FakeTimers timers{clock};
    {
        ToastCenter center(timers);
        Toast t;
        t.duration = 3;
        center.show(t);
    }
    // Destroying the center at the end of the block must cancel its 3 s wait.
    EXPECT_EQ(timers.pending(), 0);
    timers.advance(5); // would touch the released centre if its wait were still armed
}

} // namespace
