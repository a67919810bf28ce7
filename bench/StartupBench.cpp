// What reading the startup items costs: the store's list built from 200 items against a 300-app
// snapshot, and the autostart folders read against the floor of opening and reading the same files.
#include "../tests/support/FakeStartupItems.h"
#include "../tests/support/MonitorRig.h"
#include "../tests/support/TempAppFiles.h"
#include "Stores/HistoryStore.h"
#include "Stores/StartupStore.h"
#include "Platform/Linux/Services/LinuxStartupItems.h"
#include "Views/Startup/StartupView.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_StartupBuild(benchmark::State& state)
{
    FakeClock clock;
    MonitorRig rig(clock);
    rig.set([](SystemMonitor::Reading& r) {
        for (int i = 0; i < 300; ++i) {
            ProcessSample p;
            p.pid = 1000 + i;
            p.responsiblePID = p.pid;
            p.name = QStringLiteral("app%1").arg(i);
            p.path = QStringLiteral("/opt/app%1/app").arg(i);
            p.memory = uint64_t(1'000'000) * uint64_t(i);
            r.raw.processes.push_back(p);
            RunningApplication app;
            app.pid = p.pid;
            app.bundleID = QStringLiteral("org.example.app%1").arg(i);
            app.bundlePath = QStringLiteral("/usr/share/applications/app%1.desktop").arg(i);
            app.localizedName = p.name;
            r.runningApps.push_back(app);
        }
    });
    (void)rig.sample();
    FakeStartupItems items;
    std::vector<LoginItemInfo> logins;
    // Half the items are logins and half agents: an argument of 200 makes 100 of each.
    for (int i = 0; i < state.range(0) / 2; ++i) {
        const QString path = QStringLiteral("/auto/app%1.desktop").arg(i);
        logins.push_back({QStringLiteral("App %1").arg(i), path, false});
        // The location is the same string as the bundlePath of the running app with that index, so
        // the logins correspond to the first 100 of the 300 apps.
        items.locations.insert(path, QStringLiteral("/usr/share/applications/app%1.desktop").arg(i));
    }
    items.logins = logins;
    for (int i = 0; i < state.range(0) / 2; ++i) {
        StartupItems::AgentRecord r;
        r.label = QStringLiteral("agent%1.service").arg(i);
        r.runAtLoad = true;
        // None of the sampled processes has a path under /usr/bin, so no agent shares its program
        // with one.
        r.program = QStringLiteral("/usr/bin/agent%1").arg(i);
        items.records.push_back(r);
    }
    LoginItem loginItem(items);
    TempAppFiles files;
    // With persists false the journal is never written, so no disk write of its own mixes with the
    // timing.
    HistoryStore history(files, clock, false);
    MemoryDefaults defaults;
    StartupStore store({items, loginItem, rig.monitor, rig.protection, rig.apps, defaults, history, clock});
    for (auto _ : state) {
        store.load();
        // Loading can go on after load() returns; waiting here puts all of it inside the measured
        // time and keeps one load from running into the next.
        waitUntil([&] { return !store.isLoading(); });
        benchmark::DoNotOptimize(store.entries().size());
    }
}
BENCHMARK(BM_StartupBuild)->Arg(200)->Unit(benchmark::kMillisecond);

struct AutostartTree {
    // Deletes the folder and its files when destroyed, so the tree has to live as long as its
    // paths are read.
    QTemporaryDir dir;
    QStringList paths;

    explicit AutostartTree(int count)
    {
        for (const QString& folder : {QStringLiteral("home/autostart"), QStringLiteral("etc/autostart")}) {
            QDir().mkpath(dir.filePath(folder));
            for (int i = 0; i < count / 2; ++i) {
                // The folder's length, 14 for home/autostart and 13 for etc/autostart, goes into
                // the name: entry14-0 and entry13-0. Under the autostart rules a file in the
                // user's folder hides a system one of the same name, and distinct names keep all
                // the entries in play.
                const QString path = dir.filePath(folder + QStringLiteral("/entry%1-%2.desktop").arg(folder.size()).arg(i));
                QFile file(path);
                if (file.open(QIODevice::WriteOnly))
                    file.write("[Desktop Entry]\nType=Application\nName=Entrée\nName[fr_FR]=Entrée\nExec=outil --x\n"
                               "Comment=Un outil\nIcon=outil\nX-GNOME-Autostart-enabled=true\n");
                paths << path;
            }
        }
    }
};

void BM_AutostartScan(benchmark::State& state)
{
    AutostartTree tree(int(state.range(0)));
    // The two roots handed over are the parents of the autostart folders that the tree fills.
    LinuxStartupItems items({tree.dir.filePath("home"), {tree.dir.filePath("etc")}, {}, {"GNOME"}, "/usr/bin/sorvel", {}});
    for (auto _ : state)
        benchmark::DoNotOptimize(items.loginItems());
}
BENCHMARK(BM_AutostartScan)->Arg(200)->Unit(benchmark::kMicrosecond);

// The floor: each file opened, read and closed once.
void BM_AutostartReadFloor(benchmark::State& state)
{
    // Built the same way and with the same argument as the scan's tree, so the two times can be
    // compared directly.
    AutostartTree tree(int(state.range(0)));
    for (auto _ : state) {
        for (const QString& path : tree.paths) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                benchmark::DoNotOptimize(file.readAll());
        }
    }
}
BENCHMARK(BM_AutostartReadFloor)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// The startup screen over 200 agents: one entry's flag flipped (its card updated in place) against a
// list of the same size with other entries (every card made again), each read by the store and painted.
struct StartupScreenRig {
    // The order of the members matters: each is built from those above it, and destruction runs
    // backwards, so the view goes before the store it shows and the store before what it was
    // given.
    FakeClock clock;
    MonitorRig rig{clock};
    FakeStartupItems items;
    LoginItem loginItem{items};
    TempAppFiles files;
    HistoryStore history{files, clock, false};
    MemoryDefaults defaults;
    StartupStore store{{items, loginItem, rig.monitor, rig.protection, rig.apps, defaults, history, clock}};
    StartupView view{store};

    explicit StartupScreenRig(int count)
    {
        items.own = StartupItems::OwnStatus::unsupported;
        agents(count, QStringLiteral("a"));
        view.resize(940, 800);
        view.show();
        // The first load and paint happen here, outside the timed loops, which then measure only
        // changes to a screen already built.
        settle();
    }
    // Replaces the whole list in the fake; the store learns of it at the next settle().
    void agents(int count, const QString& prefix)
    {
        items.records.clear();
        for (int i = 0; i < count; ++i) {
            StartupItems::AgentRecord r;
            r.label = QStringLiteral("org.%1.agent%2").arg(prefix).arg(i);
            r.runAtLoad = true;
            items.records.push_back(r);
        }
    }
    // Load, wait, then paint: painting before the load is over would show the old list. repaint()
    // draws at once, where update() would leave the drawing to the event loop, outside the timing.
    void settle()
    {
        store.load();
        waitUntil([&] { return !store.isLoading(); });
        view.repaint();
    }
};

void BM_StartupViewSwitch(benchmark::State& state)
{
    StartupScreenRig screen(int(state.range(0)));
    bool off = false;
    for (auto _ : state) {
        // Flipped every time so that each load finds one change. The set starts without the label,
        // so the first iteration inserts it and the second removes it.
        off = !off;
        if (off)
            screen.items.disabled.insert(QStringLiteral("org.a.agent7"));
        else
            screen.items.disabled.remove(QStringLiteral("org.a.agent7"));
        screen.settle();
    }
}
// The count must be at least 8, or agent7, whose flag is flipped, would not be in the list.
BENCHMARK(BM_StartupViewSwitch)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_StartupViewNewList(benchmark::State& state)
{
    StartupScreenRig screen(int(state.range(0)));
    bool other = false;
    for (auto _ : state) {
        // The rig starts with prefix a, so the first iteration brings b. Alternating means no
        // label survives from one list to the next: org.a.agent0 gives way to org.b.agent0.
        other = !other;
        // Making the records falls inside the timing too, unlike in the switch case, which keeps
        // its list.
        screen.agents(int(state.range(0)), other ? QStringLiteral("b") : QStringLiteral("a"));
        screen.settle();
    }
}
BENCHMARK(BM_StartupViewNewList)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace
