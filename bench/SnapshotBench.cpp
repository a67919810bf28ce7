// What turning one raw sample into the published snapshot costs on the main thread: grouping 2,000
// processes into the rows of 50 running apps and the background tasks, then the derivation.
#include "System/ProcessAttribution.h"
#include "System/SnapshotDerivation.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int processCount = 2000;
constexpr int appCount = 50;

struct Fixture {
    RawSnapshot raw;
    std::vector<RunningApplication> apps;
    std::unordered_map<ProcessKey, QDateTime, ProcessKey::Hash> lastActive;
};

// Each app owns a main process and a tail of helpers; the rest are system daemons and tasks.
Fixture makeFixture()
{
    Fixture f;
    f.raw.date = QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);
    f.raw.memoryTotal = 16ull << 30;
    f.raw.memoryUsed = 9ull << 30;
    f.raw.cpu = 35;
    f.raw.diskTotal = 500'000'000'000;
    f.raw.diskAvailable = 120'000'000'000;
    const char* daemons[] = {"mds_stores", "backupd", "photoanalysisd", "cloudd", "softwareupdated", "kernel_task"};
    for (int i = 0; i < processCount; ++i) {
        ProcessSample p;
        p.pid = 1000 + i;
        // Spaced by 1000 so that no two samples share a start time.
        p.startTime = uint64_t(i) * 1000;
        // The shift by 20 turns MiB into bytes: sizes run from 20 MiB at i = 0 to 319 MiB at i =
        // 299, then repeat.
        p.memory = uint64_t(20 + i % 300) << 20;
        p.cpu = (i % 17) * 0.4;
        p.energy = (i % 5) * 10.0;
        // The first 50 * 20 = 1,000 samples belong to apps, in blocks of 20, and the other 1,000
        // are daemons. For i = 45 the app is 2 and the responsible pid 1040, which is the pid of i
        // = 40, the first process of that block.
        if (i < appCount * 20) {
            const int app = i / 20;
            p.responsiblePID = 1000 + app * 20;
            p.path = QString("/Applications/App %1.app/Contents/MacOS/App %1").arg(app);
        } else {
            // A daemon answers for itself, so no app's pid leads to it.
            p.responsiblePID = p.pid;
            p.path = QString("/usr/libexec/%1").arg(daemons[i % 6]);
        }
        p.name = p.path.section('/', -1);
        f.raw.processes.push_back(p);
    }
    for (int app = 0; app < appCount; ++app) {
        RunningApplication r;
        // Must stay the same formula as the samples' responsiblePID, or the helpers would point at
        // a pid that no running app has.
        r.pid = 1000 + app * 20;
        r.bundleID = QString("org.example.app%1").arg(app);
        r.localizedName = QString("App %1").arg(app);
        r.bundlePath = QString("/Applications/App %1.app").arg(app);
        f.apps.push_back(r);
        // Activity is spread a minute apart: app 0 at the snapshot's own date, app 49 forty-nine
        // minutes before it.
        f.lastActive.emplace(ProcessKey{r.pid, r.startTime}, f.raw.date.addSecs(-60 * app));
    }
    return f;
}

void BM_AttributeAndDerive(benchmark::State& state)
{
    const Fixture f = makeFixture();
    ProcessAttribution::Context context;
    // Outside the samples' pids, 1000 to 2999, so none of them is taken for the app itself.
    context.ownPID = 1;
    context.ownBundleID = QString("sorvel");
    context.runningApps = f.apps;
    // A pointer into the fixture, which therefore has to outlive the context.
    context.lastActive = &f.lastActive;
    context.startDate = f.raw.date.addSecs(-3600);
    context.isProtected = [](const QString& id) { return id == "org.example.app3"; };
    // Made once, outside the loop: whatever it keeps from one call to the next carries over
    // between iterations.
    SnapshotDerivation derivation;
    size_t rowCount = 0;
    for (auto _ : state) {
        // The rows are moved into the derivation below, so each iteration has to group the
        // processes afresh.
        std::vector<AppUsage> rows = ProcessAttribution::attribute(f.raw.processes, f.raw.memoryTotal, f.raw.date,
                                                                   f.raw.sleepPreventers, context);
        SystemSnapshot snapshot = derivation.process(f.raw, std::move(rows));
        rowCount = snapshot.apps.size();
        benchmark::DoNotOptimize(snapshot);
    }
    state.counters["rows"] = double(rowCount);
    // The invariant rate multiplies 2,000 by the iterations and divides by the time; inverting it
    // gives seconds per process. An iteration of 2 ms would show as 1 µs.
    state.counters["per_process"] =
        benchmark::Counter(double(processCount), benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}
BENCHMARK(BM_AttributeAndDerive)->Unit(benchmark::kMicrosecond);

} // namespace
