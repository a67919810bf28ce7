#include "Design/GlassPanel.h"

#include "Design/ContinuousShape.h"
#include "Design/SoftShadow.h"
#include "Design/StillLayer.h"
#include "Design/Theme.h"

#include <QEvent>
#include <QPainter>

SoftShadow::Style GlassPanel::shadowStyle(qreal radius)
{
    QColor color = Theme::shadowColor;
    color.setAlphaF(float(Theme::glassShadowOpacity));
    return {color, 22, QPointF(0, 18), radius};
}

GlassPanel::GlassPanel(qreal radius, const QColor& fill, bool shadow, QWidget* parent)
    : QWidget(parent), m_radius(radius), m_fill(fill), m_shadow(shadow)
{
    setAttribute(Qt::WA_TranslucentBackground);
    placeShadow();
}

void GlassPanel::setFill(const QColor& fill)
{
    if (fill == m_fill)
        return;
    m_fill = fill;
    update();
}

void GlassPanel::setShadowStyle(const SoftShadow::Style& style)
{
    m_shadow = true;
    m_shadowStyle = style;
    if (m_shadowLayer)
        m_shadowLayer->setStyle(style);
    else
        placeShadow();
}

namespace {

void drawSurface(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(ContinuousShape::roundedRect(rect, radius), fill);
    ContinuousShape::strokeInside(painter, rect, radius, Theme::glassBorder, 1);
    painter.restore();
}

QString surfaceName(qreal radius, const QColor& fill)
{
    return QStringLiteral("glass %1 %2").arg(radius).arg(fill.rgba(), 8, 16);
}

} // namespace

void GlassPanel::paintSurface(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill)
{
    // Rasterizing the rounded outline is the dearest part of a list line repainted each second, and
    // every line has the same surface.
    StillLayer::paint(painter, rect, surfaceName(radius, fill), [&](QPainter& layer, const QRectF& area) {
        drawSurface(layer, area, radius, fill);
    });
}

void GlassPanel::paintEvent(QPaintEvent*)
{
    m_painted = true;
    QPainter painter(this);
    paintSurface(painter, rect(), m_radius, m_fill);
}

void GlassPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A panel sized before its first paint (the sidebar of a window being made) has its surface
    // drawn on the pool meanwhile; a panel already shown is resized by a drag, drawn as it goes.
    if (m_painted)
        return;
    StillLayer::prepare(size(), devicePixelRatioF(), {}, surfaceName(m_radius, m_fill),
                        [radius = m_radius, fill = m_fill](QPainter& layer, const QRectF& area) {
                            drawSurface(layer, area, radius, fill);
                        });
}

bool GlassPanel::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange)
        placeShadow();
    return QWidget::event(event);
}

void GlassPanel::placeShadow()
{
    // The shadow lives beside the panel in its parent, so it can spread past the panel's bounds.
    if (!m_shadow || !parentWidget() || m_shadowLayer)
        return;
    m_shadowLayer = new SoftShadow(this, m_shadowStyle.value_or(shadowStyle(m_radius)));
}
