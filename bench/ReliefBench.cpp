// What the relief session itself costs: planning the steps, polling each app, moving the bar and
// journalling every quit, from start to finish over apps that have already quit, on timers moved by
// hand (the waits themselves are not counted) and a journal that writes nothing.
#include "../tests/support/MonitorRig.h"
#include "../tests/support/ReliefRig.h"
#include "Stores/LightenSession.h"

#include <benchmark/benchmark.h>

namespace {

void BM_LightenSessionOverhead(benchmark::State& state)
{
    ReliefRig rig;
    MonitorRig monitorRig(rig.clock);
    LightenSession session(monitorRig.monitor, rig.actions);
    SystemSnapshot snapshot;
    snapshot.memoryUsed = 9'000'000'000;
    snapshot.memoryTotal = 16'000'000'000;
    for (int i = 0; i < state.range(0); ++i) {
        AppUsage row = ReliefRig::row(1000 + i, QStringLiteral("App %1").arg(i), 200'000'000);
        rig.apps.ended.insert(row.id);
        snapshot.suggestions.push_back(std::move(row));
    }
    for (auto _ : state) {
        session.start(snapshot, false);
        while (session.phase() == LightenSession::Phase::running)
            rig.timers.advance(LightenSession::shortestQuit);
        benchmark::DoNotOptimize(session.freed());
        state.PauseTiming();
        rig.timers.advance(LightenSession::settleBeforeMeasure - 0.1); // the measure is not started
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LightenSessionOverhead)->Arg(50)->Unit(benchmark::kMicrosecond);

} // namespace
