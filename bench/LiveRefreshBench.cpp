// The main thread's work per refresh of the live page on screen, on the real readers, sampler and
// monitor at the page's one-second pace, with the machine brought to 200, 1,000 and 3,000 processes:
// publishing the snapshot, updating the page, and every frame it paints meanwhile (the pulse too).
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

constexpr int refreshes = 15;

void BM_LiveRefresh(benchmark::State& state)
{
    ForkTree tree(int(state.range(0)));
    if (!tree.isReady()) {
        state.SkipWithError("the process tree did not come up");
        return;
    }
    for (auto _ : state) {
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
        waitFor(first + refreshes);
        const double main = seconds(CLOCK_THREAD_CPUTIME_ID) - mainBefore;
        const double process = seconds(CLOCK_PROCESS_CPUTIME_ID) - processBefore;
        const int done = std::max(1, monitor.sampleCount() - first);
        state.counters["main_thread_ms"] = main * 1000 / done;
        state.counters["sample_ms"] = (process - main) * 1000 / done;
        state.counters["processes"] = ForkTree::machineProcesses();
        page.hide();
    }
}
BENCHMARK(BM_LiveRefresh)->Arg(200)->Arg(1000)->Arg(3000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
