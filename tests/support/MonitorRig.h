#pragma once

#include "Stores/Preferences.h"
#include "DrainWorkers.h"
#include "FakeApps.h"
#include "FakeClock.h"
#include "FakeTimers.h"
#include "MemoryDefaults.h"
#include "System/AppProtection.h"
#include "System/SystemMonitor.h"
#include "WaitUntil.h"

#include <mutex>

// A monitor that is never started: each sample() publishes one snapshot of the reading the test set,
// dated by the clock the test moves.
class MonitorRig {
public:
    explicit MonitorRig(FakeClock& clock)
        : m_clock(clock)
        , m_timers(clock)
    {
        m_reading.raw.memoryTotal = 16'000'000'000;
    }
    // The monitor's sample may still be reading this rig: it ends first.
    ~MonitorRig() { drainWorkers(); }

    MemoryDefaults defaults;
    FakeApps apps;
    Preferences preferences{defaults, apps};
    AppProtection protection{[this](const QString& id) { return preferences.isProtected(id); }};

    // Changes the reading of the next samples.
    template <typename Change>
    void set(Change change)
    {
        std::lock_guard guard(m_lock);
        change(m_reading);
    }

    // A busy app in front of the monitor: one process at 30 % with its running application.
    void addBusyApp(int32_t pid, const QString& name)
    {
        set([&](SystemMonitor::Reading& r) {
            ProcessSample p;
            p.pid = pid;
            p.responsiblePID = pid;
            p.path = QStringLiteral("/opt/%1/%1").arg(name);
            p.name = name;
            p.cpu = 30;
            p.memory = 500'000'000;
            r.raw.processes.push_back(p);
            RunningApplication app;
            app.pid = pid;
            app.bundleID = QStringLiteral("org.example.") + name;
            app.localizedName = name;
            r.runningApps.push_back(app);
        });
    }

    [[nodiscard]] bool sample()
    {
        const int before = monitor.sampleCount();
        monitor.tick();
        return waitUntil([&] { return monitor.sampleCount() == before + 1 && !monitor.isSampling(); });
    }

private:
    SystemMonitor::Reading read()
    {
        std::lock_guard guard(m_lock);
        SystemMonitor::Reading reading = m_reading;
        reading.raw.date = m_clock.now();
        return reading;
    }

    FakeClock& m_clock;
    FakeTimers m_timers;
    std::mutex m_lock;
    SystemMonitor::Reading m_reading;

public:
    SystemMonitor monitor{[this] { return read(); }, protection, apps, m_clock, m_timers};
};
