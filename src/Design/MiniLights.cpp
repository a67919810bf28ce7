/*
 * Paints a row of three flat dots in the window buttons' colours, leaving the painter's state as
 * it was.
 */
#include "Design/MiniLights.h"

#include "Design/TrafficLights.h"

#include <QPainter>

QList<QColor> MiniLights::colors()
{
    return {TrafficLights::closeColor, TrafficLights::minimizeColor, TrafficLights::fullScreenColor};
}

void MiniLights::paint(QPainter& painter, QPointF origin)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    double x = origin.x();
    for (const QColor& color : colors()) {
        painter.setBrush(color);
        painter.drawEllipse(QRectF(x, origin.y(), dot, dot));
        // Dots start 0, 14 and 28 from the origin, so the last ends at 36, which is `width`.
        x += dot + spacing;
    }
    painter.restore();
}
