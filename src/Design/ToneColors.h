#pragma once

#include "Core/Tone.h"

#include <QColor>

// What a tone paints: the dot, the text and the capsule behind it.
struct ToneColors {
    QColor dot;
    QColor ink;
    QColor fill;
};

[[nodiscard]] ToneColors toneColors(Tone tone);
