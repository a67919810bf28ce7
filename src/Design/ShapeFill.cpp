/*
 * Fills the widget's current rectangle at each paint, so no geometry is stored; a missing radius
 * selects the capsule, while a radius of 0 still takes the rounded rectangle.
 */
#include "Design/ShapeFill.h"

#include "Design/ContinuousShape.h"

#include <QPainter>

ShapeFill::ShapeFill(const QColor& fill, std::optional<qreal> radius, QWidget* parent)
    : QWidget(parent)
    , m_fill(fill)
    , m_radius(radius)
{
}

void ShapeFill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(rect());
    painter.fillPath(m_radius ? ContinuousShape::roundedRect(area, *m_radius) : ContinuousShape::capsule(area), m_fill);
}
