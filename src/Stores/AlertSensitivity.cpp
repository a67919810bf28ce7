/*
 * Converts a sensitivity to its stored text and back through one shared table.
 */
#include "Stores/AlertSensitivity.h"

QString alertSensitivityText(AlertSensitivity sensitivity)
{
    return alertSensitivityTexts.text(sensitivity);
}

std::optional<AlertSensitivity> alertSensitivityFromText(const QString& text)
{
    return alertSensitivityTexts.value(text);
}
