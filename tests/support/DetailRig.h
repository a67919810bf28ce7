#pragma once

#include "Stores/AppActions.h"
#include "Stores/AppThrottler.h"
#include "Stores/BackgroundPauser.h"
#include "Stores/BrowserTabsStore.h"
#include "Stores/SolutionActions.h"
#include "DrainWorkers.h"
#include "FakeActivity.h"
#include "FakeCallApps.h"
#include "FakeProcessControl.h"
#include "FakeScripting.h"
#include "FakeSlowing.h"
#include "ShellRig.h"
#include "System/AudioActivity.h"
#include "System/CameraWatcher.h"
#include "Views/Detail/DetailView.h"

// The stores of the solutions screen on fakes: the window's stores of ShellRig with the relief
// stores and the solutions actions, none of which acts on the machine.
class DetailRig {
public:
    ShellRig shell;
    FakeSlowing slowing;
    FakeActivity activity;
    AudioActivity audio{activity};
    CameraWatcher camera{activity};
    FakeProcessControl processes;
    BackgroundPauser pauser{shell.rig.defaults, shell.history, processes, shell.clock, shell.timers, false};
    FakeCallApps callApps;
    AppThrottler throttler{AppThrottler::Services{shell.rig.defaults, shell.history, slowing, audio, camera, pauser,
                                                  shell.rig.apps, callApps, shell.clock, shell.timers},
                           false};
    FakeScripting scripting;
    AppActions actions{shell.rig.apps, shell.history, shell.clock, shell.timers};
    BrowserTabsStore tabs{scripting, shell.rig.apps, shell.history, shell.clock};
    SolutionActions solutions{actions, scripting};
    // The look-ups and probes may still be using the fakes: they end first.
    ~DetailRig() { drainWorkers(); }
    DetailView::Needs stores{shell.rig.monitor, shell.router, shell.rig.preferences, shell.toasts, shell.clock,
                             solutions, tabs, throttler, pauser};

    // A running app in the next samples: its process at `cpu` percent and `memory` bytes, installed
    // at a desktop entry of its name.
    void addApp(int32_t pid, const QString& name, double cpu, uint64_t memory)
    {
        shell.rig.addBusyApp(pid, name);
        const QString path = QStringLiteral("/usr/share/applications/%1.desktop").arg(name.toLower());
        shell.rig.set([&](SystemMonitor::Reading& r) {
            r.raw.processes.back().cpu = cpu;
            r.raw.processes.back().memory = memory;
            r.runningApps.back().bundlePath = path;
            r.runningApps.back().startTime = r.raw.processes.back().startTime;
        });
        shell.rig.apps.install(path, QStringLiteral("org.example.") + name);
    }
    void removeApp(int32_t pid)
    {
        shell.rig.set([&](SystemMonitor::Reading& r) {
            std::erase_if(r.raw.processes, [pid](const ProcessSample& p) { return p.pid == pid; });
            std::erase_if(r.runningApps, [pid](const RunningApplication& a) { return a.pid == pid; });
        });
    }
    [[nodiscard]] bool sample()
    {
        shell.clock.advance(2);
        return shell.rig.sample();
    }
    [[nodiscard]] std::optional<AppUsage> row(const QString& name) const
    {
        if (!shell.rig.monitor.snapshot())
            return std::nullopt;
        for (const AppUsage& app : shell.rig.monitor.snapshot()->apps)
            if (app.name == name)
                return app;
        return std::nullopt;
    }
};
