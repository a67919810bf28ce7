/*
 * Drives a LightenSession on a clock moved by hand, so that a run which quits apps one after
 * another can be checked at chosen instants. The session tests fill a snapshot with suggested
 * rows, start the session, advance the rig's timers and read back step states, progress, freed
 * memory and history entries. The fake apps quit, refuse or stay open as told, and record the
 * calls they receive. How an app behaves must be set before its step needs it, and successive
 * advances add up within a test.
 */
#include "Stores/LightenSession.h"
#include "MonitorRig.h"
#include "ReliefRig.h"

#include <gtest/gtest.h>

namespace {

using State = LightenStep::State;

// The rig comes first because the monitor rig takes its clock and the session takes both. Members
// are destroyed in reverse order, so the session goes before what it was given.
class LightenSessionTest : public ::testing::Test {
protected:
    ReliefRig rig;
    MonitorRig monitorRig{rig.clock};
    LightenSession session{monitorRig.monitor, rig.actions};

    SystemSnapshot snapshot(std::vector<AppUsage> suggestions)
    {
        SystemSnapshot s;
        s.memoryUsed = 9'000'000'000;
        s.memoryTotal = 16'000'000'000;
        s.cpu = 42;
        s.suggestions = std::move(suggestions);
        return s;
    }

    // Lists the states in step order. A cancel drops the steps not yet begun, so comparing the
    // whole list also checks how many steps are left.
    std::vector<State> states() const
    {
        std::vector<State> list;
        for (const LightenStep& s : session.steps())
            list.push_back(s.state);
        return list;
    }
};

TEST_F(LightenSessionTest, QuitsEachAppInTurnWithTheBarOfTheTimeline)
{
    // One app quits at once, one at 2 s, one refuses, one is still open at 3 s and quits at 3.5 s.
    rig.apps.quitsWhenAsked.insert(1);
    rig.apps.refusing.insert(3);
    session.start(snapshot({ReliefRig::row(1, "Un", 100), ReliefRig::row(2, "Deux", 200),
                            ReliefRig::row(3, "Trois", 300), ReliefRig::row(4, "Quatre", 400)}),
                  false);
    EXPECT_EQ(session.phase(), LightenSession::Phase::running);
    EXPECT_EQ(session.before(), (LightenSession::Measure{9'000'000'000, 42, 16'000'000'000}));
    EXPECT_EQ(states(), (std::vector{State::running, State::pending, State::pending, State::pending}));

    // Step 0 of 4: the app is gone, but the step shows running until 1.2 s.
    rig.timers.advance(0.7);
    // The step is halfway through its nominal 1.4 s: 0.5 / 4 = 0.125 of the bar.
    EXPECT_DOUBLE_EQ(session.progress(), (0.7 / 1.4 + 0) / 4);
    rig.timers.advance(0.4);
    EXPECT_DOUBLE_EQ(session.progress(), (std::min(0.92, 1.1 / 1.4)) / 4);
    EXPECT_EQ(states()[0], State::running);
    rig.timers.advance(0.1);
    EXPECT_EQ(states()[0], State::done);
    EXPECT_DOUBLE_EQ(session.progress(), 0.25);
    ASSERT_EQ(rig.history.entries().size(), 1u);
    EXPECT_EQ(rig.history.entries().front().title, "Un quitté");
    EXPECT_EQ(session.steps()[0].historyID, rig.history.entries().front().id);

    // Step 1 quits at 2 s: done at the first poll after.
    auto end2 = rig.endAt(1.95, 2);
    // The 1.95 s count from here, where step 1 began: the app is still open at 1.9 s and gone at
    // 2.0 s.
    rig.timers.advance(1.9);
    EXPECT_EQ(states()[1], State::running);
    EXPECT_DOUBLE_EQ(session.progress(), (0.92 + 1) / 4); // the bar stops at 0.92 of the step
    rig.timers.advance(0.1);
    EXPECT_EQ(states()[1], State::done);
    // Step 2 is refused at once.
    EXPECT_EQ(states()[2], State::refused);
    EXPECT_EQ(session.steps()[2].note(), "Le système ne peut pas la fermer · fermez-la à la main");
    // A refusal ends its step without a wait, so the last step began within the same advance.
    EXPECT_EQ(states()[3], State::running);

    // The quit falls after the 3 s limit: the step ends as waiting, and so does the run, while the
    // app is still open.
    auto end4 = rig.endAt(3.5, 4);
    rig.timers.advance(3.0);
    EXPECT_EQ(states()[3], State::waiting);
    EXPECT_EQ(session.steps()[3].note(), "Un document attend peut-être d'être enregistré");
    EXPECT_EQ(session.phase(), LightenSession::Phase::finished);
    EXPECT_EQ(session.progress(), 1);
    // 100 + 200: neither the refused 300 nor the still open 400 counts.
    EXPECT_EQ(session.freed(), 300u);

    // The watch's next poll after 3.5 s turns it done, after the run, with its entry.
    rig.timers.advance(0.5);
    EXPECT_EQ(states()[3], State::done);
    EXPECT_EQ(session.freed(), 700u);
    // Three entries for four apps, as the refusal leaves none. The newest stands at the front.
    EXPECT_EQ(rig.history.entries().size(), 3u);
    EXPECT_EQ(rig.history.entries().front().title, "Quatre quitté");
}

TEST_F(LightenSessionTest, AfterIsMeasuredOnASampleBegunAfterTheRun)
{
    rig.apps.quitsWhenAsked.insert(1);
    session.start(snapshot({ReliefRig::row(1, "Un", 100)}), false);
    rig.timers.advance(1.2);
    ASSERT_EQ(session.phase(), LightenSession::Phase::finished);
    EXPECT_FALSE(session.after());

    // The reading changes only after the run has ended, so finding 4,000,000,000 in after() shows
    // that the sample is a later one.
    monitorRig.set([](SystemMonitor::Reading& r) { r.raw.memoryUsed = 4'000'000'000; });
    rig.timers.advance(2.2);
    ASSERT_TRUE(waitUntil([&] { return session.after().has_value(); }));
    EXPECT_EQ(session.after()->memory, 4'000'000'000u);
    EXPECT_EQ(session.after()->memoryTotal, 16'000'000'000u);
}

TEST_F(LightenSessionTest, CandidatesLeaveOutProtectedRowsTasksAndRowsWithoutApp)
{
    // Each of the three rows breaks a single rule, so each is left out for its own reason.
    AppUsage guarded = ReliefRig::row(1, "Gardé", 1);
    guarded.isProtected = true;
    AppUsage task = ReliefRig::row(2, "Tâche", 1);
    task.kind = AppUsage::Kind::background;
    AppUsage gone = ReliefRig::row(3, "Sans", 1);
    gone.runningApp.reset();
    session.start(snapshot({guarded, task, gone}), false);
    // Without a candidate the start has no effect at all, which leaves the session free for the
    // next start.
    EXPECT_EQ(session.phase(), LightenSession::Phase::idle);
    EXPECT_TRUE(session.steps().empty());
    EXPECT_FALSE(session.before());

    // A dry run takes them all, quits nothing, journals nothing, and ends each step at 1.4 s.
    session.start(snapshot({guarded, task, gone}), true);
    EXPECT_EQ(session.steps().size(), 3u);
    rig.timers.advance(1.35);
    // A dry step climbs evenly to 0.92 over its 1.4 s instead of being cut off there: 1.35 / 1.4 *
    // 0.92 is about 0.887 of one third.
    EXPECT_DOUBLE_EQ(session.progress(), (1.35 / 1.4 * 0.92) / 3);
    rig.timers.advance(0.05);
    EXPECT_EQ(states()[0], State::done);
    rig.timers.advance(2.8);
    EXPECT_EQ(session.phase(), LightenSession::Phase::finished);
    EXPECT_TRUE(rig.apps.calls.empty());
    EXPECT_TRUE(rig.history.entries().empty());
    session.reopen(session.steps()[1]);
    EXPECT_EQ(states()[1], State::reopened);
    EXPECT_TRUE(rig.apps.opened.empty());
}

TEST_F(LightenSessionTest, CancelKeepsTheStepsHandledAndWatchesTheOneRunning)
{
    rig.apps.quitsWhenAsked.insert(1);
    session.start(snapshot({ReliefRig::row(1, "Un", 100), ReliefRig::row(2, "Deux", 200),
                            ReliefRig::row(3, "Trois", 300), ReliefRig::row(4, "Quatre", 400)}),
                  false);
    // Step 0 was done at 1.2 s, so step 1 has been running for 0.3 s and the last two are still
    // pending.
    rig.timers.advance(1.5);
    session.cancel();
    EXPECT_EQ(session.phase(), LightenSession::Phase::finished);
    EXPECT_EQ(session.progress(), 1);
    EXPECT_EQ(states(), (std::vector{State::done, State::waiting}));
    session.start(snapshot({ReliefRig::row(5, "Cinq", 1)}), false); // a new run may start
    EXPECT_EQ(session.phase(), LightenSession::Phase::running);
}

TEST_F(LightenSessionTest, CancelOfAnAppThatHadQuitJournalsItAndReopenMarksIt)
{
    session.start(snapshot({ReliefRig::row(1, "Un", 100, "/apps/un.desktop"), ReliefRig::row(2, "Deux", 200)}), false);
    rig.timers.advance(0.5);
    rig.apps.end(1);
    // No time has passed since the app ended, so no poll has seen it. Cancel has to look for
    // itself, or the step would end as waiting.
    session.cancel();
    EXPECT_EQ(states(), (std::vector{State::done}));
    ASSERT_EQ(rig.history.entries().size(), 1u);

    rig.apps.openFails.insert("/apps/un.desktop");
    session.reopen(session.steps()[0]);
    EXPECT_EQ(states()[0], State::done); // a failed launch changes nothing
    rig.apps.openFails.clear();
    session.reopen(session.steps()[0]);
    EXPECT_EQ(states()[0], State::reopened);
    EXPECT_TRUE(rig.history.entries().front().undone);
    // A reopened app takes its memory back, so its 100 no longer counts.
    EXPECT_EQ(session.freed(), 0u);
}

TEST_F(LightenSessionTest, ASecondReopenWhileTheFirstLaunchRunsStartsNothing)
{
    rig.apps.quitsWhenAsked.insert(1);
    session.start(snapshot({ReliefRig::row(1, "Un", 100, "/apps/un.desktop")}), false);
    rig.timers.advance(1.2);
    ASSERT_EQ(states(), (std::vector{State::done}));
    std::vector<int32_t> changes;
    QObject::connect(&session, &LightenSession::reopeningChanged, [&](int32_t id) { changes.push_back(id); });

    // The first launch is refused, once it answers.
    rig.apps.holdOpens = true;
    rig.apps.openFails.insert("/apps/un.desktop");
    // The answer is held until releaseOpens, which opens a span where the step still reads done
    // while its launch is under way. isReopening is what tells the two apart.
    session.reopen(session.steps()[0]);
    EXPECT_TRUE(session.isReopening(1));
    session.reopen(session.steps()[0]);
    EXPECT_EQ(rig.apps.opened.size(), 1u) << "one launch for two presses";
    EXPECT_EQ(states()[0], State::done);
    EXPECT_EQ(changes, std::vector<int32_t>{1});

    // It fails: the step may be tried again.
    rig.apps.releaseOpens();
    EXPECT_FALSE(session.isReopening(1));
    EXPECT_EQ(states()[0], State::done);
    EXPECT_FALSE(rig.history.entries().front().undone);
    rig.apps.openFails.clear();
    session.reopen(session.steps()[0]);
    EXPECT_EQ(rig.apps.opened.size(), 2u);
    rig.apps.releaseOpens();
    EXPECT_EQ(states()[0], State::reopened);
    EXPECT_FALSE(session.isReopening(1));
    EXPECT_TRUE(rig.history.entries().front().undone);
    // One signal as a launch starts and one as it ends, failed or not: two launches make four, and
    // the ignored press adds none.
    EXPECT_EQ(changes, (std::vector<int32_t>{1, 1, 1, 1}));
}

TEST_F(LightenSessionTest, ShowBringsAWaitingAppForwardAndNothingWithoutOne)
{
    session.start(snapshot({ReliefRig::row(1, "Un", 100), ReliefRig::row(2, "Deux", 200)}), false);
    rig.timers.advance(3.0);
    ASSERT_EQ(states()[0], State::waiting);
    session.show(session.steps()[0]);
    EXPECT_EQ(rig.apps.count(FakeApps::Call::activate), 1);
    EXPECT_EQ(rig.apps.calls.back(), (std::pair{FakeApps::Call::activate, int32_t(1)}));
    // An id that belongs to no step is ignored, so the count of activations stays at 1.
    LightenStep stranger;
    stranger.id = 99;
    session.show(stranger);
    EXPECT_EQ(rig.apps.count(FakeApps::Call::activate), 1);
}

TEST(LightenStepTest, NotesSayStateThenIdlenessThenMemory)
{
    LightenStep step;
    step.memory = 2'147'483'648; // 2 Gio
    step.idleFor = 1799;
    EXPECT_EQ(step.note(), "2,0\u00a0Go de mémoire");
    EXPECT_EQ(step.resultNote(), "2,0\u00a0Go libérés");
    // Idleness is told from 1800 s, half an hour; at 1799 s the note still gives the memory.
    step.idleFor = 1800;
    EXPECT_TRUE(step.note().startsWith("Inutilisé depuis "));
    EXPECT_TRUE(step.resultNote().startsWith("2,0\u00a0Go libérés \u00b7 il était inutilisé depuis "));
    // idleFor is still 1800 here, so the waiting state outranks it.
    step.state = LightenStep::State::waiting;
    EXPECT_EQ(step.note(), "Un document attend peut-être d'être enregistré");
}

} // namespace
