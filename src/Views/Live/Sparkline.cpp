/*
 * Turns a series of values into a line or a closed area inside a rectangle, scaled to a given
 * maximum.
 */
#include "Views/Live/Sparkline.h"

#include <algorithm>
#include <cmath>

namespace Sparkline {

QPainterPath path(const std::vector<double>& values, double maxValue, bool closed, int capacity, const QRectF& rect)
{
    QPainterPath path;
    const size_t n = values.size();
    // Written as a negation so that a NaN maximum is refused too.
    if (n < 2 || !(maxValue > 0))
        return path;
    // With a capacity of 60, 10 values and a width of 118, there are 59 slots of 2 and the curve
    // starts 18 left of the right edge. More values than the capacity narrow the step instead of
    // overflowing.
    const double slots = double(std::max<size_t>(size_t(std::max(capacity, 0)), n) - 1);
    const double step = rect.width() / slots;
    const double x0 = rect.right() - double(n - 1) * step;
    const double h = rect.height();
    const double usable = h * 50 / 56;
    for (size_t i = 0; i < n; ++i) {
        const double raw = values[i] / maxValue;
        // clamp would let NaN through into the path, so it counts as 0.
        const double f = std::isnan(raw) ? 0.0 : std::clamp(raw, 0.0, 1.0);
        const QPointF point(x0 + double(i) * step, rect.bottom() - h * 2 / 56 - f * usable);
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    if (closed) {
        path.lineTo(rect.bottomRight());
        path.lineTo(x0, rect.bottom());
        path.closeSubpath();
    }
    return path;
}

} // namespace Sparkline
