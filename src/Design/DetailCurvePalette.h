#pragma once

#include <QLinearGradient>

// The two colourings of a solutions screen's curve: blue to violet for memory, peach to pink for the
// processor. The gradients are in the unit space of the shape they paint.
enum class DetailCurvePalette { memory, cpu };

namespace DetailCurvePalettes {

// The stroke, from the leading to the trailing edge, opaque.
[[nodiscard]] const QLinearGradient& line(DetailCurvePalette palette);
// The area under the curve, from top to bottom, fading out.
[[nodiscard]] const QLinearGradient& fill(DetailCurvePalette palette);

} // namespace DetailCurvePalettes
