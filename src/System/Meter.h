#pragma once

#include "Core/Tone.h"

#include <QString>

// One gauge row of a snapshot; its texts are already French.
struct Meter {
    enum class Kind { cpu, memory, disk, heat };

    Kind kind = Kind::cpu;
    QString label;
    QString value;
    QString unit;
    QString status;
    Tone tone = Tone::ok;
    double fraction = 0;

    bool operator==(const Meter&) const = default;
};
