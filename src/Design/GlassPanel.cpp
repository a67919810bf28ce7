#include "Design/GlassPanel.h"

#include "Design/ContinuousShape.h"
#include "Design/SoftShadow.h"
#include "Design/Theme.h"

#include <QEvent>
#include <QHash>
#include <QPainter>

#include <cmath>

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

struct SurfaceKey {
    QSize pixels;
    int radius;
    QRgb fill;
    int dpr;
    bool operator==(const SurfaceKey&) const = default;
};

size_t qHash(const SurfaceKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.pixels.width(), key.pixels.height(), key.radius, key.fill, key.dpr);
}

constexpr qsizetype cacheBytes = 24 * 1024 * 1024;

bool whole(qreal value)
{
    return std::abs(value - std::round(value)) < 1e-6;
}

} // namespace

void GlassPanel::paintSurface(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill)
{
    // Rasterizing the rounded outline is the dearest part of a list line repainted each second, and
    // every line has the same surface: it is drawn once into a picture and copied. Only where the copy
    // lands on whole device pixels at full opacity, so that it matches the drawing to the pixel.
    const QTransform& device = painter.deviceTransform();
    const qreal dpr = device.m11();
    const QPointF corner = device.map(rect.topLeft());
    const QSizeF pixels = rect.size() * dpr;
    const bool copyable = device.type() <= QTransform::TxScale && device.m22() == dpr && dpr > 0
        && painter.opacity() == 1 && painter.compositionMode() == QPainter::CompositionMode_SourceOver
        && whole(corner.x()) && whole(corner.y()) && whole(pixels.width()) && whole(pixels.height());
    if (!copyable || pixels.isEmpty()) {
        drawSurface(painter, rect, radius, fill);
        return;
    }
    // Images, not pixmaps: the cache outlives the application object.
    static QHash<SurfaceKey, QImage> cache;
    static qsizetype cachedBytes = 0;
    const SurfaceKey key{pixels.toSize(), int(std::lround(radius * 64)), fill.rgba(), int(std::lround(dpr * 64))};
    auto it = cache.constFind(key);
    if (it == cache.constEnd()) {
        QImage image(key.pixels, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        QPainter layer(&image);
        drawSurface(layer, QRectF(QPointF(), rect.size()), radius, fill);
        layer.end();
        const qsizetype bytes = image.sizeInBytes();
        if (cachedBytes + bytes > cacheBytes) {
            cache.clear();
            cachedBytes = 0;
        }
        cachedBytes += bytes;
        it = cache.insert(key, std::move(image));
    }
    painter.drawImage(rect.topLeft(), *it);
}

void GlassPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintSurface(painter, rect(), m_radius, m_fill);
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
