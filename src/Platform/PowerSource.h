#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// Power facts of the machine: the internal battery, its wear, the system's own battery report,
// the processes that keep the machine awake, Low Power Mode and the built-in display.
class PowerSource {
public:
    // The internal battery as the power-source list describes it.
    struct Battery {
        std::optional<int> currentCapacity = {};
        std::optional<int> maxCapacity = {};
        std::optional<QString> state = {};       // "Battery Power" or "AC Power"
        std::optional<int> timeToEmpty = {};     // minutes; -1 while the system is still estimating
        std::optional<bool> isCharging = {};
    };

    // Wear figures of the battery, by the names the formula reads; any may be missing.
    struct BatteryRegistry {
        std::optional<int64_t> designCapacity = {};
        std::optional<int64_t> nominalChargeCapacity = {};
        std::optional<int64_t> rawMaxCapacity = {};
        std::optional<int64_t> maxCapacity = {};
        std::optional<int64_t> cycleCount = {};
    };

    // The system's battery report: its health text and its maximum capacity text (for example "87%").
    struct BatteryReport {
        QString health;
        std::optional<QString> maximumCapacity = {};
    };

    virtual ~PowerSource() = default;

    // Empty when the machine has no internal battery.
    [[nodiscard]] virtual std::optional<Battery> internalBattery() = 0;
    // Empty when no battery registry entry exists.
    [[nodiscard]] virtual std::optional<BatteryRegistry> batteryRegistry() = 0;
    // Slow: may wait for the system. Empty when it cannot be produced.
    [[nodiscard]] virtual std::optional<BatteryReport> batteryReport() = 0;
    // The power assertion types each process holds.
    [[nodiscard]] virtual QMap<int32_t, QStringList> assertionsByProcess() = 0;
    // Slow: may wait for the system.
    [[nodiscard]] virtual bool lowPowerModeAvailable() = 0;
    [[nodiscard]] virtual std::optional<uint32_t> builtInDisplay() = 0;
    // 0 to 1; empty when it cannot be read.
    [[nodiscard]] virtual std::optional<float> brightness(uint32_t display) = 0;
    // Slow: may wait for the system. Sets the display's brightness (0 to 1) and reads it back; false
    // when refused, when the display cannot be set or when it did not take the level.
    [[nodiscard]] virtual bool setBrightness(uint32_t display, float value) = 0;
    // Slow: the system may ask the user and wait for the answer. Low Power Mode on or off, read back
    // afterwards; false when refused, cancelled, not available or not in effect after all.
    [[nodiscard]] virtual bool setLowPowerMode(bool on) = 0;
    // Slow: may wait for the system. Whether Low Power Mode is on now; empty when it cannot be told.
    [[nodiscard]] virtual std::optional<bool> lowPowerModeEnabled() = 0;
};
