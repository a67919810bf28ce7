#pragma once

#include <QPainter>
#include <QRectF>

// Whether a piece drawn within `bounds` (in the painter's present coordinates) can show: a stage
// that repaints a small patch many times a second clips its painter to that patch, and the pieces
// it does not reach skip their text shaping and shadows altogether.
namespace Exposed {

[[nodiscard]] inline bool touches(const QPainter& painter, const QRectF& bounds)
{
    return !painter.hasClipping() || painter.clipBoundingRect().intersects(bounds);
}

} // namespace Exposed
