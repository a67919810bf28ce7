/*
 * Paints a still track directly and lays a turned pixmap of the arc over it. The arc is always
 * drawn unturned into m_arc, and paint() applies the angle afterwards, so a new angle leaves the
 * pixmap valid. Both layers take their outline from circle(), which keeps them on the same ring.
 */
#include "Design/NacreLoaderPainter.h"

#include "Design/Theme.h"

#include <QConicalGradient>
#include <QPainter>

#include <cmath>

namespace {

// Pastel turn of the arc, clockwise from 12 o'clock: blue, lilac, pink and back to blue.
QConicalGradient nacreGradient(QPointF center)
{
    // Qt's conic gradient runs counter-clockwise from 3 o'clock: start at 12 o'clock and list the
    // stops backwards to run clockwise.
    QConicalGradient gradient(center, 90);
    gradient.setColorAt(0, Theme::srgb(0xA7C1F7));
    gradient.setColorAt(1.0 / 3, Theme::srgb(0xF5BFD9));
    gradient.setColorAt(2.0 / 3, Theme::srgb(0xC9B3F5));
    gradient.setColorAt(1, Theme::srgb(0xA7C1F7));
    return gradient;
}

} // namespace

NacreLoaderPainter::NacreLoaderPainter(double lineWidth)
    : m_lineWidth(lineWidth)
{
}

QRectF NacreLoaderPainter::circle(const QRectF& bounds) const
{
    // Bounds of 40 x 30 with a line of 4 give a centred square of 30, then a circle 26 across at
    // (7, 2).
    const double side = std::min(bounds.width(), bounds.height());
    QRectF square(0, 0, side, side);
    square.moveCenter(bounds.center());
    const double inset = m_lineWidth / 2;
    return square.adjusted(inset, inset, -inset, -inset);
}

QPixmap NacreLoaderPainter::arcPixmap(const QSizeF& size, double pixelRatio)
{
    const QSize pixels = (size * pixelRatio).toSize();
    // The ratio is compared as well as the pixels: 20 units at ratio 2 and 40 at ratio 1 need
    // equally many pixels but different drawings. The line width has no setter, so it need not be
    // checked.
    if (m_arc.size() == pixels && m_arc.devicePixelRatio() == pixelRatio)
        return m_arc;
    m_arc = QPixmap(pixels);
    m_arc.setDevicePixelRatio(pixelRatio);
    m_arc.fill(Qt::transparent);
    QPainter painter(&m_arc);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = circle(QRectF(QPointF(0, 0), size));
    QPen pen(QBrush(nacreGradient(ring.center())), m_lineWidth, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    // Clockwise from 3 o'clock, as the ring's path runs; Qt counts angles counter-clockwise.
    const int start = int(std::lround(-arcStart * 360 * 16));
    const int span = int(std::lround(-(arcEnd - arcStart) * 360 * 16));
    painter.drawArc(ring, start, span);
    return m_arc;
}

void NacreLoaderPainter::paint(QPainter& painter, const QRectF& bounds)
{
    if (bounds.width() <= 0 || bounds.height() <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(QPen(Theme::divider, m_lineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle(bounds));

    const QPixmap arc = arcPixmap(bounds.size(), painter.device()->devicePixelRatioF());
    // Moves the origin to the centre for the rotation and back again, so the arc turns in place.
    painter.translate(bounds.center());
    painter.rotate(m_angle);
    painter.translate(-bounds.center());
    painter.drawPixmap(bounds.topLeft(), arc);
    painter.restore();
}
