/*
 * Answers power queries from fields and lets the brightness and Low Power Mode setters write back
 * to them, so a later read sees the change. refuseChanges makes both setters fail and leave the
 * fields alone. A pair of semaphores can freeze one Low Power Mode read midway.
 */
#pragma once

#include "Platform/PowerSource.h"

#include <QSemaphore>

#include <atomic>

// Power facts from fields the test sets.
class FakePowerSource final : public PowerSource {
public:
    std::optional<Battery> battery;
    std::optional<BatteryRegistry> registry;
    std::optional<BatteryReport> report;
    std::atomic<int> reportReads = 0;
    QMap<int32_t, QStringList> assertions;
    // Whether the mode is available at all; its present state is lowPowerModeOn.
    bool lowPowerMode = false;
    std::optional<uint32_t> display;
    std::optional<float> level;
    bool refuseChanges = false;
    std::atomic<int> lowPowerModeSets = 0;
    std::optional<bool> lowPowerModeOn;
    // Armed, the next Low Power Mode read takes its value, then waits for the test's go.
    std::atomic<bool> holdNextRead = false;
    QSemaphore readHeld, readGo;

    std::optional<Battery> internalBattery() override { return battery; }
    std::optional<BatteryRegistry> batteryRegistry() override { return registry; }
    std::optional<BatteryReport> batteryReport() override
    {
        ++reportReads;
        return report;
    }
    QMap<int32_t, QStringList> assertionsByProcess() override { return assertions; }
    bool lowPowerModeAvailable() override { return lowPowerMode; }
    std::optional<uint32_t> builtInDisplay() override { return display; }
    std::optional<float> brightness(uint32_t) override { return level; }
    bool setBrightness(uint32_t shown, float value) override
    {
        // An empty display equals no number, so without a built-in display every change is
        // refused.
        if (refuseChanges || display != shown)
            return false;
        level = value;
        return true;
    }
    std::optional<bool> lowPowerModeEnabled() override
    {
        // Taken before the wait, so a change made during the hold does not alter this answer.
        const std::optional<bool> read = lowPowerModeOn;
        // exchange() disarms the hold, so only one read stops here. The test acquires readHeld to
        // know it has, then releases readGo.
        if (holdNextRead.exchange(false)) {
            readHeld.release();
            readGo.acquire();
        }
        return read;
    }
    bool setLowPowerMode(bool on) override
    {
        // Refused attempts count too.
        ++lowPowerModeSets;
        if (refuseChanges)
            return false;
        lowPowerModeOn = on;
        return true;
    }
};
