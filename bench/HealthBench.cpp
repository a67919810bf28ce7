// What a health pass costs the main thread (judging the readings, publishing, the notice) on fakes and
// on this machine's real facts, and what one snapshot costs the heat learning.
#include "../tests/support/FakeClock.h"
#include "../tests/support/FakeHealthFacts.h"
#include "../tests/support/FakeNotificationCenter.h"
#include "../tests/support/FakeTimers.h"
#include "../tests/support/MemoryDefaults.h"
#include "Stores/HealthStore.h"
#include "Stores/InboxStore.h"
#include "Platform/Linux/Machine/LinuxClock.h"
#include "Platform/Linux/Machine/LinuxHealthFacts.h"
#include "Platform/Linux/Machine/MainThreadTimers.h"
#include "Platform/Linux/Services/UDisksClient.h"
#include "System/HealthChecker.h"
#include "System/SystemSnapshot.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

// Processor time of the calling thread alone, in microseconds: work done on a pool thread does not
// show in the difference between two readings.
double threadMicros()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

void BM_HealthPass(benchmark::State& state)
{
    FakeClock clock;
    FakeTimers timers(clock);
    MemoryDefaults defaults;
    MemoryDefaults inboxDefaults;
    InboxStore inbox(inboxDefaults, clock);
    FakeNotificationCenter notifications;
    FakeHealthFacts facts;
    facts.uptimeValue = 40 * 86'400;
    QThreadPool pool;
    // With a single worker, pool jobs run one after another, and an active count of zero is used
    // below as the sign that the job has ended.
    pool.setMaxThreadCount(1);
    HealthChecker::Probes probes;
    probes.backup = [] { return std::optional(HealthReadings::BackupInfo{}); };
    HealthChecker checker(facts, {}, probes, timers, &pool);
    // Declared last, so it is destroyed first, before the checker, inbox, timers and pool it was
    // given.
    HealthStore store({checker, inbox, defaults, clock, timers, notifications, [] { return false; }, nullptr, false},
                      false);
    double main = 0;
    for (auto _ : state) {
        const double start = threadMicros();
        store.refresh();
        // The disk is answered by hand, so the pass first has to reach the point where a disk
        // request is listed and the worker is idle. Events are processed meanwhile because results
        // reach this thread through its event loop.
        while (facts.disks.empty() || pool.activeThreadCount() > 0)
            QCoreApplication::processEvents();
        facts.answerDisk(QStringLiteral("Verified"));
        while (store.isChecking())
            QCoreApplication::processEvents();
        main += threadMicros() - start;
        // Emptied so that the next pass waits for its own disk request instead of finding this
        // one.
        facts.disks.clear();
    }
    state.counters["main_us"] = main / double(state.iterations());
}
BENCHMARK(BM_HealthPass)->Unit(benchmark::kMicrosecond);

void BM_HealthPassThisMachine(benchmark::State& state)
{
    LinuxClock clock;
    MainThreadTimers timers;
    MemoryDefaults defaults;
    MemoryDefaults inboxDefaults;
    InboxStore inbox(inboxDefaults, clock);
    FakeNotificationCenter notifications;
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    // Reads the real /proc, /sys and /dev and asks UDisks over the system bus, so the figures
    // depend on the machine and its disks.
    LinuxHealthFacts facts(QStringLiteral("/proc"), QStringLiteral("/sys"),
                           std::make_shared<UDisksClient>(QDBusConnection::systemBus()), QStringLiteral("/dev"), &pool);
    HealthChecker checker(facts, {}, {}, timers, &pool);
    HealthStore store({checker, inbox, defaults, clock, timers, notifications, [] { return false; }, nullptr, false},
                      false);
    double main = 0;
    double wall = 0;
    for (auto _ : state) {
        // Wall time runs beside the thread's processor time: the gap between wall_ms and main_us
        // is time this thread spent off the processor.
        QElapsedTimer elapsed;
        elapsed.start();
        const double start = threadMicros();
        store.refresh();
        while (store.isChecking())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        main += threadMicros() - start;
        wall += double(elapsed.nsecsElapsed()) / 1e6;
    }
    state.counters["main_us"] = main / double(state.iterations());
    state.counters["wall_ms"] = wall / double(state.iterations());
}
// The count is fixed, so both counters are averages over five passes; otherwise the library would
// pick a count from the time it measured.
BENCHMARK(BM_HealthPassThisMachine)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_HeatRecord(benchmark::State& state)
{
    FakeClock clock;
    MemoryDefaults defaults;
    MemoryDefaults inboxDefaults;
    InboxStore inbox(inboxDefaults, clock);
    FakeNotificationCenter notifications;
    HeatLearning learning({defaults, clock, inbox, notifications, [] { return false; }}, true);
    // The same reading is recorded on each turn, so the loop measures steady recording and no
    // change of level.
    SystemSnapshot snapshot;
    snapshot.thermal = ThermalLevel::fair;
    for (auto _ : state) {
        // At 0.001 s a turn, 300 s of fake time take 300,000 turns to go by.
        clock.advance(0.001); // well inside the 300 s between saves
        learning.recordHeat(snapshot);
        learning.recordThrottling(snapshot);
    }
}
BENCHMARK(BM_HeatRecord)->Unit(benchmark::kNanosecond);

} // namespace
