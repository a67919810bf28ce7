// What counting the battery advice costs at each redraw of the panel, home and page: the rules over a
// snapshot of 300 rows with four candidates to quit, against one plain copy of those rows.
#include "Stores/BatteryAdvice.h"
#include "System/SystemSnapshot.h"

#include <benchmark/benchmark.h>

namespace {

SystemSnapshot snapshotOf(int rows)
{
    SystemSnapshot snapshot;
    BatteryStatus battery;
    battery.onBattery = true;
    battery.percent = 40;
    snapshot.battery = battery;
    for (int i = 0; i < rows; ++i) {
        AppUsage row;
        row.id = 1000 + i;
        row.name = QStringLiteral("App %1").arg(i);
        row.bundleID = QStringLiteral("org.example.App%1").arg(i);
        row.cpu = i < 4 ? 12 + i : 0.5;
        row.energy = i < 4 ? 1000 : 0;
        row.idleFor = 7200;
        RunningApplication app;
        app.pid = 1000 + i;
        app.bundleID = row.bundleID;
        app.localizedName = row.name;
        row.runningApp = app;
        snapshot.apps.push_back(row);
    }
    return snapshot;
}

void BM_AdviceFor(benchmark::State& state)
{
    const SystemSnapshot snapshot = snapshotOf(int(state.range(0)));
    BatteryAdvice::Facts facts;
    facts.brightness = 0.8f;
    facts.lowPowerSupported = true;
    size_t count = 0;
    for (auto _ : state) {
        const auto advice = BatteryAdvice::list(snapshot, facts);
        count = advice.size();
        benchmark::DoNotOptimize(advice.data());
    }
    state.counters["advice"] = double(count);
}
BENCHMARK(BM_AdviceFor)->Arg(300);

// The yardstick: one copy of the rows the rules read.
void BM_SnapshotAppsCopy(benchmark::State& state)
{
    const SystemSnapshot snapshot = snapshotOf(int(state.range(0)));
    for (auto _ : state) {
        std::vector<AppUsage> copy = snapshot.apps;
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_SnapshotAppsCopy)->Arg(300);

} // namespace

#include "BatteryFakes.h"
#include "Views/Battery/BatteryView.h"

namespace {

// A snapshot published again into the shown battery page, with the same advice: the page updates the
// rows it has, making no widget.
void BM_BatteryPageSnapshot(benchmark::State& state)
{
    BatteryFakes fakes;
    MonitorRig& rig = fakes.rig;
    fakes.power.lowPowerMode = true;
    // Last made, first gone: it reads the power on the fakes' pool.
    BatteryAdvisor advisor(fakes.services([] { return false; }), false);
    for (int i = 0; i < 300; ++i)
        rig.addBusyApp(2000 + i, QStringLiteral("App%1").arg(i));
    rig.set([](SystemMonitor::Reading& r) {
        BatteryStatus b;
        b.onBattery = true;
        b.percent = 40;
        b.minutesRemaining = 150;
        r.raw.battery = b;
    });
    fakes.clock.advance(7200);
    if (!rig.sample() || !waitUntil([&] { return advisor.facts().brightness && advisor.lowPowerSupported(); })) {
        state.SkipWithError("no snapshot");
        return;
    }
    BatteryView page(rig.monitor, advisor);
    page.resize(900, 1200);
    page.show();
    QCoreApplication::processEvents();
    const auto before = page.findChildren<QWidget*>().size();
    for (auto _ : state) {
        Q_EMIT rig.monitor.snapshotChanged();
        benchmark::DoNotOptimize(page.adviceCard());
    }
    state.counters["widgets_created"] = double(page.findChildren<QWidget*>().size() - before);
    state.counters["advice"] = double(advisor.advice(*rig.monitor.snapshot()).size());
    fakes.pool.waitForDone();
}
BENCHMARK(BM_BatteryPageSnapshot)->Unit(benchmark::kMicrosecond);

} // namespace
