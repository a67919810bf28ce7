// The work per refresh of the live page on screen, on the real readers, sampler and monitor at the
// page's one-second pace, with the machine brought to 200, 1,000 and 3,000 processes, quiet or with 5
// short processes born and ended each second: the sample's worker (the walk, the attribution, the
// derivation), and on the main thread publishing the snapshot, updating the page and every frame it
// paints meanwhile (the pulse too). Beside it over the same seconds, btop (when installed) refreshing
// at the same pace on the same machine: `live_btop_ratio` is the refresh's processor time over btop's.
#include "BtopPeer.h"
#include "ForkTree.h"
#include "MemoryDefaults.h"

#include "Stores/LiveListSettings.h"
#include "Stores/Router.h"
#include "Platform/Apps.h"
#include "Platform/SystemPlatform.h"
#include "System/AppProtection.h"
#include "System/PowerInfo.h"
#include "System/SampleReader.h"
#include "System/SystemMonitor.h"
#include "Views/Live/LiveView.h"

#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

double seconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The processor time a process of this machine took so far, all its threads and those ended.
double processSeconds(qint64 pid)
{
    clockid_t clock{};
    timespec t{};
    if (clock_getcpuclockid(pid_t(pid), &clock) != 0 || clock_gettime(clock, &t) != 0)
        return 0;
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

constexpr int refreshes = 15;

void BM_LiveRefresh(benchmark::State& state)
{
    ForkTree tree(int(state.range(0)));
    if (!tree.isReady()) {
        state.SkipWithError("the process tree did not come up");
        return;
    }
    const Churn churn(int(state.range(1)));
    for (auto _ : state) {
        const BtopPeer btop(1000);
        const SystemPlatform platform;
        PowerInfo power(platform.powerSource(), platform.clock());
        Apps& apps = platform.apps();
        SampleReader reader(platform.clock(), platform.hostLoad(), platform.processTable(), power, apps);
        AppProtection protection;
        SystemMonitor monitor(reader.reader(), protection, apps, platform.clock(), platform.timers());
        MemoryDefaults defaults;
        Router router;
        LiveListSettings settings(defaults);
        LiveView page(monitor, router, settings, QIcon());
        page.resize(1240, 860);
        monitor.setUIVisible(true);
        page.show();
        // Waits in the event loop itself, which sleeps between samples: the wait costs nothing.
        auto waitFor = [&](int samples) {
            QEventLoop loop;
            QObject::connect(&monitor, &SystemMonitor::snapshotChanged, &loop, [&] {
                if (monitor.sampleCount() >= samples)
                    loop.quit();
            });
            QTimer::singleShot(120000, &loop, &QEventLoop::quit);
            if (monitor.sampleCount() < samples)
                loop.exec();
        };
        monitor.start();
        waitFor(3); // the page's entrance and the first samples' new rows are over
        const int first = monitor.sampleCount();
        const double mainBefore = seconds(CLOCK_THREAD_CPUTIME_ID);
        const double processBefore = seconds(CLOCK_PROCESS_CPUTIME_ID);
        const double btopBefore = btop.isRunning() ? processSeconds(btop.pid()) : 0;
        const double wallBefore = seconds(CLOCK_MONOTONIC);
        waitFor(first + refreshes);
        const double main = seconds(CLOCK_THREAD_CPUTIME_ID) - mainBefore;
        const double process = seconds(CLOCK_PROCESS_CPUTIME_ID) - processBefore;
        const double wall = seconds(CLOCK_MONOTONIC) - wallBefore;
        const int done = std::max(1, monitor.sampleCount() - first);
        const double refreshMs = process * 1000 / done;
        state.counters["main_thread_ms"] = main * 1000 / done;
        state.counters["sample_ms"] = (process - main) * 1000 / done;
        state.counters["refresh_ms"] = refreshMs;
        if (btop.isRunning()) {
            // btop refreshes once a second of wall time.
            const double btopMs = (processSeconds(btop.pid()) - btopBefore) * 1000 / std::max(1.0, wall);
            state.counters["btop_ms"] = btopMs;
            state.counters["live_btop_ratio"] = btopMs > 0 ? refreshMs / btopMs : 0;
        }
        state.counters["processes"] = ForkTree::machineProcesses();
        page.hide();
    }
}
BENCHMARK(BM_LiveRefresh)
    ->ArgNames({"processes", "churn"})
    ->ArgsProduct({{200, 1000, 3000}, {0, 5}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace
