#pragma once

#include "System/BatteryStatus.h"
#include "System/MemoryPressure.h"
#include "System/ProcessSample.h"
#include "System/ThermalLevel.h"

#include <QDateTime>
#include <QSet>

#include <optional>
#include <vector>

// One sample as read, before any derivation.
struct RawSnapshot {
    QDateTime date;
    // Share of the processors busy since the previous sample, 0 to 100; empty when there is no
    // previous reading to compare with (the first sample, or counters that started again).
    std::optional<double> cpu;
    uint64_t memoryTotal = 0;
    uint64_t memoryUsed = 0;
    uint64_t swapUsed = 0;
    MemoryPressure pressure = MemoryPressure::normal;
    int64_t diskTotal = 0;
    int64_t diskAvailable = 0;
    ThermalLevel thermal = ThermalLevel::nominal;
    std::optional<int> cpuSpeedLimit;
    std::vector<ProcessSample> processes;
    std::optional<BatteryStatus> battery;
    QSet<int32_t> sleepPreventers;

    bool operator==(const RawSnapshot&) const = default;
};
