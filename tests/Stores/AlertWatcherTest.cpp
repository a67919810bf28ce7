/*
 * Checks when a slowdown alert is raised and what it leaves in the journal, the inbox and the
 * notification center. The timing tests hand dated snapshots straight to evaluate() and count new
 * journal entries as alerts; the fake clock stands still meanwhile, so hold and spacing are
 * measured on the sample dates. Tables of cases use a fresh watcher for each row, while the stores
 * are shared and keep growing. Permission answers and posts come back through the event loop, so
 * those tests must let it run.
 */
#include "Stores/AlertWatcher.h"

#include "Stores/HistoryStore.h"
#include "Stores/InboxStore.h"
#include "FakeNotificationCenter.h"
#include "MonitorRig.h"
#include "TempAppFiles.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Permission = AlertWatcher::Permission;
using Authorization = NotificationCenter::Authorization;

AppUsage app(const QString& name, uint64_t memory = 1'000'000'000, std::optional<QString> bundleID = std::nullopt)
{
    AppUsage row;
    row.name = name;
    row.memory = memory;
    row.bundleID = std::move(bundleID);
    return row;
}

// Snapshots dated in seconds from the start of a run, fed to the watcher one by one; an alert shows as
// a new alert line in the journal.
class AlertWatcherTest : public ::testing::Test {
protected:
    FakeClock clock;
    MonitorRig rig{clock};
    TempAppFiles files;
    HistoryStore history{files, clock, false};
    InboxStore inbox{rig.defaults, clock};
    FakeNotificationCenter notifications;
    bool inFront = false;
    // The callback reads the field through this, so a test can move the app to the front or back
    // while the watcher lives.
    AlertWatcher watcher{rig.monitor, rig.preferences, history, inbox, notifications, clock,
                         [this] { return inFront; }};
    // Taken once, after the clock member exists; at() keeps dating from here even when a test
    // advances the clock.
    const QDateTime start = clock.now();

    SystemSnapshot at(double seconds, double load, int suggestions = 1) const
    {
        SystemSnapshot s;
        s.date = start.addMSecs(qint64(seconds * 1000));
        s.load = load;
        for (int i = 0; i < suggestions; ++i)
            s.suggestions.push_back(app(QStringLiteral("App %1").arg(i + 1)));
        return s;
    }

    // Snapshots every 2 s from 0 to `until`, each with one suggested app and a load of 70 unless
    // `shape` changes it (or the world) first. Returns the seconds at which an alert was raised.
    std::vector<double> play(AlertWatcher& w, double until, const std::function<void(SystemSnapshot&)>& shape = {})
    {
        std::vector<double> alerts;
        for (double t = 0; t <= until; t += 2) {
            SystemSnapshot s = at(t, 70);
            if (shape)
                shape(s);
            // The journal may already hold alerts of earlier rows, so only growth across this one
            // evaluate() counts.
            const size_t before = history.entries().size();
            w.evaluate(s);
            if (history.entries().size() > before)
                alerts.push_back(t);
        }
        return alerts;
    }

    // The braced return builds the watcher directly in the caller's variable, with no copy or
    // move. It has raised nothing yet, so no spacing carries over from an earlier row.
    AlertWatcher freshWatcher() { return {rig.monitor, rig.preferences, history, inbox, notifications, clock, {}}; }
};

// Each pair of rows puts the load on the threshold, which counts, and just under it, which never
// alerts. With samples every 2 s, normal holds 120 s and spaces alerts by 1800 s: 120, 1920, 3720.
// Discreet gives 180, then 3600 s later 3780. Attentive first alerts at 46, the first even second
// past a 45 s hold, then every 900 s.
TEST_F(AlertWatcherTest, EachSensitivityHoldsItsThresholdThenSpacesItsAlerts)
{
    const struct {
        AlertSensitivity sensitivity;
        double load;
        std::vector<double> alerts;
    } rows[] = {
        {AlertSensitivity::normal, 62, {120, 1920, 3720}},
        {AlertSensitivity::normal, 61.99, {}},
        {AlertSensitivity::discreet, 80, {180, 3780}},
        {AlertSensitivity::discreet, 79.9, {}},
        {AlertSensitivity::attentive, 50, {46, 946, 1846, 2746, 3646}},
        {AlertSensitivity::attentive, 49.9, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << alertSensitivityText(row.sensitivity).toStdString() << " " << row.load);
        rig.preferences.setAlertSensitivity(row.sensitivity);
        AlertWatcher w = freshWatcher();
        EXPECT_EQ(play(w, 4000, [&row](SystemSnapshot& s) { s.load = row.load; }), row.alerts);
    }
}

// One bad sample is enough to lose the 60 s already held: the next good one is at 62 s, and 62 +
// 120 gives 182. The run ends at 400 s, well inside the spacing, so a second alert can't appear.
TEST_F(AlertWatcherTest, ABreakInTheConditionStartsTheHoldAgain)
{
    const struct {
        const char* what;
        std::function<void(SystemSnapshot&)> atSixty;
    } rows[] = {
        {"a load just under the threshold", [](SystemSnapshot& s) { s.load = 61; }},
        {"no suggested app", [](SystemSnapshot& s) { s.suggestions.clear(); }},
        {"alerts switched off", [this](SystemSnapshot&) { rig.preferences.setAlertsEnabled(false); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        AlertWatcher w = freshWatcher();
        const auto alerts = play(w, 400, [&row, this](SystemSnapshot& s) {
            // Set before each sample, so the row that switches alerts off does so for the sample
            // at 60 s alone.
            rig.preferences.setAlertsEnabled(true);
            if (s.date == start.addSecs(60))
                row.atSixty(s);
        });
        EXPECT_EQ(alerts, std::vector<double>({182})) << "the hold restarts at 62 s";
    }
}

TEST_F(AlertWatcherTest, TheNextAlertNeedsBothTheSpacingAndANewHold)
{
    // The load returns at 1902 s, before the spacing ends at 1920 s. The alert comes at 1902 + 120
    // = 2022 s: the new hold may start inside the spacing, but both must be over.
    const auto alerts = play(watcher, 2400, [this](SystemSnapshot& s) {
        const qint64 t = start.secsTo(s.date);
        s.load = t <= 120 || t >= 1902 ? 70 : 20;
    });
    EXPECT_EQ(alerts, std::vector<double>({120, 2022}));

    // Samples far apart (the machine slept): the first one past the spacing only begins the new hold.
    AlertWatcher sparse = freshWatcher();
    // The alert at 120 s uses up its hold, and the next sample is only at 1920 s. The hold begins
    // there, so 2038 s is 118 s in and too early, and 2040 s is exactly 120 s.
    std::vector<double> raised;
    for (const double t : {0.0, 120.0, 1920.0, 2038.0, 2040.0}) {
        const size_t before = history.entries().size();
        sparse.evaluate(at(t, 70));
        if (history.entries().size() > before)
            raised.push_back(t);
    }
    EXPECT_EQ(raised, std::vector<double>({120, 2040}));
}

TEST_F(AlertWatcherTest, WaitsWhileTheAppIsInFrontThenAlertsWithoutANewHold)
{
    // The condition has held since 0 s and is due at 120 s. Being in front delays the alert but
    // doesn't clear the hold, so the first sample after 200 s raises it.
    const auto alerts = play(watcher, 400, [this](SystemSnapshot& s) { inFront = start.secsTo(s.date) <= 200; });
    EXPECT_EQ(alerts, std::vector<double>({202}));
}

TEST_F(AlertWatcherTest, AnAlertPostsRecordsAndAddsANotice)
{
    SystemSnapshot s = at(120, 70);
    // 1'610'612'736 bytes are 1.5 times 1024 cubed, hence the "1,5 Go" in the text.
    s.suggestions = {app("Safari", 1'610'612'736)};
    const QString text =
        QStringLiteral("Safari utilise 1,5\u00A0Go de mémoire. Sorvel peut alléger votre ordinateur en un clic.");
    // Moves the clock away from both sample dates, 0 s and 120 s, so the check on entry.date can
    // tell which of them was used.
    clock.advance(300);
    watcher.evaluate(at(0, 70));
    watcher.evaluate(s);

    ASSERT_EQ(history.entries().size(), 1u);
    const HistoryEntry& entry = history.entries()[0];
    EXPECT_EQ(entry.kind, HistoryEntry::Kind::alert);
    EXPECT_EQ(entry.title, QStringLiteral("Alerte : votre ordinateur ralentissait"));
    EXPECT_EQ(entry.detail, text);
    EXPECT_EQ(entry.date, clock.now()) << "the journal dates the alert by the clock, not the sample";
    EXPECT_FALSE(entry.undo);
    EXPECT_FALSE(entry.undone);
    EXPECT_EQ(entry.memoryFreed + entry.diskFreed + entry.startupRemoved, 0);

    ASSERT_EQ(inbox.items().size(), 1u);
    EXPECT_EQ(inbox.items()[0].kind, InboxItem::Kind::slowdown);
    EXPECT_EQ(inbox.items()[0].title, QStringLiteral("Votre ordinateur ralentit"));
    EXPECT_EQ(inbox.items()[0].body, text);

    EXPECT_EQ(notifications.requests, 1);
    // The request is counted at once, but the post follows only when the permission answer has
    // come through the event loop.
    ASSERT_TRUE(waitUntil([&] { return !notifications.posts.empty(); }));
    EXPECT_EQ(notifications.posts,
              std::vector<FakeNotificationCenter::Post>({{"sorvel.slowdown", "Votre ordinateur ralentit", text}}));
}

TEST_F(AlertWatcherTest, WithoutPermissionTheJournalAndTheInboxStillKeepEachAlert)
{
    // A refusal doesn't stop the next alert from asking again, hence two requests for two alerts.
    // The event loop runs before the check so that a post wrongly sent would have its chance to
    // show up.
    notifications.grants = false;
    const auto alerts = play(watcher, 2000);
    ASSERT_EQ(alerts, std::vector<double>({120, 1920}));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(notifications.requests, 2);
    EXPECT_TRUE(notifications.posts.empty());
    ASSERT_EQ(history.entries().size(), 2u);
    EXPECT_EQ(history.entries()[1].title, QStringLiteral("Alerte : votre ordinateur ralentissait"));
    ASSERT_EQ(inbox.items().size(), 1u) << "one slowdown notice, replaced by the newer one";
    EXPECT_EQ(inbox.items()[0].date, clock.now());
}

// A single app is named with its memory, several only by name. Instances sharing an identifier are
// merged before the list is cut to three: in Hog, Mail, Hog, Notes the second Hog takes no place,
// so Notes is still named.
TEST_F(AlertWatcherTest, TheMessageNamesTheFirstThreeSuggestedApps)
{
    const QString closing = QStringLiteral(" Sorvel peut alléger votre ordinateur en un clic.");
    const struct {
        std::vector<AppUsage> suggestions;
        QString text;
    } rows[] = {
        {{app("Safari", 1'610'612'736)}, "Safari utilise 1,5\u00A0Go de mémoire." + closing},
        {{app("Xcode", 536'870'912)}, "Xcode utilise 512\u00A0Mo de mémoire." + closing},
        {{app("Safari"), app("Mail")}, "Safari et Mail utilisent l'essentiel de la mémoire." + closing},
        {{app("Safari"), app("Mail"), app("Notes")},
         "Safari, Mail et Notes utilisent l'essentiel de la mémoire." + closing},
        {{app("Safari"), app("Mail"), app("Notes"), app("Musique")},
         "Safari, Mail et Notes utilisent l'essentiel de la mémoire." + closing},
        // Two separately started instances of one app are one app, their memory together.
        {{app("Hog", 805'306'368, "org.example.Hog"), app("Hog", 805'306'368, "org.example.Hog")},
         "Hog utilise 1,5\u00A0Go de mémoire." + closing},
        {{app("Hog", 1, "org.example.Hog"), app("Mail", 1, "com.apple.mail"), app("Hog", 1, "org.example.Hog"),
          app("Notes", 1, "com.apple.Notes")},
         "Hog, Mail et Notes utilisent l'essentiel de la mémoire." + closing},
        // Rows without an identifier are processes of their own, never merged.
        {{app("python3"), app("python3")}, "python3 et python3 utilisent l'essentiel de la mémoire." + closing},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(AlertWatcher::message(row.suggestions), row.text);
    }
}

TEST_F(AlertWatcherTest, ReadsThePermissionLaterOnTheMainThread)
{
    const struct {
        Authorization status;
        Permission permission;
    } rows[] = {
        {Authorization::notDetermined, Permission::unknown},
        {Authorization::denied, Permission::denied},
        {Authorization::allowed, Permission::allowed},
    };
    for (const auto& row : rows) {
        notifications.status = row.status;
        std::vector<Permission> answers;
        AlertWatcher::permission(notifications, &watcher, [&answers](Permission p) {
            EXPECT_EQ(QThread::currentThread(), qApp->thread());
            answers.push_back(p);
        });
        EXPECT_TRUE(answers.empty()) << "never from within the call";
        ASSERT_TRUE(waitUntil([&] { return !answers.empty(); }));
        // Runs the loop once more so that a second answer, if there were one, would make the
        // comparison below fail.
        QCoreApplication::processEvents();
        EXPECT_EQ(answers, std::vector<Permission>({row.permission}));
    }
}

// Without an identifier the address ends after "id=" and is still opened. An identifier with a
// space yields no address, and then the list of opened settings stays at two.
TEST_F(AlertWatcherTest, OpensTheNotificationSettingsOfTheAppByItsAddress)
{
    const QString base = QStringLiteral("x-apple.systempreferences:com.apple.preference.notifications?id=");
    AlertWatcher::openSystemSettings(notifications, QStringLiteral("org.sorvel.Sorvel"));
    AlertWatcher::openSystemSettings(notifications, std::nullopt);
    EXPECT_EQ(notifications.settingsOpened, std::vector<QString>({base + "org.sorvel.Sorvel", base}));

    EXPECT_EQ(AlertWatcher::settingsAddress(QStringLiteral("org sorvel")), std::nullopt);
    AlertWatcher::openSystemSettings(notifications, QStringLiteral("org sorvel"));
    EXPECT_EQ(notifications.settingsOpened.size(), 2u) << "no address, nothing opened";
}

// The watcher reads the snapshot the monitor already holds when it is made: the hold counts from it.
TEST(AlertWatcherWiring, FollowsTheMonitorFromItsCurrentSnapshot)
{
    FakeClock clock;
    MonitorRig rig(clock);
    rig.preferences.setAlertSensitivity(AlertSensitivity::attentive);
    rig.addBusyApp(4242, "Lourde");
    rig.set([](SystemMonitor::Reading& r) { r.raw.pressure = MemoryPressure::critical; });
    ASSERT_TRUE(rig.sample());
    ASSERT_GE(rig.monitor.snapshot()->load, 50);
    ASSERT_EQ(rig.monitor.snapshot()->suggestions.size(), 1u);

    TempAppFiles files;
    HistoryStore history(files, clock, false);
    InboxStore inbox(rig.defaults, clock, false);
    FakeNotificationCenter notifications;
    AlertWatcher watcher(rig.monitor, rig.preferences, history, inbox, notifications, clock, [] { return false; });

    // The attentive hold is 45 s and only this much time passes between the two samples. The alert
    // can therefore come only if the snapshot taken before the watcher existed began the hold.
    clock.advance(45);
    ASSERT_TRUE(rig.sample());
    ASSERT_EQ(history.entries().size(), 1u);
    EXPECT_EQ(history.entries()[0].detail,
              QStringLiteral("Lourde utilise 477\u00A0Mo de mémoire. Sorvel peut alléger votre ordinateur en un clic."));
}

} // namespace
