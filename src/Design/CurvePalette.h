#pragma once

#include <QLinearGradient>

// The two colourings of the live curves: warm for the processor, cool for the memory. The gradients
// are in the unit space of the shape they paint (give them to a brush as they are).
enum class CurvePalette { warm, cool };

namespace CurvePalettes {

// The stroke, from the leading to the trailing edge.
[[nodiscard]] const QLinearGradient& line(CurvePalette palette);
// The area under the curve, from top to bottom, fading out.
[[nodiscard]] const QLinearGradient& fill(CurvePalette palette);

} // namespace CurvePalettes
