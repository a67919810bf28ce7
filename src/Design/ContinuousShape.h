#pragma once

#include <QPainterPath>
#include <QRectF>

class QColor;
class QPainter;

// Rounded rectangles and capsules with continuous corners: each corner eases out of its straight edges
// over 1.28 x the radius instead of meeting them with a circular arc. A capsule stays a true half-disc
// at each end.
namespace ContinuousShape {

[[nodiscard]] QPainterPath roundedRect(const QRectF& rect, qreal radius);
[[nodiscard]] QPainterPath capsule(const QRectF& rect);

// Strokes the outline of `rect` with a line of `width` that stays inside it (the outline inset by
// half the width), so the stroke never enlarges the shape. A negative radius draws a capsule.
void strokeInside(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color, qreal width);

} // namespace ContinuousShape
