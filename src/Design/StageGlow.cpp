/*
 * Turns a glow into three translucent theme colours and paints them as a radial gradient. paint()
 * takes its stops from colors(), so both rely on the order centre, middle, edge.
 */
#include "Design/StageGlow.h"

#include "Design/Theme.h"

#include <QPainter>

namespace StageGlows {

namespace {

QColor at(QColor color, double opacity)
{
    color.setAlphaF(float(opacity));
    return color;
}

} // namespace

std::array<QColor, 3> colors(StageGlow glow)
{
    switch (glow) {
    // The edge repeats the middle hue at zero opacity, so the halo fades out instead of ending in
    // a rim.
    case StageGlow::warm: return {at(Theme::peach, 0.45), at(Theme::rose, 0.32), at(Theme::rose, 0)};
    case StageGlow::cool: return {at(Theme::gradientStart, 0.5), at(Theme::gradientEnd, 0.3), at(Theme::gradientEnd, 0)};
    case StageGlow::lilac: return {at(Theme::gradientEnd, 0.45), at(Theme::pink, 0.28), at(Theme::pink, 0)};
    }
    return {};
}

void paint(QPainter& painter, const QRectF& square, StageGlow glow)
{
    const std::array<QColor, 3> stops = colors(glow);
    // The radius comes from the width alone, hence the need for a square.
    QRadialGradient gradient(square.center(), square.width() / 2);
    gradient.setColorAt(0, stops[0]);
    gradient.setColorAt(middleStop, stops[1]);
    gradient.setColorAt(1, stops[2]);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(square);
    painter.restore();
}

} // namespace StageGlows
