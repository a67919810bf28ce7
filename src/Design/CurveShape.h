#pragma once

#include "Design/DetailCurvePalette.h"

#include <QPainterPath>
#include <QRectF>

#include <vector>

class QPainter;

// A recent curve drawn with straight segments between evenly spaced samples, oldest at the left.
// A value's height is its share of `maxValue`, clamped to the area, which runs from 3 pt above the
// bottom to 5 pt below the top.
namespace CurveShape {

inline constexpr qreal bottomInset = 3;
inline constexpr qreal topInset = 5;
inline constexpr qreal lineWidth = 2.5;

// Empty for fewer than two values or a maximum of zero or less. `closed` follows the curve back
// along the bottom edge, making the area under it.
[[nodiscard]] QPainterPath path(const std::vector<double>& values, double maxValue, bool closed, const QRectF& rect);
// The area under a curve and its line, worked out once for a size and a set of values, so a
// repaint only fills and strokes them.
struct Geometry {
    QPainterPath area;
    QPainterPath line;
};
[[nodiscard]] Geometry geometry(const std::vector<double>& values, double maxValue, const QRectF& rect);

// The filled area, then the 2.5 pt stroke with round ends and joins.
void paint(QPainter& painter, const Geometry& shape, DetailCurvePalette palette);
void paint(QPainter& painter, const QRectF& rect, const std::vector<double>& values, double maxValue,
           DetailCurvePalette palette);

} // namespace CurveShape
