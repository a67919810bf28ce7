/*
 * Runs the background pauser against fake processes, a clock and timers moved by hand, and
 * compares the traces that one pause leaves: the state of each process, the record in the settings
 * and the entry in the history. A snapshot given to observe() ties task names to processes, so the
 * tests send one before they pause by name. Pausing answers later, hence answered() around a
 * direct request and waitUntil() where the pauser acts by itself. The order under test is record
 * first, stop second, which lets a later launch resume what a crash left stopped.
 */
#include "Stores/BackgroundPauser.h"

#include "Stores/HistoryStore.h"
#include "Stores/StoredRecords.h"
#include "FakeProcessControl.h"
#include "FakeTimers.h"
#include "MemoryDefaults.h"
#include "MonitorRig.h"
#include "Platform/Linux/Settings/SettingsDefaults.h"
#include "TempAppFiles.h"
#include "WaitUntil.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <sys/mount.h>

namespace {

using State = FakeProcessControl::State;
// The second name begins with the whole of the first, so a lookup by prefix instead of by full
// name would mix up the two tasks.
const QString photos = QStringLiteral("Indexation des fichiers");
const QString media = QStringLiteral("Indexation des fichiers de KDE");

// Builds a background row whose pids and starts run in parallel: index i of both describes the
// same process. The row's id is the first pid, or 0 when the task has no process.
AppUsage task(const QString& name, double cpu, std::vector<ProcessKey> processes)
{
    AppUsage row;
    row.kind = AppUsage::Kind::background;
    row.name = name;
    row.cpu = cpu;
    row.id = processes.empty() ? 0 : processes.front().pid;
    for (const ProcessKey& p : processes) {
        row.pids.push_back(p.pid);
        row.starts.push_back(p.start);
    }
    return row;
}

// The clock is declared first because the timers, the history and the rig take it in their
// constructors, and members are built in the order of declaration. The same clock behind all of
// them keeps dates and timer steps in agreement.
class BackgroundPauserTest : public ::testing::Test {
protected:
    FakeClock clock;
    FakeTimers timers{clock};
    MemoryDefaults defaults;
    TempAppFiles files;
    HistoryStore history{files, clock, false};
    FakeProcessControl processes;
    MonitorRig rig{clock};

    // A process is identified by pid and start time together. The crash test relies on this when
    // it gives pid 301 to another process with a different start.
    const ProcessKey photo1{300, 3000}, photo2{301, 3010}, media1{400, 4000};

    void SetUp() override
    {
        for (const ProcessKey& p : {photo1, photo2, media1})
            processes.add(p);
    }

    // Only the load of the first task can be chosen. The second stays at 1 %, far below the 10 %
    // from which a task is paused automatically, so a stressed snapshot can affect the first task
    // alone.
    SystemSnapshot snapshot(double photoCPU = 1, MachineState state = MachineState::fluid) const
    {
        SystemSnapshot s;
        s.date = clock.now();
        s.state = state;
        s.apps = {task(photos, photoCPU, {photo1, photo2}), task(media, 1, {media1})};
        return s;
    }

    // Hands out a pauser that has already seen one calm snapshot, so a test can pause by name at
    // once. Anything the test wants found as left over from an earlier run has to be in the
    // defaults before this call.
    std::unique_ptr<BackgroundPauser> make(bool active = true)
    {
        auto pauser = std::make_unique<BackgroundPauser>(defaults, history, processes, clock, timers, active);
        pauser->observe(snapshot());
        return pauser;
    }
};

// Notes, at each stop, whether the stored pauses already name the process.
class WatchedStops final : public ProcessControl {
public:
    // `record` reads the stored pauses as they stand at the stop.
    WatchedStops(ProcessControl& real, std::function<QByteArray()> record) : m_real(real), m_record(std::move(record)) { }
    // Reads the live defaults object at each stop through a reference, so the defaults must
    // outlive this wrapper.
    WatchedStops(ProcessControl& real, Defaults& defaults)
        : WatchedStops(real, [&defaults] { return defaults.dataValue(BackgroundPauser::pausesKey).value_or(""); })
    {
    }
    std::vector<bool> onRecord;

    bool stop(const ProcessKey& p) override
    {
        // The record is read before the call is passed on. Read afterwards, it could have been
        // written in between, and the test would no longer prove the order.
        const auto stored = BackgroundPauser::decode(m_record());
        bool named = false;
        // The index is held below both sizes because a record may carry pids without start times.
        // Such a record names no process here, as a pid alone is not enough for a match.
        for (const auto& [task, pause] : stored.value_or(std::map<QString, BackgroundPauser::Pause>{}))
            for (size_t i = 0; i < pause.pids.size() && i < pause.starts.size(); ++i)
                named = named || (pause.pids[i] == p.pid && pause.starts[i] == p.start);
        // One entry is added for each attempt, also when the real control then refuses the stop.
        // The size of the vector therefore counts attempts, not successes.
        onRecord.push_back(named);
        return m_real.stop(p);
    }
    // The remaining calls pass straight through, since only the moment of a stop matters to the
    // record.
    bool resume(const ProcessKey& p) override { return m_real.resume(p); }
    bool terminate(const ProcessKey& p) override { return m_real.terminate(p); }
    bool kill(const ProcessKey& p) override { return m_real.kill(p); }
    bool hasEnded(const ProcessKey& p) override { return m_real.hasEnded(p); }

private:
    ProcessControl& m_real;
    std::function<QByteArray()> m_record;
};

} // namespace

// The first task has two processes, so two stops are expected and both must find themselves on
// record.
TEST_F(BackgroundPauserTest, RecordsTheProcessesBeforeStoppingThem)
{
    WatchedStops watched(processes, defaults);
    BackgroundPauser pauser(defaults, history, watched, clock, timers);
    pauser.observe(snapshot());
    ASSERT_TRUE(answered(pauser.pause(photos, clock.now().addSecs(60), false)));
    EXPECT_EQ(watched.onRecord, (std::vector<bool>{true, true}));
    // Frees the task again. Otherwise the next request would be refused as a second pause and
    // would say nothing about a failed stop.
    pauser.resumeAll();

    processes.refused = {FakeProcessControl::Call::stop};
    EXPECT_FALSE(answered(pauser.pause(photos, clock.now().addSecs(60), false)));
    EXPECT_FALSE(defaults.contains(BackgroundPauser::pausesKey)) << "the plan is dropped when nothing stopped";
}

// The record of a pause is in the settings file on the disk before any process stops, so that a
// kill -9 of the app right after the stop leaves what the next launch continues from; on a full disk
// (a small file system filled up) the record can't be written and nothing stops.
TEST_F(BackgroundPauserTest, StopsOnlyWhatTheDiskAlreadyHolds)
{
    QTemporaryDir mountPoint;
    const QByteArray mounted = QFile::encodeName(mountPoint.path());
    // 64 KiB is small enough to fill within a few dozen writes. The assertion leaves the test
    // before the guard below exists, so nothing is unmounted that was never mounted.
    ASSERT_EQ(::mount("tmpfs", mounted.constData(), "tmpfs", 0, "size=64k"), 0) << "the tests run as root";
    // Declared after the temporary directory, the guard runs before it on the way out, so the
    // directory is no longer a mount point when it is removed. MNT_DETACH detaches it even if a
    // file on it is still open.
    const auto unmount = qScopeGuard([&] { ::umount2(mounted.constData(), MNT_DETACH); });
    const QString file = mountPoint.filePath("Sorvel/Sorvel.conf");
    {
        SettingsDefaults settings(file);
        // Each stop opens the settings file through a new object, so the answer does not come from
        // what the pauser's own settings object holds in memory.
        WatchedStops watched(processes, [&file] {
            return SettingsDefaults(file).dataValue(BackgroundPauser::pausesKey).value_or("");
        });
        BackgroundPauser pauser(settings, history, watched, clock, timers);
        pauser.observe(snapshot());
        ASSERT_TRUE(answered(pauser.pause(photos, clock.now().addSecs(60), false)));
        EXPECT_EQ(watched.onRecord, (std::vector<bool>{true, true}));
        pauser.resumeAll();
        // Lets the writes caused by the resume finish while there is still room, so that only the
        // next pause meets the full disk.
        settings.waitForWrites();

        QFile filler(mountPoint.filePath("filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(1024, 'x');
        // Writes 1 KiB at a time until the file system takes no more. The flush is part of the
        // condition because QFile buffers: write() alone can report the full size of a block that
        // never reached the disk.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        EXPECT_FALSE(answered(pauser.pause(media, clock.now().addSecs(60), false)));
        EXPECT_EQ(*processes.find(media1), State::running);
        EXPECT_TRUE(pauser.pauses().empty());
        // Still the two attempts from the first pause: for this task stop() was not even called,
        // which is stronger than finding its process running.
        EXPECT_EQ(watched.onRecord.size(), 2u);
        settings.waitForWrites();
    }
}

TEST_F(BackgroundPauserTest, PausesJournalsAndRefusesASecondPause)
{
    // A fixed wall time makes the journal text predictable: 14:30 plus 3600 s gives the 15:30
    // expected in the detail.
    clock.wall = QDateTime(QDate(2026, 3, 2), QTime(14, 30), QTimeZone::systemTimeZone());
    auto pauser = make();
    const QDateTime until = clock.now().addSecs(3600);
    ASSERT_TRUE(answered(pauser->pause(photos, until, false)));
    // A process the fake no longer knows is reported as ended, so the comparison fails instead of
    // dereferencing an empty result.
    EXPECT_EQ(processes.find(photo1) ? *processes.find(photo1) : State::ended, State::stopped);
    EXPECT_EQ(*processes.find(photo2), State::stopped);
    EXPECT_EQ(*processes.find(media1), State::running);

    ASSERT_EQ(history.entries().size(), 1u);
    EXPECT_EQ(history.entries()[0].title, "Indexation des fichiers mise en pause");
    EXPECT_EQ(history.entries()[0].detail, "Reprendra à 15:30");
    EXPECT_EQ(history.entries()[0].undo, HistoryEntry::Undo{HistoryEntry::Undo::ResumeTask{photos}});

    // The refused request asks for a later end and the automatic flag. The first pause must keep
    // its own end, and neither refusal may add to the journal.
    EXPECT_FALSE(answered(pauser->pause(photos, until.addSecs(600), true))) << "already paused";
    EXPECT_EQ(pauser->pauses().at(photos).until, until);
    EXPECT_FALSE(answered(pauser->pause(QStringLiteral("Spotlight"), until, false))) << "not pausable";
    EXPECT_EQ(history.entries().size(), 1u);

    const auto stored = BackgroundPauser::decode(defaults.dataValue(BackgroundPauser::pausesKey).value_or(""));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->at(photos).pids, (std::vector<int32_t>{300, 301}));
    EXPECT_EQ(stored->at(photos).starts, (std::vector<uint64_t>{3000, 3010}));
    // Decoding proves only that the pauser reads its own format, so the raw JSON is checked too:
    // an object keyed by task name, with the end as an encoded number.
    const QJsonObject json = QJsonDocument::fromJson(*defaults.dataValue(BackgroundPauser::pausesKey)).object();
    EXPECT_EQ(json.value(photos).toObject().value("until").toDouble(), StoredRecords::encodeDate(until));
    EXPECT_FALSE(json.value(photos).toObject().value("automatic").toBool());

    // Resuming undoes every trace: the process runs, the journal entry is marked undone, and the
    // key disappears altogether with the last pause rather than holding an empty record.
    pauser->resume(photos);
    EXPECT_EQ(*processes.find(photo1), State::running);
    EXPECT_TRUE(history.entries()[0].undone);
    EXPECT_FALSE(defaults.contains(BackgroundPauser::pausesKey));
}

TEST_F(BackgroundPauserTest, RefusesWhenNoProcessCouldBeStopped)
{
    auto pauser = make();
    processes.refused = {FakeProcessControl::Call::stop};
    EXPECT_FALSE(answered(pauser->pause(photos, clock.now().addSecs(60), false)));
    processes.refused.clear();
    // The snapshot seen by make() still lists pid 400, so the pauser learns that the process is
    // gone only when it tries to stop it.
    processes.processes.clear();
    EXPECT_FALSE(answered(pauser->pause(media, clock.now().addSecs(60), false))) << "its process ended";
    EXPECT_TRUE(history.entries().empty());
    EXPECT_TRUE(pauser->pauses().empty());
    // A pause that stopped nothing must not leave the periodic check running.
    EXPECT_EQ(timers.pending(), 0);
}

TEST_F(BackgroundPauserTest, AnExpiredPauseEndsAtTheNextCheckAndTheChecksStop)
{
    auto pauser = make();
    // The end lies between two checks: at 30 s there are 15 s left, at 59 s the end has passed but
    // no check is due, and the one at 60 s resumes the task.
    ASSERT_TRUE(answered(pauser->pause(photos, clock.now().addSecs(45), false)));
    timers.advance(30);
    EXPECT_TRUE(pauser->pauses().contains(photos));
    timers.advance(29);
    EXPECT_TRUE(pauser->pauses().contains(photos)) << "checked at 30 s steps only";
    timers.advance(1);
    EXPECT_FALSE(pauser->pauses().contains(photos)) << "15 s late, at the 60 s check";
    EXPECT_TRUE(history.entries()[0].undone);
    EXPECT_EQ(timers.pending(), 0);

    // Resumed by hand: the check still running finds nothing left and stops.
    ASSERT_TRUE(answered(pauser->pause(media, clock.now().addSecs(3600), false)));
    pauser->resume(media);
    EXPECT_EQ(timers.pending(), 1);
    timers.advance(30);
    EXPECT_EQ(timers.pending(), 0);
}

TEST_F(BackgroundPauserTest, PausesAutomaticallyUnderStressFromTenPercent)
{
    // A row pauses when the task uses at least 10 % and the machine shows one sign of stress: a
    // loaded state, a speed limit below 95 or serious heat. The rows at 9.9 % and at 95 sit just
    // outside those limits.
    struct Row {
        const char* name;
        double cpu;
        MachineState state;
        std::optional<int> speedLimit;
        ThermalLevel thermal;
        bool paused;
    } rows[] = {
        {"loaded at 10 %", 10, MachineState::loaded, std::nullopt, ThermalLevel::nominal, true},
        {"loaded at 9.9 %", 9.9, MachineState::loaded, std::nullopt, ThermalLevel::nominal, false},
        {"speed limited", 12, MachineState::fluid, 94, ThermalLevel::nominal, true},
        {"speed limit 95, fair", 12, MachineState::fluid, 95, ThermalLevel::fair, false},
        {"serious heat", 12, MachineState::fluid, std::nullopt, ThermalLevel::serious, true},
    };
    rig.preferences.setAutoPauseBackgroundTasks(true);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BackgroundPauser pauser(defaults, history, processes, clock, timers);
        pauser.watch(rig.monitor, rig.preferences);
        SystemSnapshot s = snapshot(row.cpu, row.state);
        s.cpuSpeedLimit = row.speedLimit;
        s.thermal = row.thermal;
        pauser.observe(s);
        // The pause lands once its record is written: a moment for the answer, a bound for none.
        const auto paused = [&pauser] { return pauser.pauses().contains(photos); };
        EXPECT_EQ(waitUntil(paused, row.paused ? 10000 : 100), row.paused);
        if (row.paused) {
            EXPECT_TRUE(pauser.pauses().at(photos).automatic);
            // The exact comparison works because the fake clock stands still while waitUntil()
            // waits.
            EXPECT_EQ(pauser.pauses().at(photos).until, clock.now().addSecs(3600));
            EXPECT_EQ(history.entries()[0].title, "Indexation des fichiers mise en pause automatiquement");
            pauser.resume(photos);
            pauser.observe(s);
            EXPECT_TRUE(waitUntil(paused)) << "paused again after the user resumed it";
        }
        // The defaults are shared by all rows, so a pause left on record here would be picked up
        // by the pauser of the next one.
        pauser.resumeAll();
    }

    rig.preferences.setAutoPauseBackgroundTasks(false);
    BackgroundPauser pauser(defaults, history, processes, clock, timers);
    pauser.watch(rig.monitor, rig.preferences);
    // Load and state would both call for a pause, which leaves the preference as the only thing
    // holding it back.
    pauser.observe(snapshot(50, MachineState::loaded));
    EXPECT_FALSE(waitUntil([&pauser] { return !pauser.pauses().empty(); }, 100)) << "the user did not allow it";

    rig.preferences.setAutoPauseBackgroundTasks(true);
    // Built inactive, this pauser ignores the same stress even with the preference on, yet a
    // direct request still stops the task and is recorded.
    BackgroundPauser frozen(defaults, history, processes, clock, timers, false);
    frozen.watch(rig.monitor, rig.preferences);
    frozen.observe(snapshot(50, MachineState::loaded));
    EXPECT_FALSE(waitUntil([&frozen] { return !frozen.pauses().empty(); }, 100)) << "--snapshot";
    EXPECT_TRUE(answered(frozen.pause(media, clock.now().addSecs(60), false))) << "the screens still pause";
    EXPECT_TRUE(defaults.contains(BackgroundPauser::pausesKey));
    frozen.resumeAll();
}

TEST_F(BackgroundPauserTest, CrashRepairContinuesOnlyTheSameProcesses)
{
    processes.add(photo1, State::stopped);
    processes.add(media1, State::stopped);
    // Same pid as the second process of the task but another start time, as when the system hands
    // out a number again after the first owner has ended.
    const ProcessKey reused{301, 9999};
    processes.processes.erase({photo2.pid, photo2.start});
    processes.add(reused, State::stopped); // pid 301 is another process now
    std::map<QString, BackgroundPauser::Pause> left{
        {photos, {photos, {300, 301}, clock.now(), true, {3000, 3010}}},
        {media, {media, {400}, clock.now(), false, {}}}, // an older record without start times
    };
    // Stored before the pauser is built, as a run that ended with its tasks still stopped would
    // leave it.
    defaults.setData(BackgroundPauser::pausesKey, BackgroundPauser::encode(left));
    auto pauser = make();
    EXPECT_EQ(*processes.find(photo1), State::running);
    EXPECT_EQ(*processes.find(reused), State::stopped) << "not the process that was stopped";
    EXPECT_EQ(*processes.find(media1), State::stopped) << "a record without identity is never acted on";
    EXPECT_FALSE(defaults.contains(BackgroundPauser::pausesKey));
    EXPECT_TRUE(pauser->pauses().empty());

    // Valid JSON of the wrong shape: the value is a number where a pause is expected. The calls
    // are cleared next, so that the later check counts only what the second pauser does.
    defaults.setData(BackgroundPauser::pausesKey, "{\"x\": 3}");
    processes.calls.clear();
    auto again = make();
    EXPECT_TRUE(processes.calls.empty());
    EXPECT_FALSE(defaults.contains(BackgroundPauser::pausesKey)) << "removed unread";
}

TEST(BackgroundPauserTimes, TonightAndTime)
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QDate day(2026, 3, 2);
    // Tonight means 22:00 on the same day and is offered only while more than an hour remains:
    // 20:59:59 still gets it, 21:00 no longer does.
    EXPECT_EQ(BackgroundPauser::tonight(QDateTime(day, QTime(20, 30), zone)), QDateTime(day, QTime(22, 0), zone));
    EXPECT_EQ(BackgroundPauser::tonight(QDateTime(day, QTime(20, 59, 59), zone)), QDateTime(day, QTime(22, 0), zone));
    EXPECT_EQ(BackgroundPauser::tonight(QDateTime(day, QTime(21, 0), zone)), std::nullopt);
    EXPECT_EQ(BackgroundPauser::tonight(QDateTime(day, QTime(23, 0), zone)), std::nullopt);
    EXPECT_EQ(BackgroundPauser::time(QDateTime(day, QTime(9, 5), zone)), "09:05");
    EXPECT_EQ(BackgroundPauser::time(QDateTime(day.addDays(1), QTime(1, 30), zone)), "01:30") << "only the time";
}
