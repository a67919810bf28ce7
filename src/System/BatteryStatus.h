#pragma once

#include "System/BatteryCondition.h"

#include <optional>

struct BatteryStatus {
    bool onBattery = false;
    int percent = 0;
    bool isCharging = false;
    std::optional<int> minutesRemaining; // only on battery, and only a positive estimate
    std::optional<double> health;        // remaining capacity over design capacity, 0 to 1
    std::optional<int> cycleCount;
    std::optional<BatteryCondition> condition; // none until the system report was read once

    bool operator==(const BatteryStatus&) const = default;
};
