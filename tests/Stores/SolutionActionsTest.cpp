/*
 * Runs relaunch, quit and the lookup of protected apps against fake apps and hand-driven timers,
 * so that seconds of waiting pass at once. A relaunch asks the app to end, looks at once and then
 * at polls whether it has ended, and opens it again; after eight seconds it gives up with a toast.
 * Relaunch and quit share one working mark per app, so a run in flight blocks both. Quitting
 * writes a journal line, while relaunching reports through toasts.
 */
#include "Stores/SolutionActions.h"

#include "Stores/HistoryStore.h"
#include "DrainWorkers.h"
#include "FakeScripting.h"
#include "ReliefRig.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

namespace {

using Call = FakeApps::Call;

// The rig and the scripting fake come before the object that takes them, since members are built
// in order of declaration. Process 42 stands for the app throughout, and `key` is what isWorking
// knows it by.
class SolutionActionsTest : public ::testing::Test {
public:
    ReliefRig rig;
    FakeScripting scripting;
    SolutionActions solutions{rig.actions, scripting};
    AppUsage app = ReliefRig::row(42, QStringLiteral("Pages"), 900'000'000,
                                  QStringLiteral("/usr/share/applications/pages.desktop"));
    QString key = QStringLiteral("org.example.Pages");

    void SetUp() override { rig.apps.files.insert(app.runningApp->bundlePath); }
    // The stores' jobs may still be using the fakes: they end first.
    void TearDown() override { drainWorkers(); }
};

TEST_F(SolutionActionsTest, AnAppThatQuitsAtOnceIsOpenedAgainAtTheNextPollWithoutAJournalLine)
{
    // The fake app ends within the request itself, so no timer has to advance before the
    // reopening.
    rig.apps.quitsWhenAsked.insert(42);
    int changes = 0;
    QObject::connect(&solutions, &SolutionActions::workingChanged, [&changes] { ++changes; });
    solutions.relaunch(app, rig.toasts);
    EXPECT_EQ(rig.apps.count(Call::terminate), 1);
    // The first look happens at once: the app ended with the request.
    ASSERT_EQ(rig.apps.opened.size(), 1u);
    EXPECT_EQ(rig.apps.opened[0].first, app.runningApp->bundlePath);
    EXPECT_FALSE(solutions.isWorking(key));
    // One change when the run starts and one when it ends.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(rig.toastText(), QStringLiteral("Pages a été relancé"));
    EXPECT_EQ(rig.toasts.current()->duration, 3);
    EXPECT_TRUE(rig.history.entries().empty());
}

TEST_F(SolutionActionsTest, AQuitNoticedAtAPollReopensThenAndAnotherPressMeanwhileDoesNothing)
{
    solutions.relaunch(app, rig.toasts);
    EXPECT_TRUE(solutions.isWorking(key));
    rig.timers.advance(0.1);
    solutions.relaunch(app, rig.toasts); // a page built again for the same app, pressed again
    EXPECT_EQ(rig.apps.count(Call::terminate), 1);
    auto end = rig.endAt(0.25, 42);
    // At 0.3 seconds nothing has been reopened yet; at 0.5 a poll has seen the end.
    rig.timers.advance(0.2);
    EXPECT_TRUE(rig.apps.opened.empty());
    rig.timers.advance(0.2); // the poll after the end
    EXPECT_EQ(rig.apps.opened.size(), 1u);
    EXPECT_FALSE(solutions.isWorking(key));
    // Polling stops with the reopening: ten more seconds must not open the app again.
    rig.timers.advance(10);
    EXPECT_EQ(rig.apps.opened.size(), 1u);
}

TEST_F(SolutionActionsTest, ASaveDialogGivesTheWaitingToastAfterEightSecondsWhoseButtonShowsTheApp)
{
    solutions.relaunch(app, rig.toasts);
    // 7.9 and then 8.1 seconds, one step on either side of the limit of eight.
    rig.timers.advance(7.9);
    EXPECT_TRUE(solutions.isWorking(key));
    EXPECT_TRUE(rig.toastText().isEmpty());
    rig.timers.advance(0.2);
    EXPECT_FALSE(solutions.isWorking(key));
    ASSERT_TRUE(rig.toasts.current());
    EXPECT_EQ(rig.toastText(), QStringLiteral("Pages attend votre réponse"));
    EXPECT_EQ(rig.toasts.current()->actionLabel, QStringLiteral("Afficher"));
    EXPECT_EQ(rig.toasts.current()->duration, 8);
    rig.toasts.runAction();
    EXPECT_EQ(rig.apps.count(Call::activate), 1);
    // Quitting afterwards does not bring it back.
    rig.apps.end(42);
    // The run was given up with the toast, so an end that comes later finds nobody waiting to
    // reopen the app.
    rig.timers.advance(20);
    EXPECT_TRUE(rig.apps.opened.empty());
}

TEST_F(SolutionActionsTest, AnAppAlreadyEndedIsNotAskedToQuitAndIsOpenedAtOnce)
{
    rig.apps.end(42);
    solutions.relaunch(app, rig.toasts);
    EXPECT_EQ(rig.apps.count(Call::terminate), 0);
    EXPECT_EQ(rig.apps.opened.size(), 1u);
}

TEST_F(SolutionActionsTest, ARefusedRequestSaysSoAndEndsTheRun)
{
    rig.apps.refusing.insert(42);
    solutions.relaunch(app, rig.toasts);
    EXPECT_EQ(rig.toastText(), QStringLiteral("Pages n'a pas pu être relancé"));
    EXPECT_EQ(rig.toasts.current()->duration, 4);
    // A refusal ends the run immediately instead of letting it poll until the limit.
    EXPECT_FALSE(solutions.isWorking(key));
    rig.timers.advance(10);
    EXPECT_TRUE(rig.apps.opened.empty());
}

TEST_F(SolutionActionsTest, AFailedReopenSaysTheAppIsClosed)
{
    rig.apps.quitsWhenAsked.insert(42);
    // The app did end but cannot be opened, which needs a different message from a refused
    // request: it is now closed.
    rig.apps.openFails.insert(app.runningApp->bundlePath);
    solutions.relaunch(app, rig.toasts);
    EXPECT_EQ(rig.toastText(), QStringLiteral("Pages est fermé, mais n'a pas pu être rouvert"));
}

TEST_F(SolutionActionsTest, WithoutAnInstalledLocationOrHandleNothingHappens)
{
    AppUsage noPath = app;
    noPath.runningApp->bundlePath.clear();
    solutions.relaunch(noPath, rig.toasts);
    AppUsage noHandle = app;
    noHandle.runningApp.reset();
    solutions.relaunch(noHandle, rig.toasts);
    EXPECT_FALSE(solutions.isWorking(key));
    // Neither case gets as far as asking the app to quit, because it could not be brought back
    // afterwards.
    EXPECT_TRUE(rig.apps.calls.empty());
    EXPECT_FALSE(rig.toasts.current());
}

TEST_F(SolutionActionsTest, AQuitRunsOnceWhileInFlightAndWritesOneJournalLine)
{
    solutions.quit(app, rig.toasts);
    EXPECT_TRUE(solutions.isWorking(key));
    solutions.quit(app, rig.toasts);
    // The relaunch is ignored too, since the quit already holds the working mark for this app. One
    // request and one journal line remain from three presses.
    solutions.relaunch(app, rig.toasts);
    EXPECT_EQ(rig.apps.count(Call::terminate), 1);
    auto end = rig.endAt(0.5, 42);
    rig.timers.advance(1);
    EXPECT_FALSE(solutions.isWorking(key));
    ASSERT_EQ(rig.history.entries().size(), 1u);
    EXPECT_EQ(rig.history.entries()[0].title, QStringLiteral("Pages quitté"));
}

TEST_F(SolutionActionsTest, LooksUpTheInstalledAppAndItsIconOffTheMainThread)
{
    rig.apps.install(QStringLiteral("/usr/share/applications/pages.desktop"), key);
    // The outer optional tells whether the answer has arrived, the inner one whether an app was
    // found.
    std::optional<std::optional<ProtectedApp>> found;
    solutions.lookUpProtected(key, &solutions, [&](std::optional<ProtectedApp> app) { found = app; });
    ASSERT_TRUE(waitUntil([&] { return found.has_value(); }));
    ASSERT_TRUE(found->has_value());
    EXPECT_EQ((*found)->bundleID, key);
    // Emptied so that the next wait ends on the second answer and not on the first.
    found.reset();
    solutions.lookUpProtected(QStringLiteral("org.example.Unknown"), &solutions,
                              [&](std::optional<ProtectedApp> app) { found = app; });
    ASSERT_TRUE(waitUntil([&] { return found.has_value(); }));
    EXPECT_FALSE(found->has_value());
}

} // namespace
