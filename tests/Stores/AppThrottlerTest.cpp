/*
 * Checks which background apps are slowed, when, and that each gets back the share it had before.
 * A test feeds snapshots to the throttler; an app that qualifies in two successive ones has its
 * group read, the old share saved in the defaults, and only then its weight lowered. The journal
 * entry, the saved record and the throttled() map have to agree from then until the speed is given
 * back. Answers come from worker threads, so feed() waits for them before a test looks. The shared
 * fakes outlive each throttler, which lets a test drop one and build the next as after a restart.
 */
#include "Stores/AppThrottler.h"

#include "Stores/BackgroundPauser.h"
#include "Stores/HistoryStore.h"
#include "Stores/ToastCenter.h"
#include "DrainWorkers.h"
#include "FakeActivity.h"
#include "FakeCallApps.h"
#include "FakeProcessControl.h"
#include "FakeSlowing.h"
#include "FakeTimers.h"
#include "MonitorRig.h"
#include "TempAppFiles.h"
#include "WaitUntil.h"
#include "System/AudioActivity.h"
#include "System/CameraWatcher.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace {

using Reason = AppThrottler::Reason;
using Restored = AppThrottler::Restored;
using Call = FakeSlowing::Call;

// The start time derives from the pid, for instance 100000 for pid 100, so rows, groups and saved
// records name the same process without sharing state. A different start time with the same pid
// means another process.
ProcessKey keyOf(int32_t pid)
{
    return {pid, uint64_t(pid) * 1000};
}

// By default a row is eligible: it has a running app, isn't in front and carries none of the flags
// that spare it. Tests change just the one property they are about.
AppUsage app(int32_t pid, double cpu, const QString& name = {})
{
    AppUsage a;
    a.id = pid;
    a.startTime = keyOf(pid).start;
    a.name = name.isEmpty() ? QStringLiteral("App%1").arg(pid) : name;
    a.bundleID = QStringLiteral("org.example.") + a.name;
    a.cpu = cpu;
    a.pids = {pid};
    a.starts = {keyOf(pid).start};
    RunningApplication running;
    running.pid = pid;
    running.startTime = a.startTime;
    running.bundleID = a.bundleID;
    a.runningApp = running;
    return a;
}

QString groupOf(int32_t pid)
{
    return QStringLiteral("app-%1.scope").arg(pid);
}

class AppThrottlerTest : public ::testing::Test {
public:
    FakeClock clock;
    FakeTimers timers{clock};
    MonitorRig rig{clock};
    TempAppFiles files;
    HistoryStore history{files, clock, false};
    FakeSlowing slowing;
    FakeActivity activity;
    AudioActivity audio{activity};
    CameraWatcher camera{activity};
    FakeProcessControl processes;
    BackgroundPauser pauser{rig.defaults, history, processes, clock, timers};
    FakeCallApps callApps;
    // Declared last so that it is destroyed first, before the stores and fakes it holds on to.
    std::unique_ptr<AppThrottler> throttler;

    void SetUp() override
    {
        // Pids 100 to 119 each get a group of their own. Only the group of 101 has a share set
        // beforehand, 300; giving back must restore that number there and "not set" elsewhere.
        for (int32_t pid = 100; pid < 120; ++pid)
            slowing.place(keyOf(pid), groupOf(pid), pid == 101 ? std::optional<uint64_t>(300) : std::nullopt);
    }

    AppThrottler& make(bool active = true)
    {
        // The new throttler is fully built before the assignment destroys an old one. Tests that
        // stand for a restart therefore reset the pointer first, so that two never share the saved
        // record.
        throttler = std::make_unique<AppThrottler>(
            AppThrottler::Services{rig.defaults, history, slowing, audio, camera, pauser, rig.apps, callApps, clock, timers},
            active);
        // Watching connects the monitor and the preferences; without it, a changed setting such as
        // automatic slowing would not reach the throttler.
        throttler->watch(rig.monitor, rig.preferences);
        return *throttler;
    }

    // Runs a snapshot through the store and lets the sound probe's answer come back.
    void feed(std::vector<AppUsage> apps, MachineState state = MachineState::loaded,
              std::function<void(SystemSnapshot&)> change = {})
    {
        SystemSnapshot s;
        // Dated by the fake clock, so a test sets the distance between two snapshots by advancing
        // the clock in between.
        s.date = clock.now();
        s.state = state;
        s.apps = std::move(apps);
        if (change)
            change(s);
        throttler->observe(s);
        // The throttler's answers are in before the pauser sees the same snapshot and before the
        // caller checks anything.
        settle();
        pauser.observe(s);
    }
    // The camera is looked at on the watcher's worker: each change is waited for. A call that begins
    // asks the monitor for a sample, read on the monitor's own worker: it is waited for too, or its
    // snapshot (of no apps) would come in between two of the test's and end their streak.
    void setCamera(bool on)
    {
        // The camera must have been plugged into the fake, under the number 1, before this is
        // used.
        activity.setRunning(1, on);
        ASSERT_TRUE(waitUntil([&] { return !camera.isChecking() && camera.isOn() == on && !rig.monitor.isSampling(); }));
    }
    static void settle()
    {
        // Worker jobs finish first, as they post their answers to the main thread; then the loop
        // delivers them. The second pass takes care of what the first one set off.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    std::vector<int32_t> slowed() const
    {
        std::vector<int32_t> pids;
        for (const auto& [pid, t] : throttler->throttled())
            pids.push_back(pid);
        return pids;
    }
    const HistoryEntry* entryTitled(const QString& title) const
    {
        // Returns a pointer into the store's own list, to be used at once and not kept across a
        // new entry. It is null when no title matches.
        for (const HistoryEntry& e : history.entries())
            if (e.title == title)
                return &e;
        return nullptr;
    }
    // The stores' jobs may still be using the fakes: they end first.
    void TearDown() override { drainWorkers(); }
};

} // namespace

TEST_F(AppThrottlerTest, SlowsAfterTwoQualifyingSnapshotsUpToTheLimit)
{
    make();
    // 16 %, 14 %, 16 %, 16 % in loaded mode: slowed at the fourth snapshot.
    const double cpu[] = {16, 14, 16};
    // 14 % falls short of the loaded mode's threshold and empties the streak, so the third
    // snapshot counts as the first again and nothing is slowed yet.
    for (double c : cpu) {
        feed({app(100, c)});
        EXPECT_TRUE(throttler->throttled().empty());
    }
    feed({app(100, 16)});
    EXPECT_EQ(slowed(), std::vector<int32_t>{100});
    EXPECT_EQ(slowing.share(groupOf(100)), 1u);

    // Four at 40, 30, 20, 20 %: three apps in all may be slowed, so two more, highest first.
    const std::vector<AppUsage> four{app(100, 16), app(101, 20), app(102, 40), app(103, 20), app(104, 30)};
    // App 100 already holds one of the three places. The two left go to 102 at 40 % and 104 at 30
    // %; 101 and 103 at 20 % stay as they are.
    feed(four);
    feed(four);
    EXPECT_EQ(slowed(), (std::vector<int32_t>{100, 102, 104}));

    // Not eligible: in front, protected, menu-bar, keeps awake, no running app, background row.
    std::vector<AppUsage> others{app(110, 90), app(111, 90), app(112, 90), app(113, 90), app(114, 90), app(115, 90)};
    others[0].runningApp->isActive = true;
    others[1].isProtected = true;
    others[2].isMenuBarApp = true;
    others[3].preventsSleep = true;
    others[4].runningApp.reset();
    others[5].kind = AppUsage::Kind::background;
    // Frees all three places first; otherwise the limit alone could keep these six apps from being
    // slowed and the test would prove nothing.
    throttler->restoreAll();
    settle();
    feed(others);
    feed(others);
    EXPECT_TRUE(throttler->throttled().empty());

    // Fluid: no mode, the streak is emptied.
    feed({app(105, 50)});
    feed({app(105, 50)}, MachineState::fluid);
    // Two qualifying snapshots, but with a fluid one between them: the second starts a new streak
    // of one.
    feed({app(105, 50)});
    EXPECT_TRUE(throttler->throttled().empty());
}

TEST_F(AppThrottlerTest, ModesThresholdsAndHeat)
{
    make();
    // A speed limit of 94 counts as hot. The machine state stays fluid in these snapshots, so only
    // heat can bring about a slowing.
    auto hot = [](SystemSnapshot& s) { s.cpuSpeedLimit = 94; };
    // Heat mode from the snapshot 60 s after the first hot one, threshold 10 %.
    feed({app(100, 12)}, MachineState::fluid, hot);
    clock.advance(30);
    feed({app(100, 12)}, MachineState::fluid, hot);
    EXPECT_TRUE(throttler->throttled().empty());
    clock.advance(30);
    // This snapshot is 60 s after the first hot one. Heat mode begins here and the two hot
    // snapshots before it don't count towards the streak, so the slowing waits for the one at 90
    // s.
    feed({app(100, 12)}, MachineState::fluid, hot);
    EXPECT_TRUE(throttler->throttled().empty()) << "first snapshot counted in heat mode";
    clock.advance(30);
    feed({app(100, 12)}, MachineState::fluid, hot);
    ASSERT_EQ(slowed(), std::vector<int32_t>{100});
    EXPECT_EQ(throttler->throttled().at(100).reason, Reason::heat);

    // Speed limit 95 with thermal fair is not hot.
    feed({app(101, 12)}, MachineState::fluid, [](SystemSnapshot& s) { s.cpuSpeedLimit = 95, s.thermal = ThermalLevel::fair; });
    // Far more than the 60 s that heat needs, so it is the readings and not the time that keep app
    // 101 at full speed.
    clock.advance(120);
    feed({app(101, 12)}, MachineState::fluid, [](SystemSnapshot& s) { s.cpuSpeedLimit = 95, s.thermal = ThermalLevel::fair; });
    EXPECT_FALSE(throttler->throttled().contains(101));

    // Automatic slowing off: a loaded machine slows nothing; switching it off gives the speed back.
    rig.preferences.setAutoThrottleApps(false);
    // No snapshot is fed here: the changed setting alone has to give the speed back.
    settle();
    EXPECT_TRUE(throttler->throttled().empty());
    EXPECT_EQ(history.entries()[0].tag, "Rétabli");
    feed({app(102, 80)});
    feed({app(102, 80)});
    EXPECT_TRUE(throttler->throttled().empty());
}

TEST_F(AppThrottlerTest, JournalsOncePerHourWithTheExactTexts)
{
    make();
    // 16.5 % shows as 17 % in the entry: the text rounds the figure, while the threshold is
    // applied to the reading itself.
    AppUsage busy = app(100, 16.5, QStringLiteral("Lecteur"));
    feed({busy});
    feed({busy});
    ASSERT_EQ(history.entries().size(), 1u);
    const HistoryEntry& entry = history.entries()[0];
    EXPECT_EQ(entry.title, "Lecteur mis au ralenti le temps que l'ordinateur se libère");
    EXPECT_EQ(entry.detail, QStringLiteral("Il utilisait 17\u00A0% du processeur en arrière-plan \u00B7 il retrouve "
                                           "sa vitesse dès que vous y revenez"));
    EXPECT_EQ(entry.undo, (HistoryEntry::Undo{HistoryEntry::Undo::RestoreSpeed{100, busy.bundleID}}));
    // The throttle keeps the identifier of its entry, which is how a later give-back finds the
    // line to tag.
    EXPECT_EQ(throttler->throttled().at(100).historyID, entry.id);

    const QJsonArray stored = QJsonDocument::fromJson(*rig.defaults.dataValue(AppThrottler::throttledKey)).array();
    ASSERT_EQ(stored.size(), 1);
    const QJsonObject record = stored[0].toObject();
    EXPECT_EQ(record.value("pids").toArray(), QJsonArray{100});
    EXPECT_EQ(record.value("reason").toString(), "slowdown");
    // Start times are stored as text, which keeps every digit of a 64-bit value.
    EXPECT_EQ(record.value("starts").toArray(), QJsonArray{"100000"});
    EXPECT_EQ(record.value("slowings").toArray()[0].toObject().value("group").toString(), groupOf(100));

    // Brought to the front, then slowed again within the hour: no new entry.
    busy.runningApp->isActive = true;
    feed({busy});
    EXPECT_TRUE(throttler->throttled().empty());
    EXPECT_EQ(history.entries()[0].tag, "Rétabli à votre retour");
    EXPECT_FALSE(rig.defaults.contains(AppThrottler::throttledKey));
    busy.runningApp->isActive = false;
    // Ten minutes later the app is slowed again but the hour isn't over, so the throttle carries
    // no entry identifier and the journal keeps its one line.
    clock.advance(600);
    feed({busy});
    feed({busy});
    ASSERT_EQ(slowed(), std::vector<int32_t>{100});
    EXPECT_EQ(throttler->throttled().at(100).historyID, std::nullopt);
    EXPECT_EQ(history.entries().size(), 1u);
}

TEST_F(AppThrottlerTest, NothingIsSlowedWhileTheAppInFrontIsUnknown)
{
    // A Wayland desktop that tells nobody which window is in front: the busy app in the background
    // may well be the one the user is typing in.
    make();
    feed({app(100, 50)});
    feed({app(100, 50)});
    ASSERT_EQ(slowed(), std::vector<int32_t>{100});
    // No snapshot follows; the change itself must lead to the give-back.
    rig.apps.setFrontKnown(false);
    settle();
    EXPECT_TRUE(throttler->throttled().empty()) << "given back at once: it may be the app in use";
    EXPECT_EQ(history.entries()[0].tag, "Rétabli");
    // One snapshot more than a slowing needs, so it isn't a streak still under way that keeps the
    // list empty.
    for (int i = 0; i < 3; ++i)
        feed({app(100, 50), app(101, 80)});
    EXPECT_TRUE(throttler->throttled().empty());

    rig.apps.setFrontKnown(true);
    // Nothing was counted while the front app was unknown, so both apps need two new snapshots.
    feed({app(100, 50), app(101, 80)});
    feed({app(100, 50), app(101, 80)});
    EXPECT_EQ(slowed(), (std::vector<int32_t>{100, 101}));
}

TEST_F(AppThrottlerTest, EachWayOfGivingBack)
{
    // A row says how the speed is given back, which tag the entry then bears, whether it is marked
    // undone, and whether the app is left alone afterwards. Only the user's own request marks the
    // entry undone, without a tag, and spares the app.
    struct Row {
        const char* name;
        std::function<void(AppThrottlerTest&)> act;
        std::optional<QString> tag;
        bool undone;
        bool spared;
    } rows[] = {
        {"activated", [](AppThrottlerTest& t) { t.rig.apps.activate(100); }, QStringLiteral("Rétabli à votre retour"), false, false},
        {"by the user",
         [](AppThrottlerTest& t) {
             std::optional<Restored> answer;
             t.throttler->restore(100, QStringLiteral("org.example.App100"), true, t.throttler.get(),
                                  [&](Restored r) { answer = r; });
             // The fake answers within the call, so the result can be checked before settle().
             EXPECT_EQ(answer, Restored::restored);
         },
         std::nullopt, true, true},
        {"protected",
         [](AppThrottlerTest& t) {
             ProtectedApp p;
             p.bundleID = QStringLiteral("org.example.App100");
             p.name = QStringLiteral("App100");
             t.rig.preferences.protect({p});
         },
         QStringLiteral("Rétabli"), false, false},
        {"at quit", [](AppThrottlerTest& t) { t.throttler->restoreAllBeforeQuit([] {}); }, QStringLiteral("Rétabli"), false,
         false},
        {"app ended", [](AppThrottlerTest& t) { t.throttler->forget(100); }, QStringLiteral("App quittée"), false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        make();
        feed({app(100, 50)});
        feed({app(100, 50)});
        ASSERT_EQ(slowed(), std::vector<int32_t>{100});
        // Forgets the calls made while slowing, so that the list below must hold exactly one
        // give-back and nothing else.
        slowing.calls.clear();
        row.act(*this);
        settle();
        EXPECT_TRUE(throttler->throttled().empty());
        EXPECT_EQ(slowing.calls, (std::vector<Call>{{Call::giveBack, groupOf(100)}}));
        EXPECT_EQ(slowing.share(groupOf(100)), std::nullopt) << "\"not set\" again";
        EXPECT_EQ(history.entries()[0].tag, row.tag);
        EXPECT_EQ(history.entries()[0].undone, row.undone);
        EXPECT_FALSE(rig.defaults.contains(AppThrottler::throttledKey));
        // Half an hour later the app the user freed is still spared, while the others are slowed
        // again. That includes the protected one: its rows are fed without isProtected, and that
        // flag is what the throttler goes by here.
        clock.advance(1800);
        feed({app(100, 50)});
        feed({app(100, 50)});
        EXPECT_EQ(throttler->throttled().contains(100), !row.spared);
        throttler.reset();
        // An app slowed again leaves a saved record behind. The next make() would take it for the
        // remains of a crash and give the group back on its own.
        rig.defaults.remove(AppThrottler::throttledKey);
    }

    make();
    std::optional<Restored> answer;
    // With nothing slowed the answer is "none", which differs from a failure.
    throttler->restore(100, std::nullopt, true, throttler.get(), [&](Restored r) { answer = r; });
    EXPECT_EQ(answer, Restored::none);
    feed({app(100, 50)});
    feed({app(100, 50)});
    // The bundle identifier must match as well as the pid, so an old request can't free a
    // different app that now has that pid. A missing identifier doesn't act as a wildcard: it
    // matches only a throttle that has none either.
    EXPECT_FALSE(throttler->restore(100, QStringLiteral("org.example.Other"), true)) << "another bundle identifier";
    EXPECT_FALSE(throttler->restore(100, std::nullopt, true)) << "none matches only none";
    EXPECT_TRUE(throttler->restore(100, QStringLiteral("org.example.App100"), true));
    EXPECT_TRUE(throttler->throttled().empty());
}

TEST_F(AppThrottlerTest, TheJournalsUndoGivesTheSpeedBackAndSaysHowItWent)
{
    const struct {
        const char* name;
        bool slowed;
        bool refused;
        bool undone;
        const char* toast;
    } rows[] = {
        {"given back", true, false, true, "L'app a retrouvé sa vitesse"},
        {"refused", true, true, false, "L'app n'a pas pu retrouver sa vitesse"},
        {"nothing slowed", false, false, true, "L'app a déjà retrouvé sa vitesse"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        make();
        // Set again for each row, as the handler is the throttler just built.
        history.setUndoHandler(*throttler);
        slowing.refuseGiveBack.clear();
        if (row.slowed) {
            feed({app(101, 50)});
            feed({app(101, 50)});
            ASSERT_EQ(slowed(), std::vector<int32_t>{101});
        } else {
            HistoryEntry e;
            e.date = clock.now();
            // Writes by hand the entry a past slowing would have left, with no throttle behind it.
            // Undoing it succeeds, since the speed is already back, and the toast words it that
            // way.
            e.undo = HistoryEntry::Undo{HistoryEntry::Undo::RestoreSpeed{101, QStringLiteral("org.example.App101")}};
            history.record(e);
        }
        // The refusal starts only after the slowing, so it hits the give-back. The entry then
        // isn't marked undone and the app stays in throttled(), ready for another try.
        if (row.refused)
            slowing.refuseGiveBack.insert(groupOf(101));
        ToastCenter toasts{timers};
        history.undo(history.entries().front(), &toasts);
        settle();
        ASSERT_TRUE(toasts.current());
        EXPECT_EQ(toasts.current()->text, row.toast);
        EXPECT_EQ(history.entries().front().undone, row.undone);
        EXPECT_EQ(throttler->throttled().contains(101), row.refused);
        throttler.reset();
        // The refused row leaves its record in the defaults; it must not reach the next make().
        rig.defaults.remove(AppThrottler::throttledKey);
    }
}

TEST_F(AppThrottlerTest, AFailedGiveBackKeepsTheThrottleAndIsRetried)
{
    make();
    feed({app(101, 50)});
    feed({app(101, 50)});
    ASSERT_EQ(slowing.share(groupOf(101)), 1u);
    slowing.refuseGiveBack.insert(groupOf(101));

    std::optional<Restored> answer;
    throttler->restore(101, QStringLiteral("org.example.App101"), true, throttler.get(), [&](Restored r) { answer = r; });
    EXPECT_EQ(answer, Restored::failed);
    // The throttle, its entry and the saved record all stay as they were: dropping any of them
    // would lose the share of 300 that is still to be restored.
    EXPECT_TRUE(throttler->throttled().contains(101));
    EXPECT_FALSE(history.entries()[0].undone);
    EXPECT_TRUE(rig.defaults.contains(AppThrottler::throttledKey));

    // A second attempt, refused as well. No tag is written until the speed is really back.
    rig.apps.activate(101);
    EXPECT_TRUE(throttler->throttled().contains(101));
    EXPECT_EQ(history.entries()[0].tag, std::nullopt);

    slowing.refuseGiveBack.clear();
    // An empty snapshot is enough for the retry, and the app missing from it isn't taken to have
    // ended. The entry ends up with the tag of the last attempt, the return to the front, not that
    // of the user's earlier request.
    feed({});
    EXPECT_TRUE(throttler->throttled().empty()) << "retried at the next snapshot";
    EXPECT_EQ(slowing.share(groupOf(101)), 300u) << "the share read before";
    EXPECT_EQ(history.entries()[0].tag, "Rétabli à votre retour");
}

TEST_F(AppThrottlerTest, CrashRepairGivesBackOnlyTheSameGroupRun)
{
    // The saved slowing names the group, the run of that group and the share to restore. The
    // fake's groups run as "-run1", so this record matches and 250 is put back.
    AppThrottler::Throttle same{100, QStringLiteral("a"), "A", {100}, Reason::slowdown, clock.now(), std::nullopt, 100000, {100000},
                                {{groupOf(100), groupOf(100) + "-run1", 250}}};
    // The same group under another run: the low share it shows now isn't the one this record
    // describes, so it must stay untouched.
    AppThrottler::Throttle restarted{101, std::nullopt, "B", {101}, Reason::heat, clock.now(), std::nullopt, 101000, {101000},
                                     {{groupOf(101), "an-earlier-run", std::nullopt}}};
    AppThrottler::Throttle bare{102, std::nullopt, "C", {102}, Reason::heat, clock.now(), std::nullopt, 0, {}, {}};
    slowing.shares[groupOf(100)] = 1;
    slowing.shares[groupOf(101)] = 1;
    slowing.shares[groupOf(102)] = 1;
    // Put in place before make(), because the repair happens while the throttler is being set up,
    // before any snapshot.
    rig.defaults.setData(AppThrottler::throttledKey, AppThrottler::encode({{100, same}, {101, restarted}, {102, bare}}));

    make();
    EXPECT_EQ(slowing.share(groupOf(100)), 250u);
    EXPECT_EQ(slowing.share(groupOf(101)), 1u) << "the group started again since";
    EXPECT_EQ(slowing.share(groupOf(102)), 1u) << "nothing recorded to undo it";
    // All three records are dropped, including the two that changed nothing, so they aren't tried
    // again at each launch.
    EXPECT_FALSE(rig.defaults.contains(AppThrottler::throttledKey));
    EXPECT_TRUE(throttler->throttled().empty());

    throttler.reset();
    slowing.calls.clear();
    // A record that can't be read leads to no call at all and is removed like the others.
    rig.defaults.setData(AppThrottler::throttledKey, "[{\"pid\": \"x\"}]");
    make();
    EXPECT_TRUE(slowing.calls.empty());
    EXPECT_FALSE(rig.defaults.contains(AppThrottler::throttledKey));
}

// The quit waits for the give-back without running a loop of its own: it is told once, when the last
// answer came, or when the bound passed with the system still silent, whichever is first.
TEST_F(AppThrottlerTest, QuitIsToldOnceTheSpeedIsBackOrTheBoundPassed)
{
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "the system never answers" : "the system answers");
        make();
        feed({app(100, 50)});
        feed({app(100, 50)});
        ASSERT_EQ(slowed(), std::vector<int32_t>{100});
        // From here the fake keeps its answers back until release(), so the give-back is under way
        // but stays open.
        slowing.hold = true;
        int told = 0;
        throttler->restoreAllBeforeQuit([&told] { ++told; });
        settle();
        EXPECT_EQ(told, 0) << "the give-back is not answered yet";
        if (silent) {
            timers.advance(AppThrottler::quitBound);
            EXPECT_EQ(told, 1) << "the bound ends the wait";
            // The late answer arrives after the bound has already reported; the callback must not
            // run again.
            slowing.release();
        } else {
            slowing.release();
            settle();
            EXPECT_EQ(told, 1) << "the answer ends the wait";
            // The opposite order: the answer came first, and the bound passing afterwards must
            // stay silent too.
            timers.advance(AppThrottler::quitBound);
        }
        settle();
        EXPECT_EQ(told, 1) << "told once";
        slowing.hold = false;
        throttler.reset();
        // Leaves the next round without a record to repair.
        rig.defaults.remove(AppThrottler::throttledKey);
    }
}

TEST_F(AppThrottlerTest, SavesWhatUndoesASlowingBeforeActing)
{
    make();
    // With answers held, the steps of a slowing can be seen one at a time: read the group, save
    // the record, ask for the low share, then count the app as slowed.
    slowing.hold = true;
    feed({app(100, 50)});
    feed({app(100, 50)});
    slowing.release(); // the group is read
    settle();          // the record it writes first is on the disk
    ASSERT_EQ(slowing.heldCount(), 1u) << "the slowing asked, not answered";
    const auto stored = AppThrottler::decode(rig.defaults.dataValue(AppThrottler::throttledKey).value_or(""));
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 1u);
    // The share is empty because no weight was set on this group, and that is what a repair would
    // bring back. If the program died at this point, the record would already be there to undo the
    // change.
    EXPECT_EQ(stored->at(0).slowings, (std::vector<Slowing::Record>{{groupOf(100), groupOf(100) + "-run1", std::nullopt}}));
    EXPECT_TRUE(throttler->throttled().empty());
    // Only the system's answer puts the app in throttled(); until then the saved record is ahead
    // of it.
    slowing.release();
    EXPECT_EQ(slowed(), std::vector<int32_t>{100});

    // A slowing the system refuses records nothing and is tried again later.
    slowing.hold = false;
    slowing.refuseSlow.insert(groupOf(102));
    feed({app(100, 50), app(102, 50)});
    feed({app(100, 50), app(102, 50)});
    EXPECT_EQ(slowed(), std::vector<int32_t>{100});
    EXPECT_EQ(history.entries().size(), 1u);
    // The record written ahead for app 102 is taken out again after the refusal; just the one for
    // app 100 remains.
    const auto after = AppThrottler::decode(*rig.defaults.dataValue(AppThrottler::throttledKey));
    EXPECT_EQ(after->size(), 1u);

    // A record the disk can't take: the weight is never touched, nothing is recorded as slowed.
    rig.defaults.unwritable = true;
    feed({app(100, 50), app(104, 50)});
    feed({app(100, 50), app(104, 50)});
    EXPECT_FALSE(throttler->throttled().contains(104));
    // Looks at the calls and not only at the outcome: without a saved record, not even an attempt
    // may be made.
    EXPECT_EQ(std::count(slowing.calls.begin(), slowing.calls.end(), FakeSlowing::Call{FakeSlowing::Call::slow, groupOf(104)}), 0);
    rig.defaults.unwritable = false;

    // No group of its own: never slowed.
    slowing.groupOf.erase({103, keyOf(103).start});
    feed({app(103, 50)});
    feed({app(103, 50)});
    EXPECT_FALSE(throttler->throttled().contains(103));

    // A process the slowed app starts later joins its throttle.
    AppUsage grown = app(100, 50);
    grown.pids.push_back(107);
    grown.starts.push_back(keyOf(107).start);
    feed({grown});
    // The new process is added to the existing throttle without a second journal entry.
    EXPECT_EQ(throttler->throttled().at(100).pids, (std::vector<int32_t>{100, 107}));
    EXPECT_EQ(history.entries().size(), 1u);

    // Its pid taken by another process: the slowed app has ended, and the newcomer is not slowed.
    AppUsage newcomer = app(100, 50);
    // Same pid, start time one higher: enough to tell the newcomer from the app that was slowed.
    newcomer.startTime += 1;
    newcomer.starts = {newcomer.startTime};
    newcomer.pids = {100};
    feed({newcomer});
    EXPECT_FALSE(throttler->throttled().contains(100));
    EXPECT_EQ(history.entries()[0].tag, "App quittée");
    EXPECT_EQ(slowing.share(groupOf(100)), std::nullopt) << "its group given back";
}

// The system took the low share but neither put it in force nor took the old one back: the app counts
// as slowed, so each way of giving back finds the share read before.
TEST_F(AppThrottlerTest, ASlowLeftUnsettledIsGivenBackByEveryWay)
{
    enum class Way { front, crash, undo };
    for (const Way way : {Way::front, Way::crash, Way::undo}) {
        SCOPED_TRACE(int(way));
        // The low share is in place although the slowing wasn't confirmed. If the app were dropped
        // as after a plain refusal, the old 300 would be forgotten and the group would stay at 1.
        slowing.slowLeftUnsettled = {groupOf(101)};
        make();
        history.setUndoHandler(*throttler);
        feed({app(101, 50)});
        feed({app(101, 50)});
        ASSERT_EQ(slowing.share(groupOf(101)), 1u);
        ASSERT_EQ(slowed(), std::vector<int32_t>{101});
        const auto stored = AppThrottler::decode(rig.defaults.dataValue(AppThrottler::throttledKey).value_or(""));
        ASSERT_TRUE(stored && stored->size() == 1u);
        // The share read before, 300, is in the saved record, which is all the crash case below
        // has to work with.
        EXPECT_EQ(stored->at(0).slowings, (std::vector<Slowing::Record>{{groupOf(101), groupOf(101) + "-run1", 300}}));
        ASSERT_FALSE(history.entries().empty());
        ASSERT_TRUE(history.entries().front().undo);

        switch (way) {
        case Way::front:
            rig.apps.activate(101);
            break;
        case Way::crash:
            // The destructor gives nothing back, as the share of 1 on the next line shows. The new
            // throttler repairs from the saved record alone.
            throttler.reset(); // nothing given back on the way out, as after a kill
            ASSERT_EQ(slowing.share(groupOf(101)), 1u);
            make();
            break;
        case Way::undo: {
            ToastCenter toasts{timers};
            history.undo(history.entries().front(), &toasts);
            break;
        }
        }
        settle();
        // Checked after each of the three ways: the old share is back, and neither the map nor the
        // saved record still names the app.
        EXPECT_EQ(slowing.share(groupOf(101)), 300u);
        EXPECT_TRUE(throttler->throttled().empty());
        EXPECT_FALSE(rig.defaults.contains(AppThrottler::throttledKey));
        throttler.reset();
    }
}

TEST_F(AppThrottlerTest, SoundAndSnapshotModeSpareApps)
{
    // Pid 105 plays sound, which spares it at 50 %, well above the load threshold.
    activity.audio = {{105, true, false}};
    make();
    feed({app(105, 50)});
    feed({app(105, 50)});
    EXPECT_TRUE(throttler->throttled().empty()) << "playing sound";

    throttler.reset();
    // Not active: snapshots are taken in, but nothing is slowed or saved and the camera isn't
    // watched.
    make(false);
    feed({app(100, 50)});
    feed({app(100, 50)});
    EXPECT_TRUE(throttler->throttled().empty());
    EXPECT_FALSE(rig.defaults.contains(AppThrottler::throttledKey));
    EXPECT_TRUE(activity.watchCalls.empty()) << "no camera watch";
}

TEST_F(AppThrottlerTest, VideoCallMode)
{
    const ProcessKey photo{300, 3000};
    // The pauser works on processes, so the background task needs one behind it whose pid and
    // start time match the row.
    processes.add(photo);
    AppUsage photoTask;
    photoTask.kind = AppUsage::Kind::background;
    photoTask.name = QStringLiteral("Indexation des fichiers");
    photoTask.id = 300;
    photoTask.pids = {300};
    photoTask.starts = {3000};
    AppUsage zoom = app(106, 50, QStringLiteral("Zoom"));
    zoom.bundleID = QStringLiteral("zoom");
    // The row's own identifier, "zoom", isn't that of a known call app; this table leads from one
    // to the other, which is what spares the app during the call.
    callApps.table.insert(QStringLiteral("zoom"), QStringLiteral("us.zoom.xos"));
    rig.apps.running = {*app(107, 50).runningApp};
    // Has to be set before the camera goes on, since the app in front at that moment is the one
    // spared for the call.
    rig.apps.frontmostPID = 107;

    // The camera is there but off when the throttler starts, so the call begins only with
    // setCamera().
    activity.plug(1, false);
    make();
    // Three apps slowed for the load before the call.
    feed({app(100, 50), app(101, 50), app(102, 50), photoTask});
    feed({app(100, 50), app(101, 50), app(102, 50), photoTask});
    ASSERT_EQ(slowed().size(), 3u);

    setCamera(true);
    EXPECT_TRUE(throttler->isVideoCall());
    EXPECT_TRUE(pauser.pauses().contains(photoTask.name));
    // The pause gets an end of its own, 7200 s or two hours ahead, in case the call doesn't end it
    // sooner.
    EXPECT_EQ(pauser.pauses().at(photoTask.name).until, clock.now().addSecs(7200));

    // 5 % suffices in a call; the app in front at camera-on and the call apps are spared; 5 in all.
    const std::vector<AppUsage> call{app(103, 6), app(104, 6), app(105, 6), zoom, app(107, 90), photoTask};
    // The machine is fluid, so these slowings come from the call alone. Three of the five places
    // are taken, which leaves two for 103 and 104; 105 finds none. Zoom at 50 % and app 107 at 90
    // % would come first if they weren't spared.
    feed(call, MachineState::fluid);
    feed(call, MachineState::fluid);
    EXPECT_EQ(slowed(), (std::vector<int32_t>{100, 101, 102, 103, 104}));
    EXPECT_EQ(throttler->throttled().at(103).reason, Reason::videoCall);

    // Off for 10 s, then on again: nothing changes.
    setCamera(false);
    timers.advance(10);
    setCamera(true);
    // Well past the 15 s after the first switch-off: the return of the camera has called off the
    // end that was pending.
    timers.advance(30);
    EXPECT_TRUE(throttler->isVideoCall());
    EXPECT_EQ(slowed().size(), 5u);

    // Off for 15 s: the call's slowings and pauses end, the others stay.
    setCamera(false);
    timers.advance(15);
    settle();
    EXPECT_FALSE(throttler->isVideoCall());
    // Each throttle keeps the reason it was made for. The call's end gives back 103 and 104, while
    // the three slowed for the load remain.
    EXPECT_EQ(slowed(), (std::vector<int32_t>{100, 101, 102}));
    EXPECT_FALSE(pauser.pauses().contains(photoTask.name));
    EXPECT_NE(entryTitled("App103 mis au ralenti pendant votre visio"), nullptr);
    EXPECT_EQ(entryTitled("App103 mis au ralenti pendant votre visio")->tag, "Rétabli");

    // Switching the setting off ends a call at once.
    setCamera(true);
    ASSERT_TRUE(throttler->isVideoCall());
    // No 15 s delay here and no event loop to run: the call is over when the setter returns.
    rig.preferences.setVideoCallMode(false);
    EXPECT_FALSE(throttler->isVideoCall());
    setCamera(false);
    setCamera(true);
    EXPECT_FALSE(throttler->isVideoCall()) << "the setting is off";
}

TEST_F(AppThrottlerTest, ACameraAlreadyOnAtLaunchStartsACall)
{
    activity.plug(1, true);
    make();
    // No change of the camera is reported in this case; its state at launch has to be looked at.
    // That happens on a worker, hence the wait.
    EXPECT_TRUE(waitUntil([&] { return throttler->isVideoCall(); }));

    throttler.reset();
    // Cuts the fixture's watcher off from its receivers; the second part uses a watcher and a
    // throttler of its own.
    camera.disconnect();
    rig.preferences.setVideoCallMode(false);
    CameraWatcher other(activity);
    AppThrottler off(AppThrottler::Services{rig.defaults, history, slowing, audio, other, pauser, rig.apps, callApps, clock, timers});
    off.watch(rig.monitor, rig.preferences);
    EXPECT_FALSE(off.isVideoCall()) << "the setting is off";
}
