/*
 * Runs a SystemMonitor on scripted readings, a fake clock and fake timers, and checks when it
 * samples, what it publishes and what it remembers from one sample to the next. A reading is taken
 * on a worker and its result is published later, so the tests wait for it before they look at the
 * monitor. The fixture's process and app lists are the content of the next reading, and each
 * reading's number travels through the snapshot as its used memory. A semaphore can stop a reading
 * midway, which lets a test change something while a sample is under way.
 */
#include "System/SystemMonitor.h"

#include "Stores/Preferences.h"
#include "DrainWorkers.h"
#include "FakeApps.h"
#include "FakeClock.h"
#include "FakeTimers.h"
#include "MemoryDefaults.h"
#include "QtPrinting.h"
#include "System/AppProtection.h"
#include "WaitUntil.h"

#include <QSemaphore>

#include <atomic>
#include <mutex>

#include <gtest/gtest.h>

namespace {

// Pid and start time together identify a process. Tests that follow an app across samples pass the
// same pair here and to process(); the others leave the start at 0.
RunningApplication runningApp(int32_t pid, const QString& bundleID, const QString& name, uint64_t start = 0)
{
    RunningApplication app;
    app.pid = pid;
    app.startTime = start;
    app.bundleID = bundleID;
    app.localizedName = name;
    return app;
}

// The process is its own responsible process, which ties it to the running app built with the same
// pid.
ProcessSample process(int32_t pid, double cpu, uint64_t memory, uint64_t start = 0)
{
    ProcessSample p;
    p.pid = pid;
    p.startTime = start;
    p.responsiblePID = pid;
    p.path = QString("/opt/app%1/app").arg(pid);
    p.name = "app";
    p.cpu = cpu;
    p.memory = memory;
    return p;
}

TEST(SystemMonitorPause, FollowsTheFlagsAndTheBattery)
{
    SystemSnapshot onBattery;
    onBattery.battery = BatteryStatus{};
    onBattery.battery->onBattery = true;
    SystemSnapshot onMains;
    onMains.battery = BatteryStatus{};
    // Visible and live gives 1 s whatever the battery. Visible alone gives 2 s, or 3 on battery;
    // hidden gives 10 s, or 20 on battery, and live mode doesn't shorten that. No snapshot, or one
    // without a battery, counts as mains.
    const struct {
        bool visible, live;
        std::optional<SystemSnapshot> latest;
        double pause;
    } rows[] = {
        {true, true, onBattery, 1},       {true, true, std::nullopt, 1}, {true, false, onBattery, 3},
        {true, false, onMains, 2},        {true, false, SystemSnapshot{}, 2}, {false, true, onMains, 10},
        {false, true, onBattery, 20},     {false, false, std::nullopt, 10},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.visible << row.live << row.pause);
        EXPECT_EQ(SystemMonitor::pauseAfterSample(row.visible, row.live, row.latest), row.pause);
    }
}

// Each reading is numbered in the memory it reports; a reading can be held back to play a slow sample.
class SystemMonitorTest : public ::testing::Test {
protected:
    // The order of these members matters: timers, preferences and protection are built from
    // members declared above them.
    FakeClock clock;
    FakeTimers timers{clock};
    MemoryDefaults defaults;
    FakeApps apps;
    Preferences preferences{defaults, apps};
    AppProtection protection{[this](const QString& id) { return preferences.isProtected(id); }};

    // These three are atomic because read() uses them on the worker while the test's thread sets
    // or checks them.
    std::atomic<int> reads{0};
    std::atomic<bool> failNext{false};
    std::atomic<bool> holding{false};
    // Each permit lets one held reading go on.
    QSemaphore released;
    std::mutex lock;
    // Content of the next reading, together with running and onBattery. The tests change them only
    // while no reading is under way.
    std::vector<ProcessSample> processes;
    std::vector<RunningApplication> running;
    bool onBattery = false;

    std::unique_ptr<SystemMonitor> monitor;

    void SetUp() override
    {
        // Passes a change of the protected apps on to protection. The test that expects a new
        // sample after protecting an app depends on this link.
        QObject::connect(&preferences, &Preferences::protectedAppsChanged, &protection,
                         &AppProtection::protectedAppsChanged);
        // The monitor is made but not started, so a test that calls tick() itself gets no timed
        // samples in between.
        monitor = makeMonitor();
    }
    void TearDown() override
    {
        // A reading still held at the semaphore would never end, and draining the workers would
        // wait for it. The spare permits let it through.
        release(100);
        monitor.reset();
        drainWorkers(); // a sample may still be reading this fixture
    }

    std::unique_ptr<SystemMonitor> makeMonitor()
    {
        return std::make_unique<SystemMonitor>([this] { return read(); }, protection, apps, clock, timers);
    }

    // Runs on the worker. The number is taken after the hold and after the failure, so a held
    // reading isn't counted until it goes on, and a failed one uses up no number.
    SystemMonitor::Reading read()
    {
        // The flag is looked at once, on entry. A reading already waiting here still needs a
        // permit after holding has gone back to false.
        if (holding)
            released.acquire();
        // exchange() clears the flag as it reads it, so exactly one reading fails and the next one
        // succeeds.
        if (failNext.exchange(false))
            throw std::bad_alloc();
        const int n = ++reads;
        std::lock_guard guard(lock);
        SystemMonitor::Reading reading;
        reading.raw.date = clock.now();
        reading.raw.memoryTotal = 16'000'000'000;
        reading.raw.memoryUsed = uint64_t(n);
        reading.raw.processes = processes;
        if (onBattery) {
            reading.raw.battery = BatteryStatus{};
            reading.raw.battery->onBattery = true;
        }
        reading.runningApps = running;
        return reading;
    }

    void release(int n = 1) { released.release(n); }

    // The number of the reading the published snapshot came from.
    int published() const { return monitor->snapshot() ? int(monitor->snapshot()->memoryUsed) : 0; }
    // Waits until the current monitor has published exactly this many samples and none is under
    // way. The equality matters: once an unwanted extra sample is counted, the condition can no
    // longer become true.
    bool settle(int count) { return waitUntil([&] { return monitor->sampleCount() == count && !monitor->isSampling(); }); }
    // Handles the events already queued, so that a check that nothing was sampled doesn't run
    // ahead of them. It doesn't wait for the worker.
    void idle() { QCoreApplication::processEvents(); }
};

TEST_F(SystemMonitorTest, TheLoopSamplesAtOnceThenAfterAShortPauseThenAtThePaceOfTheFlags)
{
    monitor->start();
    // A second start must add neither a sample nor a second loop; the counts below hold for one
    // loop only.
    monitor->start();
    ASSERT_TRUE(settle(1));
    // The first pause is 0.7 s: nothing may happen at 0.69, and the remaining 0.01 brings the
    // second sample.
    timers.advance(0.69);
    idle();
    EXPECT_EQ(monitor->sampleCount(), 1);
    timers.advance(0.01);
    ASSERT_TRUE(settle(2));

    timers.advance(9.9);
    idle();
    EXPECT_EQ(monitor->sampleCount(), 2) << "hidden: 10 s between samples";
    timers.advance(0.1);
    ASSERT_TRUE(settle(3));

    // The monitor learns of the battery from a reading. The pause already running stays at 10 s,
    // and the one chosen after sample 4 is the first of 20 s.
    onBattery = true;
    timers.advance(10);
    ASSERT_TRUE(settle(4));
    timers.advance(19.9);
    idle();
    EXPECT_EQ(monitor->sampleCount(), 4) << "hidden on battery: 20 s";
    timers.advance(0.1);
    EXPECT_TRUE(settle(5));
}

TEST_F(SystemMonitorTest, ShowingTheInterfaceSamplesAtOnceButOnlyOnTheWayIn)
{
    monitor->start();
    ASSERT_TRUE(settle(1));
    // Gets the short first pause out of the way. The next timed sample is then 10 s off, so a
    // third one without advancing the timers can come only from showing the interface.
    timers.advance(0.7);
    ASSERT_TRUE(settle(2));

    monitor->setUIVisible(true);
    ASSERT_TRUE(settle(3)) << "no waiting for the 10 s pause";
    // Visible while already visible, then hidden: neither is a step from hidden to visible, so the
    // count has to stay at 3.
    monitor->setUIVisible(true);
    monitor->setUIVisible(false);
    idle();
    idle();
    EXPECT_EQ(monitor->sampleCount(), 3);

    monitor->setUIVisible(true);
    ASSERT_TRUE(settle(4));
    // Switching live mode on while visible also samples at once, without any timer running out.
    monitor->setLiveMode(true);
    ASSERT_TRUE(settle(5));
    timers.advance(10); // the pause chosen before live mode still runs out
    ASSERT_TRUE(settle(6));
    timers.advance(1);
    EXPECT_TRUE(settle(7)) << "live: 1 s from the next sample on";
}

// The window shown before the loop starts samples nothing: the start samples at once.
TEST_F(SystemMonitorTest, ShowingTheInterfaceBeforeTheStartSamplesNothing)
{
    monitor->setUIVisible(true);
    idle();
    idle();
    // Counts at the source instead of through sampleCount(), so a reading that was taken but not
    // yet published would show too.
    EXPECT_EQ(reads.load(), 0);
    monitor->start();
    ASSERT_TRUE(settle(1));
    idle();
    EXPECT_EQ(reads.load(), 1);
}

TEST_F(SystemMonitorTest, OneSampleAtATime)
{
    holding = true;
    monitor->setUIVisible(true);
    // The loop isn't started, so showing the interface samples nothing, as the test above checks.
    // It is live mode that begins the sample held here.
    monitor->setLiveMode(true);
    bool returned = false;
    ASSERT_TRUE(waitUntil([&] { return monitor->isSampling(); }));
    // The sample can't end while it is held, so a callback that has already run proves that tick()
    // didn't wait for it.
    monitor->tick([&] { returned = true; });
    EXPECT_TRUE(returned) << "a tick during a sample returns at once";

    // One permit for one reading. A second sample would stay held, and settle() would then fail
    // because it also asks that none is under way.
    release();
    ASSERT_TRUE(settle(1));
    idle();
    EXPECT_EQ(reads.load(), 1);
}

// A caller who changed something needs a sample read after its change, not the one already under way.
TEST_F(SystemMonitorTest, RefreshDuringASampleWaitsForTheNextOne)
{
    holding = true;
    monitor->tick();
    ASSERT_TRUE(waitUntil([&] { return monitor->isSampling(); }));

    // Readings are numbered from 1, so 0 means that the callback hasn't run.
    int seen = 0;
    QObject caller;
    monitor->refresh(&caller, [&] { seen = published(); });
    // Lets reading 1 finish. It began before refresh() was called, so its end must not trigger the
    // callback.
    release();
    ASSERT_TRUE(waitUntil([&] { return monitor->sampleCount() == 1; }));
    EXPECT_EQ(seen, 0);
    // The sample that refresh() asked for is held as well and needs a permit of its own. The
    // callback then sees reading 2.
    release();
    ASSERT_TRUE(waitUntil([&] { return seen != 0; }));
    EXPECT_EQ(seen, 2);

    holding = false;
    monitor->refresh(&caller, [&] { seen = published(); });
    EXPECT_TRUE(waitUntil([&] { return seen == 3; })) << "idle: the very next sample";
}

TEST_F(SystemMonitorTest, RefreshForAGoneCallerStillSamplesButCallsNobody)
{
    bool called = false;
    {
        // The caller is destroyed while the reading is held, so the sample is published when
        // nobody is left to call. The flag is declared outside the block because the callback
        // refers to it.
        QObject caller;
        holding = true;
        monitor->refresh(&caller, [&] { called = true; });
    }
    release();
    ASSERT_TRUE(settle(1));
    EXPECT_FALSE(called);
}

TEST_F(SystemMonitorTest, HistoriesStartWithTheSecondSampleAndKeepTheLastForty)
{
    processes = {process(100, 10, 1000)};
    running = {runningApp(100, "org.example.Editor", "Éditeur")};
    // The first sample adds no point, so samples 2 to 45 make 44. Keeping the last 40 leaves
    // readings 6 to 45, which the checks on both ends confirm.
    for (int i = 1; i <= 45; ++i) {
        clock.advance(1);
        monitor->tick();
        ASSERT_TRUE(settle(i));
        if (i == 1) {
            EXPECT_TRUE(monitor->history().empty());
            EXPECT_TRUE(monitor->appHistory().isEmpty());
        }
    }
    ASSERT_EQ(monitor->history().size(), 40u);
    EXPECT_EQ(monitor->history().front().memoryUsed, 6u);
    EXPECT_EQ(monitor->history().back().memoryUsed, 45u);
    EXPECT_EQ(monitor->history().back().date, clock.now());
    ASSERT_EQ(monitor->appHistory().value("org.example.Editor").size(), 40u);

    running.clear();
    processes.clear();
    monitor->tick();
    ASSERT_TRUE(settle(46));
    EXPECT_FALSE(monitor->appHistory().contains("org.example.Editor")) << "an app that quits loses its points";

    // The app returns under the same identifier and starts over with one point instead of its
    // earlier 40. It needs no second sample for that: only the monitor's very first sample is
    // without points.
    processes = {process(100, 10, 1000)};
    running = {runningApp(100, "org.example.Editor", "Éditeur")};
    monitor->tick();
    ASSERT_TRUE(settle(47));
    EXPECT_EQ(monitor->appHistory().value("org.example.Editor").size(), 1u);
}

TEST_F(SystemMonitorTest, TwoCopiesOfOneAppShareTheOldPointsAndTheLaterRowDecides)
{
    processes = {process(100, 30, 3000), process(200, 5, 500)};
    // Both copies have the same bundle identifier and therefore share one entry in the app
    // history.
    running = {runningApp(100, "org.example.Editor", "Éditeur"), runningApp(200, "org.example.Editor", "Éditeur")};
    monitor->tick();
    ASSERT_TRUE(settle(1));
    monitor->tick();
    ASSERT_TRUE(settle(2));
    const std::vector<SystemMonitor::AppPoint> points = monitor->appHistory().value("org.example.Editor");
    // One point and not two: each copy extends the same earlier list, empty here, and the result
    // of the later row replaces that of the first.
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points.back().memory, monitor->snapshot()->apps.back().memory);
}

TEST_F(SystemMonitorTest, ProtectingAnAppResamplesWithTheNewFlag)
{
    processes = {process(100, 10, 1000)};
    running = {runningApp(100, "org.example.Editor", "Éditeur")};
    monitor->tick();
    ASSERT_TRUE(settle(1));
    ASSERT_FALSE(monitor->snapshot()->apps.front().isProtected);

    // No tick() follows. The second sample has to come from the change of protection itself.
    preferences.protect({{"org.example.Editor", "Éditeur", std::nullopt}});
    ASSERT_TRUE(settle(2));
    EXPECT_TRUE(monitor->snapshot()->apps.front().isProtected);
}

// The sample is weighed on the worker with the protection as it stood when the sample began; what
// is published carries the protection as it stands when the sample lands, suggestions included.
TEST_F(SystemMonitorTest, SuggestionsFollowTheProtectionAsItStandsWhenTheSampleLands)
{
    processes = {process(100, 60, 1000)};
    running = {runningApp(100, "org.example.Editor", "Éditeur")};
    const struct {
        const char* what;
        bool sampledFirst;  // an unprotected sample first, so the worker knows the app
        bool duringSample;  // protected while the sample is read, else before it begins
    } rows[] = {
        {"an app first seen running, protected already", false, false},
        {"an app protected while the sample is read", true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Preferences are shared by the rows, so the protection left by the row before has to be
        // lifted first.
        preferences.unprotect("org.example.Editor");
        // A new monitor has a sample count of 0 and has seen no app yet. It is made after the
        // unprotecting, so that change brings it no sample.
        monitor = makeMonitor();
        int count = 0;
        if (row.sampledFirst) {
            monitor->tick();
            ASSERT_TRUE(settle(++count));
            ASSERT_EQ(monitor->snapshot()->suggestions.size(), 1u) << "busy and unprotected: suggested";
        }
        if (!row.duringSample)
            preferences.protect({{"org.example.Editor", "Éditeur", std::nullopt}});
        holding = true;
        monitor->tick();
        ASSERT_TRUE(waitUntil([&] { return monitor->isSampling(); }));
        if (row.duringSample)
            preferences.protect({{"org.example.Editor", "Éditeur", std::nullopt}});
        // Cleared before the permit is given, so that a further reading runs through unheld. The
        // reading that already waits still needs the permit.
        holding = false;
        release();
        // Asks for more than count and not for an exact number, since protecting the app requests
        // a sample of its own besides the tick.
        ASSERT_TRUE(waitUntil([&] { return monitor->sampleCount() > count && !monitor->isSampling(); }));
        ASSERT_EQ(monitor->snapshot()->apps.size(), 1u);
        EXPECT_TRUE(monitor->snapshot()->apps.front().isProtected);
        EXPECT_TRUE(monitor->snapshot()->suggestions.empty());
    }
}

// An app that comes to the front while a sample is read keeps that date for the next reading.
TEST_F(SystemMonitorTest, AnActivationDuringASampleIsKept)
{
    running = {runningApp(100, "a", "A", 5000)};
    processes = {process(100, 1, 1, 5000)};
    monitor->tick();
    ASSERT_TRUE(settle(1));

    holding = true;
    monitor->tick();
    ASSERT_TRUE(waitUntil([&] { return monitor->isSampling(); }));
    clock.advance(10);
    // Pid 200 isn't in the reading under way. The activation gives a pid and a date, but no start
    // time to make a full key with, so sample 2 can't show an entry for it.
    apps.activate(200);
    const QDateTime activated = clock.now();
    release();
    ASSERT_TRUE(settle(2));
    EXPECT_FALSE(monitor->lastActive().contains({200, 6000}));

    holding = false;
    // Now pid 200 is listed with its start time. It isn't marked active in this reading, so an
    // entry for it can come only from the activation kept since the sample before.
    running = {runningApp(100, "a", "A", 5000), runningApp(200, "b", "B", 6000)};
    processes = {process(100, 1, 1, 5000), process(200, 1, 1, 6000)};
    monitor->tick();
    ASSERT_TRUE(settle(3));
    ASSERT_TRUE(monitor->lastActive().contains({200, 6000}));
    EXPECT_EQ(monitor->lastActive().at({200, 6000}), activated);
}

TEST_F(SystemMonitorTest, RemembersWhenEachAppCameToTheFrontByProcessAndForgetsWhatEnded)
{
    RunningApplication front = runningApp(100, "a", "A", 5000);
    front.isActive = true;
    running = {front, runningApp(200, "b", "B", 6000)};
    processes = {process(100, 1, 1, 5000), process(200, 1, 1, 6000)};
    // The clock hasn't moved since the fixture was built, so this is also the time the monitor was
    // made. The 5 s that follow keep that time apart from the date of the first sample.
    const QDateTime made = clock.now();
    clock.advance(5);
    monitor->tick();
    ASSERT_TRUE(settle(1));
    EXPECT_EQ(monitor->lastActive(), (SystemMonitor::LastActive{{{100, 5000}, made}}))
        << "the app in front when the monitor was made, from the first reading";

    clock.advance(30);
    apps.activate(200);
    const QDateTime activated = clock.now();
    monitor->tick();
    ASSERT_TRUE(settle(2));
    EXPECT_EQ(monitor->lastActive(), (SystemMonitor::LastActive{{{100, 5000}, made}, {{200, 6000}, activated}}));

    // The app on pid 200 quits and another process takes the pid: it has never been in front.
    clock.advance(3600);
    // The pid is the same but the start time isn't, so {200, 9000} is a new key. The entry for
    // {200, 6000} has to go, and the newcomer doesn't inherit its date.
    running = {front, runningApp(200, "c", "C", 9000)};
    processes = {process(100, 1, 1, 5000), process(200, 1, 1, 9000)};
    monitor->tick();
    ASSERT_TRUE(settle(3));
    EXPECT_EQ(monitor->lastActive(), (SystemMonitor::LastActive{{{100, 5000}, made}}));
    const auto reused = std::find_if(monitor->snapshot()->apps.begin(), monitor->snapshot()->apps.end(),
                                     [](const AppUsage& row) { return row.id == 200; });
    ASSERT_NE(reused, monitor->snapshot()->apps.end());
    ASSERT_TRUE(reused->idleFor);
    // The clock moved 5, 30 and 3600 s, which makes 3635. Matching on the pid alone would give
    // 3600, the time since the earlier app was activated.
    EXPECT_EQ(*reused->idleFor, made.secsTo(clock.now())) << "idle since the monitor started, not since B came forward";
}

TEST_F(SystemMonitorTest, AReadingThatFailsPublishesNothingAndSamplingGoesOn)
{
    failNext = true;
    bool answered = false;
    // The callback has to run after a failed reading too, or a caller waiting for it would wait
    // forever.
    monitor->tick([&] { answered = true; });
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    EXPECT_FALSE(monitor->isSampling());
    EXPECT_EQ(monitor->sampleCount(), 0);

    monitor->tick();
    ASSERT_TRUE(settle(1));
    // The failed attempt took no number, so the first reading published is number 1.
    EXPECT_EQ(published(), 1);
}

TEST_F(SystemMonitorTest, HistoryIsAnnouncedOnceTheSnapshotAndHistoriesAreStored)
{
    processes = {process(100, 10, 1000)};
    running = {runningApp(100, "org.example.Editor", "Éditeur")};
    std::vector<std::tuple<int, size_t, size_t>> seen; // snapshot's reading, history points, app points
    // The slot notes what a listener finds at the moment of the signal. If the signal came before
    // the values were stored, it would still see the older reading or too few points.
    QObject::connect(monitor.get(), &SystemMonitor::historyChanged, monitor.get(), [&] {
        seen.emplace_back(published(), monitor->history().size(), monitor->appHistory().value("org.example.Editor").size());
    });
    monitor->tick();
    ASSERT_TRUE(settle(1));
    monitor->tick();
    ASSERT_TRUE(settle(2));
    // One entry for two samples: the first adds no point and announces nothing. The second is
    // announced with reading 2 in place and one point in each history.
    EXPECT_EQ(seen, (std::vector<std::tuple<int, size_t, size_t>>{{2, 1, 1}}));
}

} // namespace
