#pragma once

#include "Stores/DetailTarget.h"
#include "System/AppUsage.h"
#include "System/SystemMonitor.h"
#include "Views/Detail/DetailContent.h"

#include <QDateTime>

#include <optional>
#include <vector>

// The solutions of a pausable media-analysis task: how hard it works, pausing it for an hour or
// until the evening, resuming it, or leaving it be.
namespace TaskDiagnosis {

inline constexpr double activeFrom = 5;
inline constexpr double hourSeconds = 3600;

struct Inputs {
    DetailTarget target;
    QString originTitle;
    std::optional<AppUsage> usage;
    std::optional<QDateTime> pausedUntil;
    std::optional<QDateTime> tonight; // today's 22:00 while it is more than an hour away
    std::vector<SystemMonitor::AppPoint> history;
    std::vector<SystemMonitor::HistoryPoint> machineHistory;
};

[[nodiscard]] DetailContent make(const Inputs& in);

} // namespace TaskDiagnosis
