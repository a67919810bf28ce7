#pragma once

#include "System/RawSnapshot.h"
#include "System/SystemSnapshot.h"

#include <optional>
#include <vector>

// Turns each raw sample into the published snapshot: smoothed processor figure, load score, fluid or
// loaded rating with hysteresis, the apps worth quitting and the four meters. Keeps the two values
// carried from one sample to the next.
class SnapshotDerivation {
public:
    // rows: the sample's apps and tasks, already sorted heaviest first.
    [[nodiscard]] SystemSnapshot process(const RawSnapshot& raw, std::vector<AppUsage> rows);

    [[nodiscard]] std::optional<double> smoothedCPU() const { return m_smoothedCPU; }
    [[nodiscard]] MachineState lastState() const { return m_lastState; }

    [[nodiscard]] static double load(double cpu, double memRatio, MemoryPressure pressure);
    [[nodiscard]] static MachineState rating(MachineState previous, double load);
    [[nodiscard]] static std::vector<AppUsage> suggestions(const std::vector<AppUsage>& rows, MachineState state,
                                                           uint64_t memoryTotal);
    [[nodiscard]] static std::vector<Meter> meters(const RawSnapshot& raw, double cpu, double memRatio);

private:
    std::optional<double> m_smoothedCPU;
    MachineState m_lastState = MachineState::fluid;
};
