/*
 * Checks how quitting an app is asked for, followed up, recorded and undone. A request ends in one
 * of three outcomes: the app quit, which goes to the journal and a toast; it still runs at the 3 s
 * mark, and is handed over to the callback set in SetUp; or the request failed. Time moves only
 * when a test advances the rig's timers, so each poll can be pinned to its instant. Undo is tried
 * both from the toast's button and from the journal.
 */
#include "ReliefRig.h"

#include <gtest/gtest.h>

namespace {

using Outcome = AppActions::QuitOutcome;

// What the hand-over callback was given, kept so that a test can check both that it was called and
// with which app.
struct Handed {
    int32_t pid = 0;
    QString name;
    int64_t memory = 0;
};

class AppActionsTest : public ::testing::Test {
protected:
    ReliefRig rig;
    QObject context;
    std::optional<Outcome> outcome;
    std::vector<Handed> handed;

    void SetUp() override
    {
        // Replaces the follow-up for an app that outlived the 3 s, so the tests only note the
        // call. It has to be set before a quit is asked for.
        rig.actions.setHandOver([this](const RunningApplication& app, const QString& name, int64_t memory) {
            handed.push_back({app.pid, name, memory});
        });
    }

    void quit(const AppUsage& row)
    {
        // The outcome is written by the callback, possibly inside this call. A test that asks for
        // several quits resets it in between, or an old answer would pass for the new one.
        rig.actions.quitWithToast(row, rig.toasts, &context, [this](Outcome o) { outcome = o; });
    }
};

// The app ends at a chosen moment after the request; the outcome is decided by the polls every
// 100 ms and the last look at the 3 s mark.
struct QuitCase {
    const char* name;
    double quitsAt; // < 0: never
    Outcome outcome;
    double decidedAt;
};

class AppActionsTimeline : public AppActionsTest, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(AppActionsTimeline, DecidesAtTheFirstPollAfterTheAppEnded)
{
    const QuitCase c = GetParam();
    const AppUsage row = ReliefRig::row(42, "Notes", 1'610'612'736);
    std::unique_ptr<Timers::Pending> end;
    // With 0 the fake app ends within the request itself; a later time is put on the timers before
    // the quit is asked for. A negative time sets up nothing, so the app goes on running.
    if (c.quitsAt == 0)
        rig.apps.quitsWhenAsked.insert(42);
    else if (c.quitsAt > 0)
        end = rig.endAt(c.quitsAt, 42);
    quit(row);
    // Stops one millisecond short of the deciding moment, then takes that last step, so the
    // outcome is pinned to a single poll. A case decided at 0 already has its outcome when quit()
    // returns, which is why the check before it is skipped.
    rig.timers.advance(c.decidedAt - 0.001);
    if (c.decidedAt > 0) {
        EXPECT_FALSE(outcome) << "decided before " << c.decidedAt;
    }
    rig.timers.advance(0.001);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, c.outcome);
    // The polls only look; the app is asked to end a single time however long it takes.
    EXPECT_EQ(rig.apps.count(FakeApps::Call::terminate), 1);

    // The two roads exclude each other: a quit is recorded and announced and hands nothing over,
    // while an app still running is handed over with no entry and no toast.
    if (c.outcome == Outcome::quit) {
        ASSERT_EQ(rig.history.entries().size(), 1u);
        const HistoryEntry& e = rig.history.entries().front();
        EXPECT_EQ(e.title, "Notes quitté");
        EXPECT_EQ(e.detail, "1,5\u00a0Go libérés");
        EXPECT_EQ(e.memoryFreed, 1'610'612'736);
        EXPECT_EQ(e.undo, HistoryEntry::Undo{HistoryEntry::Undo::ReopenApp{"/usr/share/applications/app.desktop"}});
        EXPECT_EQ(rig.toastText(), "Notes quitté \u00b7 1,5\u00a0Go libérés");
        EXPECT_EQ(rig.toasts.current()->actionLabel, "Annuler");
        EXPECT_EQ(rig.toasts.current()->duration, 6);
        EXPECT_TRUE(handed.empty());
    } else {
        EXPECT_TRUE(rig.history.entries().empty());
        EXPECT_FALSE(rig.toasts.current());
        ASSERT_EQ(handed.size(), 1u);
        EXPECT_EQ(handed[0].pid, 42);
        EXPECT_EQ(handed[0].name, "Notes");
        EXPECT_EQ(handed[0].memory, 1'610'612'736);
    }
}

// An end at 2.95 s is seen by the look at 3.0 s, which still counts as a quit; at 3.05 s it comes
// too late. An end at exactly 1.0 s is caught by the poll of that same instant. The names become
// test suffixes, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Quits, AppActionsTimeline,
                         ::testing::Values(QuitCase{"atOnce", 0, Outcome::quit, 0},
                                           QuitCase{"before3s", 2.95, Outcome::quit, 3.0},
                                           QuitCase{"at1s", 1.0, Outcome::quit, 1.0},
                                           QuitCase{"after3s", 3.05, Outcome::stillRunning, 3.0},
                                           QuitCase{"never", -1, Outcome::stillRunning, 3.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppActionsTest, RefusedNoAppAndAlreadyEndedTakeTheirOwnRoads)
{
    AppUsage noApp = ReliefRig::row(1, "Fantôme", 10);
    // Without a running app there is nobody to ask: the call fails silently, with no toast and no
    // request. A refusal, next, does tell the user but leaves the journal empty.
    noApp.runningApp.reset();
    quit(noApp);
    EXPECT_EQ(outcome, Outcome::failed);
    EXPECT_FALSE(rig.toasts.current());
    EXPECT_TRUE(rig.apps.calls.empty());

    outcome.reset();
    rig.apps.refusing.insert(2);
    quit(ReliefRig::row(2, "Têtu", 10));
    EXPECT_EQ(outcome, Outcome::failed);
    EXPECT_EQ(rig.toastText(), "Têtu n'a pas pu être quitté · fermez-le à la main");
    EXPECT_EQ(rig.toasts.current()->duration, 4);
    EXPECT_TRUE(rig.history.entries().empty());

    // Ended before the request: recorded at once, without asking.
    outcome.reset();
    // Drops the refused request to pid 2, so an empty list afterwards proves that the ended app
    // was not asked.
    rig.apps.calls.clear();
    rig.apps.ended.insert(3);
    quit(ReliefRig::row(3, "Parti", 10, QString()));
    EXPECT_EQ(outcome, Outcome::quit);
    EXPECT_TRUE(rig.apps.calls.empty());
    ASSERT_EQ(rig.history.entries().size(), 1u);
    EXPECT_FALSE(rig.history.entries().front().undo);
    EXPECT_FALSE(rig.toasts.current()->actionLabel); // no location: no "Annuler"
}

TEST_F(AppActionsTest, AQuitOutlivesTheScreenThatAskedForIt)
{
    auto screen = std::make_unique<QObject>();
    bool called = false;
    rig.actions.quitWithToast(ReliefRig::row(5, "Notes", 10), rig.toasts, screen.get(), [&](Outcome) { called = true; });
    auto end = rig.endAt(1.0, 5);
    // Destroying the context silences the callback, nothing more: the poll at 1 s still writes the
    // entry and shows the toast. The 10 bytes freed round down to 0 Mo.
    screen.reset();
    rig.timers.advance(1.0);
    EXPECT_FALSE(called);
    ASSERT_EQ(rig.history.entries().size(), 1u);
    EXPECT_EQ(rig.toastText(), "Notes quitté \u00b7 0\u00a0Mo libérés");
}

TEST_F(AppActionsTest, AnnulerReopensOnceAndSaysHowItWent)
{
    // Both apps end within the request, so the entry and its toast exist as soon as quit()
    // returns.
    rig.apps.quitsWhenAsked = {7, 8};
    quit(ReliefRig::row(7, "Notes", 10, "/apps/notes.desktop"));
    const QUuid entry = rig.history.entries().front().id;

    rig.apps.holdOpens = true;
    rig.toasts.runAction();
    rig.toasts.runAction(); // a second press while the launch is under way starts nothing
    EXPECT_EQ(rig.apps.opened.size(), 1u);
    rig.apps.releaseOpens();
    EXPECT_TRUE(rig.history.entries().front().undone);
    // The same identifier shows that the undo marks the existing entry rather than adding another.
    EXPECT_EQ(rig.history.entries().front().id, entry);
    EXPECT_EQ(rig.toastText(), "Notes a été rouvert");
    EXPECT_EQ(rig.toasts.current()->duration, 3);

    rig.apps.holdOpens = false;
    rig.apps.openFails.insert("/apps/other.desktop");
    quit(ReliefRig::row(8, "Autre", 10, "/apps/other.desktop"));
    rig.toasts.runAction();
    EXPECT_FALSE(rig.history.entries().front().undone);
    EXPECT_EQ(rig.toastText(), "Autre n'a pas pu être rouvert");
}

TEST_F(AppActionsTest, TheJournalsUndoOfAQuitReopensAndSaysHowItWent)
{
    // The journal doesn't reopen apps itself: undo() passes the entry to this handler. The entries
    // here carry only a path, and the toasts name no app. A failed launch leaves the entry not
    // undone.
    rig.history.setUndoHandler(rig.actions);
    rig.apps.openFails.insert("/apps/other.desktop");
    const struct {
        const char* path;
        bool undone;
        const char* toast;
    } rows[] = {{"/apps/notes.desktop", true, "C'est rouvert"}, {"/apps/other.desktop", false, "L'app n'a pas pu être rouverte"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        HistoryEntry e;
        e.date = rig.clock.now();
        e.undo = HistoryEntry::Undo{HistoryEntry::Undo::ReopenApp{row.path}};
        rig.history.record(e);
        rig.apps.opened.clear();
        rig.history.undo(rig.history.entries().front(), &rig.toasts);
        ASSERT_EQ(rig.apps.opened.size(), 1u);
        EXPECT_EQ(rig.apps.opened[0].first, row.path);
        EXPECT_EQ(rig.history.entries().front().undone, row.undone);
        EXPECT_EQ(rig.toastText(), row.toast);
    }
}

TEST_F(AppActionsTest, WatchReportsOnceWithinItsTimeout)
{
    RunningApplication app;
    app.pid = 9;
    int calls = 0;
    rig.apps.ended.insert(9);
    rig.actions.watchTermination(app, 0, &context, [&] { ++calls; });
    EXPECT_EQ(calls, 0); // a timeout of 0 ends at once, even for an app that has ended
    // The first look happens inside the call, so an app that has already ended is reported without
    // any time passing.
    rig.actions.watchTermination(app, 10, &context, [&] { ++calls; });
    EXPECT_EQ(calls, 1); // reported at the first check

    app.pid = 10;
    rig.actions.watchTermination(app, 600, &context, [&] { ++calls; });
    // The app ends before the timeout, but the next look falls on 600.0 s, when the watch is over.
    // Nothing is reported and no timer may be left behind.
    auto end = rig.endAt(599.7, 10);
    rig.timers.advance(599.9);
    EXPECT_EQ(calls, 1);
    rig.timers.advance(0.1); // the poll at 600.0 is past the timeout
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(rig.timers.pending(), 0);

    app.pid = 11;
    rig.actions.watchTermination(app, 600, &context, [&] { ++calls; });
    // Not reported at 2.4 s but reported by 2.5 s: this watch looks less often than the 100 ms
    // polls of a quit.
    auto end2 = rig.endAt(2.2, 11);
    rig.timers.advance(2.4);
    EXPECT_EQ(calls, 1);
    rig.timers.advance(0.1);
    EXPECT_EQ(calls, 2);
}

} // namespace
