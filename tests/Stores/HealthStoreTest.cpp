/*
 * Runs HealthStore passes on fake facts, probes, timers and a fake clock, and checks what a pass
 * publishes, when it starts and which notice it leaves. A pass reads on a worker pool and waits
 * for the disk's verdict too, so a test that drives one by hand lets the pool empty, answers the
 * disk, then turns the event loop until isChecking() falls. Timers and clock are advanced apart:
 * the timers start passes and end the wait for the disk, the clock spaces the notices.
 */
#include "Stores/HealthStore.h"

#include "Stores/Router.h"
#include "HealthRig.h"
#include "MonitorRig.h"

#include <QCoreApplication>

#include <algorithm>

#include <gtest/gtest.h>

using Kind = HealthCheck::Kind;
using Status = HealthCheck::Status;
using Action = HealthCheck::Action;
using HealthRows::kinds;

namespace {

class HealthStoreTest : public ::testing::Test, protected HealthRig {
protected:
    // With records false the passes still run, but nothing is written under the learning keys. The
    // rig's second flag is true for every test here.
    HealthStore& make(bool records = true) { return HealthRig::make(records, true); }

    // The worker's reads come back through the event loop.
    bool filesRead() { return waitUntil([&] { return pool.activeThreadCount() == 0; }) && drain(); }
    // Several rounds, because an event handled in one may post another for the next. The result is
    // always true, only so that the call can close the && chain in filesRead().
    bool drain()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        return true;
    }
};

} // namespace

TEST_F(HealthStoreTest, PassPublishesChecksInKindOrderOffTheMainThread)
{
    machine.isLaptop = true;
    probes.battery = [] {
        BatteryStatus b;
        b.health = 0.9;
        return std::optional(b);
    };
    probes.reduceMotion = [] { return std::optional(false); };
    probes.fullDiskAccess = [] { return true; };
    probes.desktopItems = [] { return std::optional(75); };
    HealthStore& s = make();
    int published = 0;
    QObject::connect(&s, &HealthStore::checksChanged, [&] {
        ++published;
        EXPECT_TRUE(s.isChecking()); // checks first, then the pass ends
    });
    ASSERT_TRUE(pass(QStringLiteral("Verified")));
    EXPECT_EQ(published, 1);
    // The list follows the order of kinds, whatever order the reads end in; the indexes 0 and 2
    // used below rest on that.
    EXPECT_EQ(kinds(s.checks()), (std::vector{Kind::disk, Kind::backup, Kind::restart, Kind::heat, Kind::cooling,
                                              Kind::battery, Kind::system, Kind::display, Kind::desktop}));
    EXPECT_EQ(s.checks()[0].status, Status::ok);
    EXPECT_EQ(s.checks()[2].headline, QStringLiteral("Allumé depuis 3 jours"));
    EXPECT_EQ(s.lastCheck(), clock.now());
    // The fake notes the thread of its reads. The emptiness check after the loop matters: with no
    // thread noted, the loop would pass without testing anything.
    for (QThread* thread : facts.readThreads())
        EXPECT_NE(thread, QThread::currentThread());
    EXPECT_FALSE(facts.readThreads().empty());
}

TEST_F(HealthStoreTest, ADesktopWithNothingKnownHasSixChecks)
{
    machine.isLaptop = false;
    probes.battery = [] { return std::optional(BatteryStatus{}); }; // not a laptop: no battery check
    probes.desktopItems = [] { return std::optional(200); };       // no Full Disk Access: not listed
    HealthStore& s = make();
    ASSERT_TRUE(pass(std::nullopt));
    EXPECT_EQ(kinds(s.checks()),
              (std::vector{Kind::disk, Kind::backup, Kind::restart, Kind::heat, Kind::cooling, Kind::system}));
    // Disk, backup, heat and cooling are what is left to test here: with no verdict and nothing
    // learnt, each must say unknown rather than ok.
    for (const HealthCheck& c : s.checks()) {
        if (c.kind != Kind::restart && c.kind != Kind::system) {
            EXPECT_EQ(c.status, Status::unknown) << HealthCheck::kindText(c.kind).toStdString();
        }
    }
    EXPECT_TRUE(inbox.items().empty());
}

// What the machine says of its chip reaches the rules: on Apple's own chip there is no visual
// effects check, and the system check speaks of new versions to come.
TEST_F(HealthStoreTest, TheMachinesChipReachesTheRules)
{
    // A known reduce-motion value is what makes the display check possible at all, so its absence
    // in the second round can only come from the chip.
    probes.reduceMotion = [] { return std::optional(false); };
    machine.model = QStringLiteral("MacBookAir10,1");
    machine.knownRelease = OperatingSystemVersion{14, 5, 0};
    for (bool makersOwnChip : {false, true}) {
        SCOPED_TRACE(makersOwnChip);
        machine.isMakersOwnChip = makersOwnChip;
        HealthStore& s = make();
        ASSERT_TRUE(pass(QStringLiteral("Verified")));
        const std::vector<Kind> shown = kinds(s.checks());
        EXPECT_EQ(std::find(shown.begin(), shown.end(), Kind::display) != shown.end(), !makersOwnChip);
        const auto system = std::find_if(s.checks().begin(), s.checks().end(),
                                         [](const HealthCheck& c) { return c.kind == Kind::system; });
        ASSERT_NE(system, s.checks().end());
        // Comparing the equality with the flag tests both rounds: the message must appear for the
        // maker's own chip and must not for another.
        EXPECT_EQ(system->message == QStringLiteral("Votre ordinateur reçoit les nouvelles versions du système."), makersOwnChip);
    }
}

TEST_F(HealthStoreTest, FirstPassAtTwentySecondsThenEverySixHours)
{
    HealthStore& s = make();
    MonitorRig rig(clock);
    s.watch(rig.monitor, &rig.preferences);
    // 19.9 s and then 0.1 s bracket the first pass: nothing before 20 s, a start right at it.
    timers.advance(19.9);
    EXPECT_FALSE(s.isChecking());
    timers.advance(0.1);
    EXPECT_TRUE(s.isChecking());
    // The verdict is given only once the disk has been asked and the reads are over. The list of
    // disk requests grows over the test, so the second pass waits for a size of 2.
    ASSERT_TRUE(waitUntil([&] { return facts.disks.size() == 1 && pool.activeThreadCount() == 0; }));
    facts.answerDisk(QStringLiteral("Verified"));
    ASSERT_TRUE(waitUntil([&] { return !s.isChecking(); }));
    // The timers stand at 20 s, so this brings them to 21,599.9 s and the next 0.1 s to 21,600.
    // The six hours therefore run from watch(), not from the end of the first pass.
    timers.advance(21'600 - 20.1);
    EXPECT_FALSE(s.isChecking());
    timers.advance(0.1);
    EXPECT_TRUE(s.isChecking());
    ASSERT_TRUE(waitUntil([&] { return facts.disks.size() == 2 && pool.activeThreadCount() == 0; }));
    facts.answerDisk(QStringLiteral("Verified"));
    ASSERT_TRUE(waitUntil([&] { return !s.isChecking(); }));
    timers.advance(21'600);
    EXPECT_TRUE(s.isChecking());
}

TEST_F(HealthStoreTest, TwoRefreshesMakeOnePass)
{
    HealthStore& s = make();
    s.refresh();
    s.refresh();
    ASSERT_TRUE(waitUntil([&] { return pool.activeThreadCount() == 0; }));
    drain();
    EXPECT_EQ(facts.disks.size(), 1u);
    facts.answerDisk(QStringLiteral("Verified"));
    ASSERT_TRUE(waitUntil([&] { return !s.isChecking(); }));
    // Looked at again after the end, to show that the second refresh was dropped and not kept for
    // a pass of its own.
    EXPECT_EQ(facts.disks.size(), 1u);
}

// A disk service that never answers cannot hold the pass: at 10 s it publishes the disk as not
// known, and the late answer changes nothing.
TEST_F(HealthStoreTest, ASilentDiskIsUnknownAtTheDeadline)
{
    HealthStore& s = make();
    s.refresh();
    // The file reads must be over before time moves, so that the disk is the one thing the pass
    // still waits for.
    ASSERT_TRUE(filesRead());
    timers.advance(9.9);
    drain();
    EXPECT_TRUE(s.isChecking());
    timers.advance(0.1);
    ASSERT_TRUE(waitUntil([&] { return !s.isChecking(); }));
    ASSERT_FALSE(s.checks().empty());
    EXPECT_EQ(s.checks()[0].status, Status::unknown);
    const std::optional<QDateTime> published = s.lastCheck();

    facts.answerDisk(QStringLiteral("Failing"));
    drain();
    EXPECT_EQ(s.checks()[0].status, Status::unknown);
    EXPECT_EQ(s.lastCheck(), published);
    EXPECT_TRUE(inbox.items().empty());
    // And the next pass is not held either.
    ASSERT_TRUE(pass(QStringLiteral("Failing")));
    // The same verdict that was ignored when late counts when it comes in time.
    EXPECT_EQ(s.checks()[0].status, Status::important);
}

TEST_F(HealthStoreTest, AttentionAndTheOneNoticeOfAPass)
{
    const struct {
        const char* name;
        std::optional<QString> disk;
        double uptime;
        std::optional<QString> notice; // title
    } rows[] = {
        {"failing disk and long uptime", QStringLiteral("Failing"), 40 * 86'400,
         QStringLiteral("Votre disque montre des signes de faiblesse")},
        {"long uptime only", QStringLiteral("Verified"), 40 * 86'400, QStringLiteral("Allumé depuis 40 jours")},
        {"nothing serious", QStringLiteral("Verified"), 86'400, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The clock does not move between rows, yet the second row expects a notice just after the
        // first row's. A new inbox, checker and store for each row keep the earlier notice from
        // blocking it.
        MemoryDefaults rowInboxDefaults;
        InboxStore rowInbox(rowInboxDefaults, clock);
        facts.uptimeValue = row.uptime;
        // The rig's own members are replaced because pass() works on them.
        checker = std::make_unique<HealthChecker>(facts, machine, probes, timers, &pool);
        store = std::make_unique<HealthStore>(HealthStore::Services{*checker, rowInbox, defaults, clock, timers,
                                                                    notifications, [] { return false; }},
                                              true);
        ASSERT_TRUE(pass(row.disk));
        // Attention is wider than the notice: both checks are listed, while the inbox gets the
        // disk's title alone.
        if (row.disk == QStringLiteral("Failing")) {
            EXPECT_EQ(kinds(store->attention()), (std::vector{Kind::disk, Kind::restart}));
        }
        ASSERT_EQ(rowInbox.items().size(), row.notice ? 1u : 0u);
        if (row.notice) {
            EXPECT_EQ(rowInbox.items().front().kind, InboxItem::Kind::health);
            EXPECT_EQ(rowInbox.items().front().title, *row.notice);
        }
        EXPECT_TRUE(notifications.posts.empty());
    }
}

// All health notices share one time: a restart notice blocks a disk notice for a day.
TEST_F(HealthStoreTest, NoticesShareOneCooldown)
{
    make();
    facts.uptimeValue = 40 * 86'400;
    ASSERT_TRUE(pass(QStringLiteral("Verified")));
    ASSERT_EQ(inbox.items().size(), 1u);
    // One second short of a day: the failing disk is held back although the earlier notice was
    // about something else. The next second makes 86,400 and lets it through.
    clock.advance(86'399);
    ASSERT_TRUE(pass(QStringLiteral("Failing")));
    EXPECT_EQ(inbox.items().front().title, QStringLiteral("Allumé depuis 40 jours"));
    clock.advance(1);
    ASSERT_TRUE(pass(QStringLiteral("Failing")));
    EXPECT_EQ(inbox.items().front().title, QStringLiteral("Votre disque montre des signes de faiblesse"));
    // The disk's notice takes the place of the restart's; the two do not pile up.
    EXPECT_EQ(inbox.items().size(), 1u);
}

TEST_F(HealthStoreTest, PerformOpensTheFirstAddressOrGoesToTheBatteryScreen)
{
    HealthStore& s = make();
    Router router;
    // The one page known to the fake settings decides canPerform(), which is false for
    // openBackups. perform() does not stop at that: it still opens an address for openBackups,
    // hence the two entries expected below.
    settings.pages = {QStringLiteral("x-apple.systempreferences:com.apple.preference.universalaccess?Seeing_Display")};
    s.perform(Action::openBackups, router);
    s.perform(Action::openDisplaySettings, router);
    EXPECT_EQ(settings.opened,
              (QStringList{QStringLiteral("x-apple.systempreferences:com.apple.Time-Machine-Settings.extension"),
                           QStringLiteral("x-apple.systempreferences:com.apple.preference.universalaccess?"
                                          "Seeing_Display")}));
    EXPECT_FALSE(s.canPerform(Action::openBackups));
    EXPECT_TRUE(s.canPerform(Action::openDisplaySettings));
    EXPECT_TRUE(s.canPerform(Action::batteryScreen));
    s.perform(Action::batteryScreen, router);
    EXPECT_EQ(router.screen(), Screen::battery);
    // Still two: the battery screen is reached through the router and opens no settings address.
    EXPECT_EQ(settings.opened.size(), 2);
}

// "--snapshot": the passes run, nothing is learnt.
TEST_F(HealthStoreTest, SnapshotModeRunsPassesWithoutLearning)
{
    HealthStore& s = make(false);
    MonitorRig rig(clock);
    s.watch(rig.monitor, &rig.preferences);
    // A critical state gives the learning something to write, so the missing keys below are due to
    // the records flag and not to a quiet machine.
    rig.set([](SystemMonitor::Reading& r) { r.raw.thermal = ThermalLevel::critical; });
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(rig.sample());
        clock.advance(400);
    }
    EXPECT_FALSE(defaults.values.contains(HeatLearning::heatKey));
    EXPECT_FALSE(defaults.values.contains(HeatLearning::throttleKey));
    ASSERT_TRUE(pass(QStringLiteral("Verified")));
    EXPECT_FALSE(s.checks().empty());
}

TEST_F(HealthStoreTest, SnapshotsFeedTheLearning)
{
    HealthStore& s = make();
    MonitorRig rig(clock);
    s.watch(rig.monitor, &rig.preferences);
    // Samples fall at 0, 200 and 400 s; the last is past the five minutes between saves, so the
    // buffers reach the defaults.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(rig.sample());
        clock.advance(200);
    }
    EXPECT_TRUE(defaults.values.contains(HeatLearning::heatKey));
    EXPECT_TRUE(defaults.values.contains(HeatLearning::throttleKey));
    (void)s;
}
