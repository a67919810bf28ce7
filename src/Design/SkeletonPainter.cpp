/*
 * Draws the block in two layers, the tinted shape and then a gradient band placed by the shine
 * centre its owner sets. The band's width and resting place both derive from the block's width, so
 * they must be recomputed when it changes.
 */
#include "Design/SkeletonPainter.h"

#include "Design/ContinuousShape.h"
#include "Design/Theme.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

SkeletonPainter::SkeletonPainter(double radius)
    : m_radius(radius)
{
}

double SkeletonPainter::shineWidth(double blockWidth)
{
    return std::max(80.0, 0.6 * blockWidth);
}

double SkeletonPainter::restingCenter(double blockWidth)
{
    // A block 100 wide has a band of 80, so the centre rests at -40 and the band spans -80 to 0.
    return -0.5 * shineWidth(blockWidth);
}

void SkeletonPainter::paint(QPainter& painter, const QRectF& bounds) const
{
    if (bounds.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = ContinuousShape::roundedRect(bounds, m_radius);
    painter.fillPath(shape, Theme::divider);

    const double width = shineWidth(bounds.width());
    const QRectF band(bounds.left() + m_shineCenter - width / 2, bounds.top(), width, bounds.height());
    // At rest the band only touches the left edge, which doesn't count as intersecting, so no
    // gradient is drawn.
    if (band.intersects(bounds)) {
        QLinearGradient light(band.left(), 0, band.right(), 0);
        light.setColorAt(0, QColor(255, 255, 255, 0));
        light.setColorAt(0.5, Theme::srgb(0xffffff, 0.55));
        light.setColorAt(1, QColor(255, 255, 255, 0));
        // Keeps the rectangular band inside the rounded corners; restore() lifts the clip.
        painter.setClipPath(shape);
        painter.fillRect(band, light);
    }
    painter.restore();
}
