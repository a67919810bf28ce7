#pragma once

#include "Stores/HealthCheck.h"
#include "System/HealthReadings.h"

#include <QDateTime>

#include <optional>

// The seven judged checks: each a fixed decision table over the readings of one pass. Pure.
namespace HealthRules {

inline constexpr uint64_t heavySwap = 1'073'741'824;
inline constexpr int desktopLimit = 60;

[[nodiscard]] HealthCheck diskCheck(const HealthReadings& readings);
// `now` dates the last backup.
[[nodiscard]] HealthCheck backupCheck(const HealthReadings& readings, const QDateTime& now);
[[nodiscard]] HealthCheck restartCheck(const HealthReadings& readings);
// None without an internal battery.
[[nodiscard]] std::optional<HealthCheck> batteryCheck(const HealthReadings& readings);
[[nodiscard]] HealthCheck systemCheck(const HealthReadings& readings);
// None on Apple silicon, and none when the desktop publishes neither setting.
[[nodiscard]] std::optional<HealthCheck> displayCheck(const HealthReadings& readings);
// None unless the desktop holds more than 60 items.
[[nodiscard]] std::optional<HealthCheck> desktopCheck(const HealthReadings& readings);

} // namespace HealthRules
