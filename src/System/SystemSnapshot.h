#pragma once

#include "System/AppUsage.h"
#include "System/BatteryStatus.h"
#include "System/MachineState.h"
#include "System/MemoryPressure.h"
#include "System/Meter.h"
#include "System/ThermalLevel.h"

#include <QDateTime>

#include <optional>
#include <vector>

// One derived sample: what every feature and screen reads. Replaced as a whole, never changed in place.
struct SystemSnapshot {
    QDateTime date;
    double cpu = 0;
    uint64_t memoryUsed = 0;
    uint64_t memoryTotal = 0;
    int64_t diskAvailable = 0;
    int64_t diskTotal = 0;
    ThermalLevel thermal = ThermalLevel::nominal;
    std::optional<int> cpuSpeedLimit;
    MemoryPressure pressure = MemoryPressure::normal;
    double load = 0;
    MachineState state = MachineState::fluid;
    std::vector<Meter> meters;
    std::vector<AppUsage> apps;
    std::vector<AppUsage> suggestions;
    std::optional<BatteryStatus> battery;

    // The row with the highest processor use, of any kind; the earlier row wins a tie.
    [[nodiscard]] std::optional<AppUsage> mostActive() const;
    // Memory the suggested apps would give back if quit.
    [[nodiscard]] uint64_t freeableMemory() const;
    [[nodiscard]] QString explanation() const;
};
