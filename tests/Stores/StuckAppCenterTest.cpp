/*
 * Checks StuckAppCenter with fake apps and a clock that moves on request, so waits of minutes pass
 * at once. An app reaches the center in two ways: checkHangs sees it hung through repeated
 * snapshots for 120 s, or appDidNotQuit hands it over after a failed quit. Either way fills
 * current(), and dismiss, forceQuit, waitMore, saveThenQuit or keepOpen then acts on that app.
 * Results are read from toasts, history and notifications. Set activity.hung before a hand-over,
 * because it decides the reason, and advance rig.timers before expecting a timed result.
 */
#include "Stores/StuckAppCenter.h"
#include "Stores/Preferences.h"
#include "FakeActivity.h"
#include "FakeNotificationCenter.h"
#include "MemoryDefaults.h"
#include "ReliefRig.h"
#include "System/HangDetector.h"
#include "System/SystemSnapshot.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

namespace {

using Reason = StuckApp::Reason;

// The center stays silent while both flags are true, and one of them turning false is enough for a
// notification. The lambdas read the flags when called, so a test can flip them midway. Members
// are built in declaration order: center needs rig, hangs and notifications to exist first.
class StuckAppCenterTest : public ::testing::Test {
protected:
    ReliefRig rig;
    FakeActivity activity;
    HangDetector hangs{activity};
    FakeNotificationCenter notifications;
    bool active = true;
    bool windowVisible = true;
    StuckAppCenter center{rig.actions, hangs, notifications, [this] { return active; }};

    void SetUp() override
    {
        center.setToasts(&rig.toasts);
        center.setMainWindowVisible([this] { return windowVisible; });
        rig.actions.setHandOver([this](const RunningApplication& app, const QString& name, int64_t memory) {
            center.appDidNotQuit(app, name, memory);
        });
    }

    SystemSnapshot snapshot(std::initializer_list<int32_t> pids)
    {
        SystemSnapshot s;
        for (int32_t pid : pids)
            s.apps.push_back(ReliefRig::row(pid, QStringLiteral("App%1").arg(pid), 100));
        return s;
    }

    // Snapshots every 10 s from now for `seconds`.
    void sampleFor(double seconds, std::initializer_list<int32_t> pids)
    {
        // The check comes before the step, so sampleFor(120) checks at 0, 10 and so on up to 110
        // s, and leaves the clock at 120 s with no check made there.
        for (double t = 0; t < seconds; t += 10) {
            center.checkHangs(snapshot(pids));
            rig.timers.advance(10);
        }
    }

    // Goes straight to the center without a quit. Name and memory are the same for any pid, so
    // toasts after this call say Pages.
    void handOver(int32_t pid, const QString& path = QStringLiteral("/apps/a.desktop"))
    {
        center.appDidNotQuit(*ReliefRig::row(pid, "Pages", 700, path).runningApp, "Pages", 700);
    }
};

TEST_F(StuckAppCenterTest, ShowsAnAppUnresponsiveFor120sAndStartsAgainAfterOneAnswer)
{
    activity.hung = {5};
    sampleFor(120, {5}); // snapshots at 0..110 s
    EXPECT_FALSE(center.current());
    active = false;
    center.checkHangs(snapshot({5})); // at 120 s
    ASSERT_TRUE(center.current());
    EXPECT_EQ(center.current()->reason, Reason::notResponding);
    EXPECT_EQ(center.current()->memory, 0);
    ASSERT_TRUE(waitUntil([&] { return !notifications.posts.empty(); }));
    EXPECT_EQ(notifications.posts[0].identifier, "sorvel.stuck");
    EXPECT_EQ(notifications.posts[0].title, "App5 ne répond plus");
    EXPECT_EQ(notifications.posts[0].body, "Il est bloqué depuis 2 minutes. Sorvel peut le forcer à quitter.");

    // Another app, unresponsive 119 s then answering once, starts from zero.
    center.dismiss();
    activity.hung = {6};
    sampleFor(120, {6});
    activity.hung = {};
    // App 6 was checked from 120 to 230 s on the clock, and this answer at 240 s clears its count.
    // The hang begins again at 240 s and the last check is at 350 s, so 110 s have run, short of
    // the 120 needed.
    center.checkHangs(snapshot({6}));
    activity.hung = {6};
    sampleFor(110, {6});
    center.checkHangs(snapshot({6}));
    EXPECT_FALSE(center.current());
}

TEST_F(StuckAppCenterTest, AClosedHangComesBackAfterItsQuietPeriodWithItsFirstDate)
{
    activity.hung = {5};
    const QDateTime start = rig.clock.now();
    sampleFor(130, {5});
    ASSERT_TRUE(center.current());
    EXPECT_TRUE(notifications.posts.empty()); // the user looks at the window: no notification
    center.dismiss();
    EXPECT_EQ(notifications.removed, std::vector<QString>{"sorvel.stuck"});
    sampleFor(590, {5});
    EXPECT_FALSE(center.current());
    // The dialog was closed at 130 s and the checks up to 710 s showed nothing. These run at 720,
    // 730 and 740 s, and the last is the first one past the quiet period.
    sampleFor(30, {5}); // quiet until 730 s, that moment included
    ASSERT_TRUE(center.current());
    // The start of the hang survives the dismissal. The clock now stands at 750 s, which rounds
    // down to 12 minutes.
    EXPECT_EQ(center.current()->since, start);
    EXPECT_EQ(center.duration(center.current()->since), "12 minutes");
}

TEST_F(StuckAppCenterTest, NotificationsFollowTheSettingAndThePermission)
{
    MemoryDefaults defaults;
    Preferences preferences(defaults, rig.apps);
    preferences.setAlertsEnabled(false);
    center.setPreferences(&preferences);
    windowVisible = false;
    activity.hung = {5};
    sampleFor(130, {5});
    ASSERT_TRUE(center.current()); // the dialog shows all the same
    // Lets queued events run first, so that a count of zero does not merely come from looking too
    // early.
    QCoreApplication::processEvents();
    EXPECT_EQ(notifications.requests, 0);

    center.dismiss();
    preferences.setAlertsEnabled(true);
    notifications.grants = false;
    activity.hung = {6};
    sampleFor(130, {6});
    ASSERT_TRUE(center.current());
    ASSERT_TRUE(waitUntil([&] { return notifications.requests == 1; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(notifications.posts.empty());
}

TEST_F(StuckAppCenterTest, HandOverReasonsAndTheFollowingLoop)
{
    handOver(7);
    ASSERT_TRUE(center.current());
    EXPECT_EQ(center.current()->reason, Reason::unsavedWork);
    EXPECT_EQ(center.current()->memory, 700);
    const QUuid first = center.current()->id;

    // A hand-over replaces the app shown at once, whatever the quiet periods.
    activity.hung = {8};
    handOver(8);
    EXPECT_NE(center.current()->id, first);
    EXPECT_EQ(center.current()->reason, Reason::notResponding);
    rig.apps.end(7);
    rig.timers.advance(0.5);
    EXPECT_TRUE(center.current()); // the replaced app's loop has ended

    // An app that was hung and then ended gets a toast but no history entry. The answering app 9
    // below gets both, with its 700 counted as freed.
    rig.apps.end(8);
    rig.timers.advance(0.5);
    EXPECT_FALSE(center.current());
    EXPECT_EQ(rig.toastText(), "Pages s'est fermé");
    EXPECT_TRUE(rig.history.entries().empty());

    activity.hung = {};
    handOver(9);
    rig.apps.end(9);
    rig.timers.advance(0.5);
    EXPECT_EQ(rig.toastText(), "Pages quitté");
    ASSERT_EQ(rig.history.entries().size(), 1u);
    EXPECT_EQ(rig.history.entries().front().title, "Pages quitté");
    EXPECT_EQ(rig.history.entries().front().memoryFreed, 700);

    handOver(9); // has ended: nothing
    EXPECT_FALSE(center.current());
}

TEST_F(StuckAppCenterTest, AQuitStillOpenAt3sIsHandedOver)
{
    QObject context;
    std::optional<AppActions::QuitOutcome> outcome;
    // Goes through AppActions instead of handOver: the hook installed in SetUp must pass the app
    // to the center once 3 s have gone by.
    rig.actions.quitWithToast(ReliefRig::row(4, "Texte", 10), rig.toasts, &context,
                              [&](AppActions::QuitOutcome o) { outcome = o; });
    rig.timers.advance(3);
    EXPECT_EQ(outcome, AppActions::QuitOutcome::stillRunning);
    ASSERT_TRUE(center.current());
    EXPECT_EQ(center.current()->reason, Reason::unsavedWork);
    EXPECT_EQ(center.current()->name, "Texte");
}

// Rows are filled by position, so the field order must match the table below. An empty path means
// there is nothing to reopen, and title is not read when ends is false.
struct ForceCase {
    const char* name;
    Reason reason;
    bool ends;
    QString path;
    const char* toast;
    const char* title;
};

class StuckAppForceQuit : public StuckAppCenterTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(StuckAppForceQuit, JournalsAndSaysHowItWent)
{
    const ForceCase c = GetParam();
    // The reason is produced through the detector: pid 3 in the set gives notResponding, an empty
    // set gives unsavedWork.
    activity.hung = c.reason == Reason::notResponding ? std::set<int32_t>{3} : std::set<int32_t>{};
    if (!c.ends)
        rig.apps.survivesForce.insert(3);
    handOver(3, c.path);
    center.forceQuit();
    EXPECT_FALSE(center.current());
    EXPECT_EQ(rig.apps.count(FakeApps::Call::forceTerminate), 1);
    // An app that ends is reported with no time advanced. One that survives gets 3 s: silence at
    // 2.9 s, then the failure toast at 3.0 s.
    if (!c.ends) {
        rig.timers.advance(2.9);
        EXPECT_FALSE(rig.toasts.current());
        rig.timers.advance(0.1);
    }
    EXPECT_EQ(rig.toastText(), c.toast);
    if (!c.ends) {
        EXPECT_TRUE(rig.history.entries().empty());
        return;
    }
    ASSERT_EQ(rig.history.entries().size(), 1u);
    const HistoryEntry& e = rig.history.entries().front();
    EXPECT_EQ(e.title, c.title);
    // A forced quit claims no freed memory, although the hand-over gave 700.
    EXPECT_EQ(e.memoryFreed, 0);
    // Undoing means reopening from the path, so without one neither the entry nor the toast offers
    // it.
    EXPECT_EQ(e.undo.has_value(), !c.path.isEmpty());
    EXPECT_EQ(rig.toasts.current()->actionLabel.has_value(), !c.path.isEmpty());
    if (!c.path.isEmpty()) {
        // Pressing the toast's button must also mark the history entry as undone.
        rig.toasts.runAction();
        EXPECT_EQ(rig.toastText(), "Pages a été rouvert");
        EXPECT_TRUE(rig.history.entries().front().undone);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StuckAppForceQuit,
    ::testing::Values(ForceCase{"unsaved", Reason::unsavedWork, true, "/apps/p.desktop", "Pages a quitté sans enregistrer",
                                "Pages quitté sans enregistrer"},
                      ForceCase{"hung", Reason::notResponding, true, "/apps/p.desktop", "Pages a été forcé à quitter",
                                "Pages forcé à quitter"},
                      ForceCase{"noLocation", Reason::notResponding, true, "", "Pages a été forcé à quitter",
                                "Pages forcé à quitter"},
                      ForceCase{"survives", Reason::notResponding, false, "/apps/p.desktop",
                                "Pages n'a pas pu être fermé", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StuckAppCenterTest, WaitMoreRechecksOnce30sAfterTheLastPress)
{
    activity.hung = {3};
    handOver(3);
    const QUuid id = center.current()->id;
    center.waitMore();
    ASSERT_TRUE(center.current()->recheckAt);
    // With presses at 0 and 20 s the check falls at 50 s. At 49.9 s recheckAt is still set, so the
    // check due at 30 s from the first press was replaced, not added to.
    rig.timers.advance(20);
    center.waitMore();
    rig.timers.advance(29.9);
    EXPECT_TRUE(center.current()->recheckAt);
    rig.timers.advance(0.1);
    // Still hung: the choice comes back, same showing.
    ASSERT_TRUE(center.current());
    EXPECT_EQ(center.current()->id, id);
    EXPECT_FALSE(center.current()->recheckAt);

    center.waitMore();
    activity.hung = {};
    rig.timers.advance(30);
    EXPECT_FALSE(center.current());
    EXPECT_EQ(rig.toastText(), "Pages répond de nouveau");

    // Ends during the wait: only the following loop's toast, no re-check.
    activity.hung = {4};
    handOver(4);
    center.waitMore();
    rig.apps.end(4);
    rig.timers.advance(0.5);
    EXPECT_EQ(rig.toastText(), "Pages s'est fermé");
    // The clock reaches 30.5 s after the press. A toast from a re-check at 30 s would still be on
    // show, while the closing toast has had time to leave.
    rig.timers.advance(30);
    EXPECT_FALSE(rig.toasts.current()); // no re-check toast came after it
}

TEST_F(StuckAppCenterTest, SaveThenQuitAndKeepOpenBringTheAppForward)
{
    handOver(3);
    center.saveThenQuit();
    EXPECT_FALSE(center.current());
    EXPECT_EQ(rig.apps.count(FakeApps::Call::activate), 1);
    EXPECT_EQ(rig.toastText(), "Enregistrez dans Pages : il quittera ensuite");
    // The app is still followed long after saveThenQuit: an end at 540 s is journaled, while the
    // one at 601 s further down adds no entry.
    auto end = rig.endAt(540, 3);
    rig.timers.advance(540.5);
    ASSERT_EQ(rig.history.entries().size(), 1u);
    EXPECT_EQ(rig.history.entries().front().detail, "Après enregistrement");
    EXPECT_EQ(rig.history.entries().front().memoryFreed, 700);
    EXPECT_EQ(rig.toastText(), "Pages quitté");

    handOver(4);
    center.saveThenQuit();
    auto late = rig.endAt(601, 4);
    rig.timers.advance(602);
    EXPECT_EQ(rig.history.entries().size(), 1u);

    handOver(5);
    center.keepOpen();
    EXPECT_EQ(rig.toastText(), "Dans Pages, choisissez « Annuler » pour le garder ouvert");
    EXPECT_EQ(rig.apps.count(FakeApps::Call::activate), 3);
}

TEST(StuckAppDurationTest, WholeMinutesInWords)
{
    const QDateTime since(QDate(2026, 1, 1), QTime(10, 0), Qt::UTC);
    // Minutes round down and do not turn into hours: 125 * 60 + 59 s gives 125 minutes. Below 60
    // s, or with a start date still to come, the text stays vague instead of showing zero or a
    // negative number.
    const std::pair<int, const char*> rows[] = {
        {-5, "quelques secondes"}, {59, "quelques secondes"}, {60, "1 minute"}, {119, "1 minute"},
        {120, "2 minutes"},        {179, "2 minutes"},        {125 * 60 + 59, "125 minutes"},
    };
    for (const auto& [seconds, text] : rows)
        EXPECT_EQ(StuckAppCenter::duration(since, since.addSecs(seconds)), text) << seconds;
}

} // namespace
