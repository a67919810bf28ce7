#pragma once

#include <QPainterPath>
#include <QRectF>

#include <vector>

// The shape of a live curve: the newest point on the right edge, each older one a step to its left
// (a step being the width over capacity - 1), 0 at 2/56 of the height above the bottom and `maxValue`
// at 4/56 below the top, values outside clamped. Closed, it also runs down to the bottom edge to make
// the filled area. Fewer than two points, or no range, draw nothing.
namespace Sparkline {

[[nodiscard]] QPainterPath path(const std::vector<double>& values, double maxValue, bool closed, int capacity,
                                const QRectF& rect);

} // namespace Sparkline
