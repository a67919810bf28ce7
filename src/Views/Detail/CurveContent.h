#pragma once

#include "Design/DetailCurvePalette.h"

#include <QString>

#include <optional>
#include <vector>

// What a curve card shows: its two-part title, the first and last figures, the points oldest first
// and the value at the top of the area, and, under the curve, the switch of one preference.
struct CurveContent {
    enum class Preference { alerts, autoPause };
    struct Switch {
        QString title;
        QString subtitle;
        Preference preference = Preference::alerts;

        bool operator==(const Switch&) const = default;
    };

    QString plain;
    QString accent;
    std::optional<QString> range;
    std::vector<double> values;
    double maxValue = 0;
    DetailCurvePalette palette = DetailCurvePalette::memory;
    QString accessibility;
    std::optional<Switch> footer;

    bool operator==(const CurveContent&) const = default;
};
