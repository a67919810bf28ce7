#pragma once

#include <QString>

#include <array>
#include <optional>

// How eagerly a lasting load raises an alert; stored under its text.
enum class AlertSensitivity { discreet, normal, attentive };

inline constexpr std::array allAlertSensitivities{AlertSensitivity::discreet, AlertSensitivity::normal,
                                                  AlertSensitivity::attentive};

[[nodiscard]] QString alertSensitivityText(AlertSensitivity sensitivity);
// Exactly one of the three texts, letter case included; none for anything else.
[[nodiscard]] std::optional<AlertSensitivity> alertSensitivityFromText(const QString& text);
