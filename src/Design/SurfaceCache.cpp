/*
 * Keeps one image of the glass surface and paints it again only when the size, radius, fill or the
 * device's pixel ratio differs from what it was made with; otherwise a call just copies the image
 * to the painter's origin.
 */
#include "Design/SurfaceCache.h"

#include "Design/GlassPanel.h"

#include <QPainter>

void SurfaceCache::paint(QPainter& painter, QSize size, qreal radius, const QColor& fill)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    if (m_image.isNull() || m_size != size || m_radius != radius || m_fill != fill || m_image.devicePixelRatio() != ratio) {
        m_image = QImage((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        m_image.setDevicePixelRatio(ratio);
        m_image.fill(Qt::transparent);
        // The image carries the ratio, so drawing stays in points: a width of 100 at ratio 1.5
        // fills 150 pixels.
        QPainter surface(&m_image);
        GlassPanel::paintSurface(surface, QRectF(QPointF(0, 0), QSizeF(size)), radius, fill);
        m_size = size;
        m_radius = radius;
        m_fill = fill;
    }
    painter.drawImage(QPointF(0, 0), m_image);
}
