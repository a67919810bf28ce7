// What the app keeps in memory: its resident size once every page of its window was shown and it is
// home again, and after its window stayed closed a while, on a machine of about 200 and about 3,000
// processes (a tree of idle processes this benchmark starts and ends).
#include "ForkTree.h"
#include "PrivateBus.h"
#include "PrivateDesktop.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The window stays closed this long: past the moment the app lets a closed window's page go, well
// short of the ten minutes a user may leave it, which a benchmark run can't wait.
constexpr int hiddenSeconds = 90;

struct Footprint {
    double shownMB = -1;
    double hiddenMB = -1;
    int processes = 0;
};

// The app's run on a machine of about `target` processes.
Footprint measure(PrivateDesktop& desktop, int target)
{
    const ForkTree tree(target);
    Footprint footprint;
    if (!tree.isReady())
        return footprint;
    footprint.processes = ForkTree::machineProcesses();
    PrivateBus bus;
    QTemporaryDir home;
    QDir().mkpath(home.filePath("config/Sorvel"));
    QFile settings(home.filePath("config/Sorvel/Sorvel.conf"));
    if (settings.open(QIODevice::WriteOnly))
        settings.write("[General]\nonboardingDone=true\n");
    settings.close();
    QProcessEnvironment env = desktop.environment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    QProcess app;
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(SORVEL_FOOTPRINT_CLIENT, {QString::number(hiddenSeconds)});
    const int deadline = (60 + hiddenSeconds) * 1000;
    while (app.waitForReadyRead(deadline)) {
        while (app.canReadLine()) {
            const QList<QByteArray> words = app.readLine().trimmed().split(' ');
            const double mb = words.value(1).toDouble() / 1024;
            if (words.value(0) == "shown")
                footprint.shownMB = mb;
            else if (words.value(0) == "hidden")
                footprint.hiddenMB = mb;
        }
        if (footprint.hiddenMB >= 0)
            break;
    }
    if (!app.waitForFinished(10000)) {
        app.kill();
        app.waitForFinished();
    }
    return footprint;
}

void BM_Footprint(benchmark::State& state)
{
    PrivateDesktop desktop(QSize(1600, 1000), false);
    if (!desktop.isReady()) {
        state.SkipWithError("no private X server");
        return;
    }
    for (auto _ : state) {
        const Footprint small = measure(desktop, 200);
        const Footprint large = measure(desktop, 3000);
        if (small.hiddenMB < 0 || large.hiddenMB < 0) {
            state.SkipWithError("the app did not report its memory");
            return;
        }
        state.counters["processes_small"] = small.processes;
        state.counters["processes_large"] = large.processes;
        state.counters["rss_mb_small"] = small.shownMB;
        state.counters["rss_mb_large"] = large.shownMB;
        state.counters["hidden_rss_mb_small"] = small.hiddenMB;
        state.counters["hidden_rss_mb_large"] = large.hiddenMB;
        const double thousands = double(large.processes - small.processes) / 1000;
        state.counters["rss_mb_per_1000_processes"] = thousands > 0 ? (large.shownMB - small.shownMB) / thousands : 0;
        state.counters["hidden_rss_mb_per_1000_processes"] =
            thousands > 0 ? (large.hiddenMB - small.hiddenMB) / thousands : 0;
    }
}
BENCHMARK(BM_Footprint)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
