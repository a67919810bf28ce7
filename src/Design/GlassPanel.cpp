#include "Design/GlassPanel.h"

#include "Design/ContinuousShape.h"
#include "Design/SoftShadow.h"
#include "Design/Theme.h"

#include <QEvent>
#include <QPainter>
#include <QPixmapCache>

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

void GlassPanel::paintSurface(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(ContinuousShape::roundedRect(rect, radius), fill);
    ContinuousShape::strokeInside(painter, rect, radius, Theme::glassBorder, 1);
    painter.restore();
}

void GlassPanel::paintEvent(QPaintEvent*)
{
    // Panels of one size and look share one drawn surface: a screen built again, or a row of equal
    // cards, draws it once rather than filling and stroking the curve for each panel and paint.
    const qreal dpr = devicePixelRatioF();
    const QString key = QStringLiteral("GlassPanel:%1x%2:%3:%4:%5")
                            .arg(width())
                            .arg(height())
                            .arg(m_radius)
                            .arg(m_fill.name(QColor::HexArgb))
                            .arg(dpr);
    QPixmap surface;
    if (!QPixmapCache::find(key, &surface)) {
        QImage image((QSizeF(size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paintSurface(painter, rect(), m_radius, m_fill);
        painter.end();
        surface = QPixmap::fromImage(std::move(image));
        QPixmapCache::insert(key, surface);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, surface);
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
