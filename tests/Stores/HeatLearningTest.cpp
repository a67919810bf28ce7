/*
 * Feeds hand-made snapshots and stored day figures to HeatLearning and checks how it counts, saves
 * and judges. recordHeat() and recordThrottling() add to buffers in memory, which go to the
 * defaults under the day's date once a save is due; heatCheck() and coolingCheck() turn the stored
 * days into a verdict. The fixture's defaults are the state both sides share, so the table tests
 * clear them before each row. Throttling that lasts two minutes also leaves an inbox notice and,
 * under some conditions, a notification. Snapshots take their date from the fake clock, so a gap
 * exists only where a test moves it.
 */
#include "Stores/HeatLearning.h"

#include "Stores/InboxStore.h"
#include "Stores/Preferences.h"
#include "FakeApps.h"
#include "FakeClock.h"
#include "FakeNotificationCenter.h"
#include "MemoryDefaults.h"
#include "System/SystemSnapshot.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Status = HealthCheck::Status;

namespace {

// The no-break space that French texts put between a figure and its unit. An ordinary space in its
// place would look the same in a failure message but not compare equal.
const QString nbsp = QStringLiteral("\u00A0");

// The order of the members matters: they are built from top to bottom, and the inbox and the
// preferences take references to members declared above them.
class HeatLearningTest : public ::testing::Test {
protected:
    FakeClock clock;
    MemoryDefaults defaults;
    // Apart from the learning's own defaults, so that a test can clear those, or expect them
    // empty, whatever the inbox stores.
    MemoryDefaults inboxDefaults;
    InboxStore inbox{inboxDefaults, clock};
    FakeNotificationCenter notifications;
    bool inFront = false;
    FakeApps apps;
    MemoryDefaults preferenceDefaults;
    Preferences preferences{preferenceDefaults, apps};

    // The callback captures the fixture and not the local object, so it stays valid after the
    // return, and it reads inFront at the moment it is called.
    HeatLearning make(bool records = true)
    {
        HeatLearning learning({defaults, clock, inbox, notifications, [this] { return inFront; }}, records);
        learning.setPreferences(&preferences);
        return learning;
    }

    SystemSnapshot snapshot(double cpu, ThermalLevel thermal = ThermalLevel::nominal,
                            std::optional<int> limit = std::nullopt)
    {
        SystemSnapshot s;
        s.date = clock.now();
        s.cpu = cpu;
        s.thermal = thermal;
        s.cpuSpeedLimit = limit;
        return s;
    }

    // Writes the stored form directly: a map from an ISO date to two figures. For heat they are
    // snapshots at rest and hot ones among them; for throttling, seconds seen and seconds
    // throttled. Whatever the key held before is replaced.
    void storeDays(const QString& key, const std::vector<std::pair<QString, QVariantList>>& days)
    {
        QVariantMap map;
        for (const auto& [day, figures] : days)
            map.insert(day, figures);
        defaults.values.insert(key, map);
    }

    // A missing key gives an empty map, so the comparison fails in the test rather than the read.
    QVariantMap stored(const QString& key) { return defaults.values.value(key).toMap(); }
};

} // namespace

TEST_F(HeatLearningTest, RestAndHotSnapshotsAreSavedEveryFiveMinutes)
{
    HeatLearning learning = make();
    // Below 15 counts as rest, and a fair thermal state makes it hot too. With the 3 further down
    // that gives two at rest, one of them hot.
    learning.recordHeat(snapshot(14.9, ThermalLevel::fair));
    learning.recordHeat(snapshot(15));  // not at rest
    learning.recordHeat(snapshot(3));
    EXPECT_EQ(learning.heatBuffer().rest, 2);
    EXPECT_EQ(learning.heatBuffer().hot, 1);
    EXPECT_FALSE(defaults.values.contains(HeatLearning::heatKey));

    // Exactly 300 s is enough for a save. The snapshot that triggers it is counted first, hence 3
    // at rest in the store, 2 from before and this one.
    clock.advance(300);
    learning.recordHeat(snapshot(1));
    EXPECT_EQ(stored(HeatLearning::heatKey).value(QStringLiteral("2026-03-02")).toList(),
              (QVariantList{qlonglong(3), qlonglong(1)}));
    // The buffer is emptied by the save; otherwise the next one would add the same snapshots
    // again.
    EXPECT_EQ(learning.heatBuffer().rest, 0);
}

TEST_F(HeatLearningTest, ThrottlingCountsGapsCappedAndNeverNegative)
{
    HeatLearning learning = make();
    // A speed limit of 94 is throttling even while the thermal state is nominal; 95 is not.
    learning.recordThrottling(snapshot(50, ThermalLevel::nominal, 94)); // first: 0 s, starts an episode
    EXPECT_EQ(learning.throttleBuffer().seen, 0);
    EXPECT_TRUE(learning.throttledSince());
    clock.advance(45);
    // The gap of 45 s counts as 30, the cap. It goes to the state of the snapshot that ends it, so
    // nothing is throttled although the one before was.
    learning.recordThrottling(snapshot(50, ThermalLevel::fair, 95)); // not throttled
    EXPECT_EQ(learning.throttleBuffer().seen, 30);
    EXPECT_EQ(learning.throttleBuffer().throttled, 0);
    EXPECT_FALSE(learning.throttledSince());
    clock.advance(10);
    // A serious state is throttling without any speed limit. Its 10 s bring the totals to 40 s
    // seen and 10 s throttled, the figures saved below.
    learning.recordThrottling(snapshot(50, ThermalLevel::serious));
    EXPECT_EQ(learning.throttleBuffer().throttled, 10);

    // A clock set back an hour counts nothing and takes nothing away; the last save, now in the
    // future, counts as due: the buffer is written, not held for an hour.
    clock.wall = clock.wall.addSecs(-3600);
    learning.recordThrottling(snapshot(50, ThermalLevel::serious));
    EXPECT_EQ(stored(HeatLearning::throttleKey).value(QStringLiteral("2026-03-02")).toList(),
              (QVariantList{40.0, 10.0}));
    EXPECT_EQ(learning.throttleBuffer().seen, 0);
}

TEST_F(HeatLearningTest, HeatCheckByRestCountDaysAndShare)
{
    // A verdict needs 3,000 snapshots at rest spread over at least two days: 4 × 600 + 599 = 2,999
    // is too few, and 3,000 in one day is too narrow. Then 600 hot of 3,000, a fifth, warns and
    // 599 does not.
    const struct {
        const char* name;
        std::vector<std::pair<QString, QVariantList>> days;
        // False stands for a machine without a heat reading: the same 3,000 snapshots that would
        // say ok then say unknown.
        bool readable;
        Status status;
        const char* headline;
    } rows[] = {
        {"2,999 over 5 days",
         {{"2026-02-25", {600, 0}}, {"2026-02-26", {600, 0}}, {"2026-02-27", {600, 0}}, {"2026-02-28", {600, 0}},
          {"2026-03-01", {599, 0}}},
         true, Status::unknown, "Sorvel apprend votre ordinateur"},
        {"3,000 over 1 day", {{"2026-03-01", {3000, 0}}}, true, Status::unknown, "Sorvel apprend votre ordinateur"},
        {"600 hot", {{"2026-02-28", {1500, 300}}, {"2026-03-01", {1500, 300}}}, true, Status::warn,
         "Il chauffe même au repos"},
        {"599 hot", {{"2026-02-28", {1500, 300}}, {"2026-03-01", {1500, 299}}}, true, Status::ok,
         "Il reste frais au repos"},
        {"no sensor", {{"2026-02-28", {1500, 0}}, {"2026-03-01", {1500, 0}}}, false, Status::unknown,
         "Sorvel apprend votre ordinateur"},
        // Entries that do not read are skipped, not summed as zero or NaN.
        {"bad entries skipped",
         {{"2026-02-27", {1000.5, 0}},
          {"2026-02-28", {1500, 0}},
          {"2026-03-01", {1500}},
          {"2026-03-02", {std::numeric_limits<double>::quiet_NaN(), 0}}},
         true, Status::unknown, "Sorvel apprend votre ordinateur"},
        {"any integer width", {{"2026-02-28", {qlonglong(1500), 0u}}, {"2026-03-01", {short(1500), qulonglong(0)}}},
         true, Status::ok, "Il reste frais au repos"},
    };
    // In the row of bad entries a fraction, a single figure and a NaN are left out, so 1,500
    // snapshots of one day remain, too few for a verdict.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        defaults.values.clear();
        storeDays(HeatLearning::heatKey, row.days);
        HeatLearning learning = make();
        const HealthCheck check = learning.heatCheck(row.readable);
        EXPECT_EQ(check.kind, HealthCheck::Kind::heat);
        EXPECT_EQ(check.title, QStringLiteral("Chaleur au repos"));
        EXPECT_EQ(check.status, row.status);
        EXPECT_EQ(check.headline, QString::fromUtf8(row.headline));
        EXPECT_EQ(check.action, std::nullopt);
    }
}

TEST_F(HeatLearningTest, CoolingCheckByTotalAndHeavyDays)
{
    // Each day has 7,200 s seen, so three days make 21,600 s, just the six hours a verdict needs;
    // the last row has one second less.
    const auto days = [](std::vector<double> throttled) {
        std::vector<std::pair<QString, QVariantList>> list;
        int day = 1;
        for (double t : throttled)
            list.push_back({QStringLiteral("2026-02-%1").arg(day++, 2, 10, QLatin1Char('0')), {7200.0, t}});
        return list;
    };
    // The total decides these rows: 3 × 599 = 1,797 s and 600 + 600 + 500 = 1,700 s stay ok, while
    // 4 × 450 = 1,800 s warns without any day reaching 600. Durations are cut down, not rounded:
    // 10,740 s is 179 minutes and reads as 2 h.
    const struct {
        const char* name;
        std::vector<std::pair<QString, QVariantList>> days;
        Status status;
        QString headline;
    } rows[] = {
        {"1,799 s", days({1799, 0, 0}), Status::ok, QStringLiteral("Jamais ralenti par la chaleur")},
        {"1,800 s", days({1800, 0, 0}), Status::warn, QStringLiteral("Ralenti par la chaleur pendant 30") + nbsp + "min"},
        {"7,200 s", days({7200, 0, 0}), Status::warn, QStringLiteral("Ralenti par la chaleur pendant 2") + nbsp + "h"},
        {"179 minutes", days({10'740, 0, 0}), Status::warn,
         QStringLiteral("Ralenti par la chaleur pendant 2") + nbsp + "h"},
        {"three of 599", days({599, 599, 599}), Status::ok, QStringLiteral("Jamais ralenti par la chaleur")},
        {"two heavy days", days({600, 600, 500}), Status::ok, QStringLiteral("Jamais ralenti par la chaleur")},
        {"four of 450", days({450, 450, 450, 450}), Status::warn,
         QStringLiteral("Ralenti par la chaleur pendant 30") + nbsp + "min"},
        {"three heavy days", days({600, 600, 600}), Status::warn,
         QStringLiteral("Ralenti par la chaleur pendant 30") + nbsp + "min"},
        {"under six hours seen", {{"2026-03-01", {21'599.0, 0.0}}}, Status::unknown,
         QStringLiteral("Sorvel apprend votre ordinateur")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        defaults.values.clear();
        storeDays(HeatLearning::throttleKey, row.days);
        HeatLearning learning = make();
        const HealthCheck check = learning.coolingCheck();
        EXPECT_EQ(check.title, QStringLiteral("Refroidissement"));
        EXPECT_EQ(check.status, row.status);
        EXPECT_EQ(check.headline, row.headline);
    }
    // Without a way to tell throttling, even many stored hours say nothing.
    defaults.values.clear();
    // Four days make 28,800 s, more than the six hours needed, so the unknown comes from the false
    // argument alone.
    storeDays(HeatLearning::throttleKey, days({0, 0, 0, 0}));
    EXPECT_EQ(make().coolingCheck(false).status, Status::unknown);
    // Another type than a dictionary reads as empty.
    defaults.values.insert(HeatLearning::throttleKey, QStringLiteral("garbage"));
    EXPECT_EQ(make().coolingCheck().status, Status::unknown);
}

TEST_F(HeatLearningTest, TwoWeeksKeptAtSaveAndOldDaysCountUntilThen)
{
    // 4,010 snapshots at rest over three days and none hot, enough for an ok as long as the old
    // days are counted.
    storeDays(HeatLearning::heatKey, {{"2026-02-14", {2000, 0}}, {"2026-02-15", {2000, 0}}, {"2026-02-16", {10, 0}}});
    HeatLearning learning = make();
    clock.advance(3 * 86'400); // 2026-03-05: the oldest day kept is 2026-02-19
    EXPECT_EQ(learning.heatCheck().status, Status::ok); // no new save yet: the old days still count
    // Three days have gone by, so this one snapshot makes a save due. The save drops the three
    // dates, all before 2026-02-19, and writes today's.
    learning.recordHeat(snapshot(1));
    (void)learning.heatCheck();
    const QVariantMap days = stored(HeatLearning::heatKey);
    EXPECT_EQ(days.keys(), QStringList{QStringLiteral("2026-03-05")});
}

TEST_F(HeatLearningTest, NoticeBodyWithAndWithoutSpeedAndHelp)
{
    HeatLearning learning = make();
    preferences.setAutoThrottleApps(true);
    // The limit of 60 puts the speed into the first sentence, and automatic throttling adds the
    // sentence on background apps. The second case has neither, and both pieces disappear without
    // leaving a gap.
    EXPECT_EQ(learning.noticeBody(snapshot(50, ThermalLevel::serious, 60)),
              QStringLiteral("Le système a ralenti le processeur à 60") + nbsp
                  + QStringLiteral("% de sa vitesse pour le refroidir. Sorvel met au ralenti les apps en arrière-plan "
                                   "pour l'aider. Posez l'ordinateur sur une surface dure et dégagée ; si ça arrive souvent, "
                                   "un nettoyage de la ventilation l'aidera."));
    preferences.setAutoThrottleApps(false);
    EXPECT_EQ(learning.noticeBody(snapshot(50, ThermalLevel::serious)),
              QStringLiteral("Le système a ralenti le processeur pour le refroidir. Posez l'ordinateur sur une surface dure et "
                             "dégagée ; si ça arrive souvent, un nettoyage de la ventilation l'aidera."));
}

TEST_F(HeatLearningTest, NoticeAfterTwoMinutesAndNotificationOnlyWhenItShould)
{
    // Each row after the first changes one condition, which shows that the notification needs all
    // three: alerts on, the app not in front, and permission granted.
    const struct {
        const char* name;
        bool alerts;
        bool front;
        bool granted;
        bool posted;
    } rows[] = {
        {"background, granted", true, false, true, true},
        {"alerts off", false, false, true, false},
        {"app in front", true, true, true, false},
        {"refused", true, false, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MemoryDefaults freshInbox;
        InboxStore rowInbox(freshInbox, clock);
        FakeNotificationCenter rowNotifications;
        rowNotifications.grants = row.granted;
        preferences.setAlertsEnabled(row.alerts);
        inFront = row.front;
        // Built by hand, since make() is tied to the fixture's inbox and notifications while each
        // row needs its own.
        HeatLearning learning({defaults, clock, rowInbox, rowNotifications, [this] { return inFront; }}, true);
        learning.setPreferences(&preferences);
        // Snapshots at 0 to 110 s. The last advance leaves the clock at 120 s, so the next
        // snapshot is the first to complete two minutes.
        for (int i = 0; i < 12; ++i) {
            learning.recordThrottling(snapshot(80, ThermalLevel::serious));
            clock.advance(10);
        }
        EXPECT_TRUE(rowInbox.items().empty()); // 110 s so far
        learning.recordThrottling(snapshot(80, ThermalLevel::serious));
        // The permission's answer is taken in on a later turn: the turn is let run.
        QCoreApplication::sendPostedEvents();
        // The inbox item comes in every row; alerts, front and permission bear on the notification
        // alone.
        ASSERT_EQ(rowInbox.items().size(), 1u);
        EXPECT_EQ(rowInbox.items().front().kind, InboxItem::Kind::heat);
        EXPECT_EQ(rowInbox.items().front().title, QStringLiteral("Votre ordinateur chauffe et ralentit"));
        EXPECT_EQ(rowNotifications.posts.size(), row.posted ? 1u : 0u);
        // Later throttled snapshots of the episode add nothing within the day.
        clock.advance(10);
        learning.recordThrottling(snapshot(80, ThermalLevel::serious));
        QCoreApplication::sendPostedEvents();
        ASSERT_EQ(rowNotifications.posts.size(), row.posted ? 1u : 0u);
        if (row.posted) {
            EXPECT_EQ(rowNotifications.posts.front().identifier, HeatLearning::notificationID);
        }
    }
}

TEST_F(HeatLearningTest, NothingLearntWithoutRecords)
{
    HeatLearning learning = make(false);
    // 40 steps of 10 s go past both the two minutes of a notice and the five minutes of a save, so
    // either would have shown if it were not switched off.
    for (int i = 0; i < 40; ++i) {
        learning.recordHeat(snapshot(1, ThermalLevel::fair));
        learning.recordThrottling(snapshot(1, ThermalLevel::critical));
        clock.advance(10);
    }
    (void)learning.heatCheck();
    (void)learning.coolingCheck();
    EXPECT_TRUE(defaults.values.isEmpty());
    EXPECT_TRUE(inbox.items().empty());
}
