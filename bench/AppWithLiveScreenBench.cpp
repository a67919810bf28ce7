// What the app costs the machine with the live page shown: the real readers, sampler and monitor at
// the page's one-second pace, the page updated and painted at each sample, against the same monitor
// with no page. Process processor time per sample cycle, in the same run.
#include "Stores/LiveListSettings.h"
#include "Stores/Router.h"
#include "Platform/Defaults.h"
#include "Platform/Apps.h"
#include "Platform/SystemPlatform.h"
#include "System/AppProtection.h"
#include "System/PowerInfo.h"
#include "System/SampleReader.h"
#include "System/SystemMonitor.h"
#include "Views/Live/LiveView.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QImage>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

class MapDefaults final : public Defaults {
protected:
    QVariant stored(const QString& key) const override { return m_values.value(key); }
    void store(const QString& key, const QVariant& value) override { m_values.insert(key, value); }
    void erase(const QString& key) override { m_values.remove(key); }

private:
    QVariantMap m_values;
};

double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

constexpr int cycles = 20;

// Runs `cycles` samples of a monitor at the live pace, with or without the page; returns the
// process time per cycle in ms and the number of processes last read.
std::pair<double, size_t> run(bool withPage)
{
    // The app's own platform: one walk a sample serves the processes and the running apps.
    const SystemPlatform platform;
    PowerInfo powerInfo(platform.powerSource(), platform.clock());
    Apps& apps = platform.apps();
    SampleReader sampleReader(platform.clock(), platform.hostLoad(), platform.processTable(), powerInfo, apps);
    MapDefaults defaults;
    AppProtection protection;
    size_t count = 0;
    SystemMonitor monitor(
        [&count, read = sampleReader.reader()] {
            SystemMonitor::Reading reading = read();
            count = reading.raw.processes.size();
            return reading;
        },
        protection, apps, platform.clock(), platform.timers());
    monitor.setUIVisible(true);
    monitor.setLiveMode(true);
    Router router;
    LiveListSettings settings(defaults);
    std::unique_ptr<LiveView> page;
    QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
    if (withPage) {
        page = std::make_unique<LiveView>(monitor, router, settings, QIcon());
        page->resize(1280, 800);
        QObject::connect(&monitor, &SystemMonitor::snapshotChanged, page.get(),
                         [&] { page->render(&image); }, Qt::QueuedConnection);
    }
    // Waits in the event loop itself, which sleeps between samples, so the wait costs nothing.
    auto waitFor = [&](int samples, int ms) {
        QEventLoop loop;
        QObject::connect(&monitor, &SystemMonitor::snapshotChanged, &loop, [&] {
            if (monitor.sampleCount() >= samples)
                loop.quit();
        });
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        if (monitor.sampleCount() < samples)
            loop.exec();
    };
    monitor.start();
    waitFor(2, 5000);
    const int first = monitor.sampleCount();
    const double start = processSeconds();
    waitFor(first + cycles, 60000);
    const double spent = processSeconds() - start;
    return {spent * 1000 / std::max(1, monitor.sampleCount() - first), count};
}

void BM_AppWithLiveScreen(benchmark::State& state)
{
    for (auto _ : state) {
        const auto [app, processes] = run(false);
        const auto [withPage, unused] = run(true);
        state.counters["app_ms_per_cycle"] = app;
        state.counters["page_ms_per_cycle"] = withPage - app;
        state.counters["processes"] = double(processes);
    }
}
BENCHMARK(BM_AppWithLiveScreen)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
