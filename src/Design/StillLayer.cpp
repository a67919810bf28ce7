#include "Design/StillLayer.h"

#include <QHash>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace StillLayer {

namespace {

struct Key {
    QString name;
    QSize pixels;
    int dpr;
    bool operator==(const Key&) const = default;
};

size_t qHash(const Key& key, size_t seed = 0)
{
    return qHashMulti(seed, key.name, key.pixels.width(), key.pixels.height(), key.dpr);
}

constexpr qsizetype cacheBytes = 24 * 1024 * 1024;

bool whole(qreal value)
{
    return std::abs(value - std::round(value)) < 1e-6;
}

} // namespace

void paint(QPainter& painter, const QRectF& rect, const QString& name,
           const std::function<void(QPainter& painter, const QRectF& rect)>& draw)
{
    const QTransform& device = painter.deviceTransform();
    const qreal dpr = device.m11();
    const QPointF corner = device.map(rect.topLeft());
    const QSizeF pixels = rect.size() * dpr;
    const bool copyable = device.type() <= QTransform::TxScale && device.m22() == dpr && dpr > 0
        && painter.opacity() == 1 && painter.compositionMode() == QPainter::CompositionMode_SourceOver
        && whole(corner.x()) && whole(corner.y()) && whole(pixels.width()) && whole(pixels.height());
    if (!copyable || pixels.isEmpty()) {
        draw(painter, rect);
        return;
    }
    // Images, not pixmaps: the cache outlives the application object.
    static QHash<Key, QImage> cache;
    static qsizetype cachedBytes = 0;
    const Key key{name, pixels.toSize(), int(std::lround(dpr * 64))};
    auto it = cache.constFind(key);
    if (it == cache.constEnd()) {
        QImage image(key.pixels, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        QPainter layer(&image);
        layer.setRenderHints(painter.renderHints());
        draw(layer, QRectF(QPointF(), rect.size()));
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

} // namespace StillLayer
