#pragma once

#include <QColor>
#include <QRadialGradient>

#include <array>

class QPainter;
class QRectF;

// The coloured halo behind the subject of a solutions screen: warm when it weighs on the machine,
// cool when it is calm or gone, lilac for what belongs to the system.
enum class StageGlow { warm, cool, lilac };

namespace StageGlows {

// The glow's colours at the centre, at 0.64 of the radius and at the edge.
[[nodiscard]] std::array<QColor, 3> colors(StageGlow glow);
inline constexpr double middleStop = 0.64;
// Fills the circle inscribed in `square` with the glow, fading out to its edge.
void paint(QPainter& painter, const QRectF& square, StageGlow glow);

} // namespace StageGlows
