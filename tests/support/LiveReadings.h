#pragma once

#include "MonitorRig.h"

// Readings for the home and live pages: apps with their running applications, background tasks and
// machine totals, set on a MonitorRig so the real derivation makes the snapshot.
namespace LiveReadings {

struct AppSpec {
    int32_t pid;
    QString name;
    double cpu;
    uint64_t memory;
    bool running = true;   // has a running application (an app); false: a background task of macOS
    uint64_t start = 1000; // start time of the process
};

inline void setApps(MonitorRig& rig, const std::vector<AppSpec>& apps, double cpu, uint64_t memoryUsed)
{
    rig.set([&](SystemMonitor::Reading& r) {
        r.raw.processes.clear();
        r.runningApps.clear();
        r.raw.cpu = cpu;
        r.raw.memoryUsed = memoryUsed;
        r.raw.memoryTotal = 17'179'869'184;
        for (const AppSpec& wanted : apps) {
            ProcessSample p;
            p.pid = wanted.pid;
            p.responsiblePID = wanted.pid;
            p.path = wanted.running ? QStringLiteral("/opt/%1/%1").arg(wanted.name) : QStringLiteral("/usr/libexec/") + wanted.name;
            p.name = wanted.name;
            if (!wanted.running) // a named background task, as the platform would say
                p.role = ProcessRole{ProcessRole::Kind::backgroundTask, wanted.name};
            p.cpu = wanted.cpu;
            p.memory = wanted.memory;
            p.startTime = wanted.start;
            r.raw.processes.push_back(p);
            if (!wanted.running)
                continue;
            RunningApplication app;
            app.pid = wanted.pid;
            app.bundleID = QStringLiteral("org.example.") + wanted.name;
            app.localizedName = wanted.name;
            app.startTime = wanted.start;
            r.runningApps.push_back(app);
        }
    });
}

// `count` apps named "App 01"... with varied figures.
inline std::vector<AppSpec> manyApps(int count)
{
    std::vector<AppSpec> apps;
    for (int i = 0; i < count; ++i)
        apps.push_back({int32_t(1000 + i), QStringLiteral("App %1").arg(i + 1, 2, 10, QLatin1Char('0')),
                        double((i * 7) % 23) + 0.3, uint64_t(150'000'000 + uint64_t((i * 37) % 41) * 45'000'000)});
    return apps;
}

} // namespace LiveReadings
