#pragma once

#include "System/EnumText.h"

#include <QString>

#include <array>
#include <optional>

// How eagerly a lasting load raises an alert; stored under its text.
enum class AlertSensitivity { discreet, normal, attentive };

inline constexpr EnumText alertSensitivityTexts{
    std::array{std::pair{AlertSensitivity::discreet, "discreet"}, std::pair{AlertSensitivity::normal, "normal"},
               std::pair{AlertSensitivity::attentive, "attentive"}}};

inline constexpr std::array allAlertSensitivities = alertSensitivityTexts.values();

[[nodiscard]] QString alertSensitivityText(AlertSensitivity sensitivity);
// Exactly one of the three texts, letter case included; none for anything else.
[[nodiscard]] std::optional<AlertSensitivity> alertSensitivityFromText(const QString& text);
