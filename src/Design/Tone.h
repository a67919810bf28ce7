#pragma once

#include <QColor>

// The colour tone of a meter row, a status chip or a finding.
enum class Tone { ok, warn, neutral };

// What a tone paints: the dot, the text and the capsule behind it.
struct ToneColors {
    QColor dot;
    QColor ink;
    QColor fill;
};

[[nodiscard]] ToneColors toneColors(Tone tone);
