/*
 * Turns an alert sensitivity into its stored text and back. Reading compares the text with what
 * the writing function gives for each listed value, so both directions share the same spellings.
 */
#include "App/AlertSensitivity.h"

QString alertSensitivityText(AlertSensitivity sensitivity)
{
    switch (sensitivity) {
    case AlertSensitivity::discreet:
        return QStringLiteral("discreet");
    case AlertSensitivity::normal:
        return QStringLiteral("normal");
    case AlertSensitivity::attentive:
        return QStringLiteral("attentive");
    }
    return QStringLiteral("normal");
}

std::optional<AlertSensitivity> alertSensitivityFromText(const QString& text)
{
    for (AlertSensitivity s : allAlertSensitivities)
        if (alertSensitivityText(s) == text)
            return s;
    return std::nullopt;
}
