#include "Design/ContinuousShape.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace ContinuousShape {
namespace {

constexpr qreal reach = 1.28;           // how far along each edge a corner starts, in radii
constexpr qreal circleMidpoint = 0.29289; // 1 - 1/sqrt(2): where a circular corner passes its diagonal

// Adds one corner from `from` to `to` around `corner`; `p` is the distance from the corner to each end.
void addCorner(QPainterPath& path, QPointF corner, QPointF from, QPointF to, qreal p, qreal radius)
{
    // The control points sit so that the curve crosses the corner's diagonal where a circular corner
    // of `radius` would: smooth like a superellipse, yet as round as the radius asked.
    const qreal c = std::clamp((0.5 - circleMidpoint * radius / p) / 0.375, 0.0, 1.0);
    path.cubicTo(from + (corner - from) * c, to + (corner - to) * c, to);
}

} // namespace

QPainterPath roundedRect(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    if (rect.isEmpty())
        return path;
    const qreal half = std::min(rect.width(), rect.height()) / 2;
    radius = std::clamp(radius, 0.0, half);
    if (radius <= 0) {
        path.addRect(rect);
        return path;
    }
    const qreal p = std::min(radius * reach, half);
    const qreal l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    path.moveTo(l + p, t);
    path.lineTo(r - p, t);
    addCorner(path, {r, t}, {r - p, t}, {r, t + p}, p, radius);
    path.lineTo(r, b - p);
    addCorner(path, {r, b}, {r, b - p}, {r - p, b}, p, radius);
    path.lineTo(l + p, b);
    addCorner(path, {l, b}, {l + p, b}, {l, b - p}, p, radius);
    path.lineTo(l, t + p);
    addCorner(path, {l, t}, {l, t + p}, {l + p, t}, p, radius);
    path.closeSubpath();
    return path;
}

QPainterPath capsule(const QRectF& rect)
{
    return roundedRect(rect, std::min(rect.width(), rect.height()) / 2);
}

void strokeInside(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color, qreal width)
{
    const qreal inset = width / 2;
    const QRectF inner = rect.adjusted(inset, inset, -inset, -inset);
    const QPainterPath path = radius < 0 ? capsule(inner) : roundedRect(inner, std::max(0.0, radius - inset));
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, width));
    painter.drawPath(path);
    painter.restore();
}

} // namespace ContinuousShape
