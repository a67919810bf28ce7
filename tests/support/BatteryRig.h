#pragma once

#include "BatteryFakes.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThreadPool>

#include <memory>
#include <vector>

inline const ProcessKey photoProcess{300, 3000};
inline constexpr int32_t editorPID = 50;

// The advisor on fakes, the pauser watching the monitor as in the app.
struct BatteryRig : BatteryFakes {
    bool inFront = false;
    std::unique_ptr<BatteryAdvisor> advisor;

    BatteryRig() { pauser.watch(rig.monitor, rig.preferences); }

    // The advisor goes only once its reads have ended and been taken in: a continuation whose
    // context dies while its work still runs is not safe with this Qt.
    ~BatteryRig()
    {
        settle();
        pool.waitForDone();
        QCoreApplication::sendPostedEvents();
        advisor.reset();
    }

    // Made with its facts read: the Low Power Mode probe and the brightness of one battery sample.
    void make(bool demo = false)
    {
        advisor = std::make_unique<BatteryAdvisor>(services([this] { return inFront; }), demo);
        EXPECT_TRUE(waitUntil([&] { return advisor->lowPowerSupported() == power.lowPowerMode; }));
    }

    void battery(int percent, bool onBattery)
    {
        rig.set([&](SystemMonitor::Reading& r) {
            BatteryStatus b;
            b.onBattery = onBattery;
            b.percent = percent;
            r.raw.battery = b;
        });
    }
    void status(const BatteryStatus& b)
    {
        rig.set([&](SystemMonitor::Reading& r) { r.raw.battery = b; });
    }
    void noBattery()
    {
        rig.set([](SystemMonitor::Reading& r) { r.raw.battery.reset(); });
    }

    // A sample, then the facts read it started.
    bool sample()
    {
        const bool sampled = rig.sample();
        return sampled && waitUntil([&] { return advisor->facts().brightness == power.level || !power.display; });
    }

    void addPhotoTask(double cpu = 5)
    {
        processes.add(photoProcess);
        rig.set([&](SystemMonitor::Reading& r) {
            ProcessSample p;
            p.pid = photoProcess.pid;
            p.responsiblePID = photoProcess.pid;
            p.startTime = photoProcess.start;
            p.name = QStringLiteral("tracker-miner-fs-3");
            p.role = ProcessRole{ProcessRole::Kind::backgroundTask, QStringLiteral("Indexation des fichiers")};
            p.cpu = cpu;
            r.raw.processes.push_back(p);
        });
    }

    // The monitor's task rows name no process (the tasks do not exist here): the pauser is shown the
    // latest snapshot with the photo task's process, so that it can pause it.
    void showPauserThePhotoTask()
    {
        SystemSnapshot shown = *rig.monitor.snapshot();
        for (AppUsage& row : shown.apps) {
            if (row.kind == AppUsage::Kind::background) {
                row.pids = {photoProcess.pid};
                row.starts = {photoProcess.start};
            }
        }
        pauser.observe(shown);
    }

    // An app at 30 % idle for an hour by the next sample.
    void addIdleEditor(const QString& bundlePath)
    {
        rig.addBusyApp(editorPID, QStringLiteral("Editor"));
        rig.set([&](SystemMonitor::Reading& r) { r.runningApps.back().bundlePath = bundlePath; });
        clock.advance(3600);
    }

    void onlyAdvice(bool dim, bool lowPower)
    {
        if (!dim)
            power.display.reset();
        power.lowPowerMode = lowPower;
    }

    void settle()
    {
        EXPECT_TRUE(waitUntil([&] { return !rig.monitor.isSampling() && (!advisor || !advisor->isApplying()); }));
    }

    [[nodiscard]] std::vector<BatteryAdvice> advice() const { return advisor->advice(*rig.monitor.snapshot()); }

    [[nodiscard]] std::vector<QString> ids() const
    {
        std::vector<QString> out;
        for (const BatteryAdvice& a : advisor->advice(*rig.monitor.snapshot()))
            out.push_back(a.id);
        return out;
    }
};

