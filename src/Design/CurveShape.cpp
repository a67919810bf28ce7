/*
 * Turns a series of samples into a polyline and, for the fill, the same polyline closed along the
 * bottom edge. Both paths can be computed ahead and painted repeatedly, or built and painted in
 * one call.
 */
#include "Design/CurveShape.h"

#include <QPainter>

namespace CurveShape {

QPainterPath path(const std::vector<double>& values, double maxValue, bool closed, const QRectF& rect)
{
    QPainterPath shape;
    // Two samples are needed because the step divides by the count minus one. The negated
    // comparison also rejects a NaN maximum.
    if (values.size() < 2 || !(maxValue > 0))
        return shape;
    const qreal step = rect.width() / qreal(values.size() - 1);
    const qreal base = rect.bottom() - bottomInset;
    const qreal span = rect.height() - bottomInset - topInset;
    for (size_t i = 0; i < values.size(); ++i) {
        double f = values[i] / maxValue;
        // Written as a negation so that NaN, like negative values, lands on the baseline.
        if (!(f > 0))
            f = 0;
        else if (f > 1)
            f = 1;
        // In a rectangle 108 high starting at 0, the base is 105 and the span 100, so 50 out of
        // 200 is drawn at y = 80.
        const QPointF point(rect.left() + qreal(i) * step, base - span * f);
        if (i == 0)
            shape.moveTo(point);
        else
            shape.lineTo(point);
    }
    // Closes through the rectangle's own corners, so the fill also covers the inset below the
    // baseline.
    if (closed) {
        shape.lineTo(rect.bottomRight());
        shape.lineTo(rect.bottomLeft());
        shape.closeSubpath();
    }
    return shape;
}

Geometry geometry(const std::vector<double>& values, double maxValue, const QRectF& rect)
{
    Geometry shape{path(values, maxValue, true, rect), QPainterPath()};
    if (!shape.area.isEmpty())
        shape.line = path(values, maxValue, false, rect);
    return shape;
}

void paint(QPainter& painter, const Geometry& shape, DetailCurvePalette palette)
{
    if (shape.area.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(DetailCurvePalettes::fill(palette));
    painter.drawPath(shape.area);
    QPen pen(QBrush(DetailCurvePalettes::line(palette)), lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape.line);
    painter.restore();
}

void paint(QPainter& painter, const QRectF& rect, const std::vector<double>& values, double maxValue,
           DetailCurvePalette palette)
{
    paint(painter, geometry(values, maxValue, rect), palette);
}

} // namespace CurveShape
