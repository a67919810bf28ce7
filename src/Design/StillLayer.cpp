#include "Design/StillLayer.h"

#include <QHash>
#include <QPainter>

#include <cmath>
#include <optional>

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
// A layer larger than this is no repeated small look but a long card (a list of thousands of rows):
// rasterizing all of it to show a window's worth would cost far more than drawing the visible part.
constexpr qint64 largestLayerBytes = cacheBytes / 4;

bool whole(qreal value)
{
    return std::abs(value - std::round(value)) < 1e-6;
}

// Where a copy of `rect` would land on device pixels, when a copy matches drawing in place.
struct Landing {
    QSize pixels;
    qreal dpr;
    int dprKey; // in 1/64
};

std::optional<Landing> landing(const QPainter& painter, const QRectF& rect)
{
    const QTransform& device = painter.deviceTransform();
    const qreal dpr = device.m11();
    const QPointF corner = device.map(rect.topLeft());
    const QSizeF pixels = rect.size() * dpr;
    const bool copyable = device.type() <= QTransform::TxScale && device.m22() == dpr && dpr > 0
        && painter.opacity() == 1 && painter.compositionMode() == QPainter::CompositionMode_SourceOver
        && whole(corner.x()) && whole(corner.y()) && whole(pixels.width()) && whole(pixels.height());
    if (!copyable || pixels.isEmpty() || qint64(pixels.width()) * qint64(pixels.height()) * 4 > largestLayerBytes)
        return std::nullopt;
    return Landing{pixels.toSize(), dpr, int(std::lround(dpr * 64))};
}

QImage rasterize(const QPainter& painter, const QRectF& rect, const Landing& at, const Draw& draw)
{
    QImage image(at.pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(at.dpr);
    image.fill(Qt::transparent);
    QPainter layer(&image);
    layer.setRenderHints(painter.renderHints());
    draw(layer, QRectF(QPointF(), rect.size()));
    layer.end();
    return image;
}

} // namespace

void paint(QPainter& painter, const QRectF& rect, const QString& name, const Draw& draw)
{
    const std::optional<Landing> at = landing(painter, rect);
    if (!at) {
        draw(painter, rect);
        return;
    }
    // Images, not pixmaps: the cache outlives the application object.
    static QHash<Key, QImage> cache;
    static qsizetype cachedBytes = 0;
    const Key key{name, at->pixels, at->dprKey};
    auto it = cache.constFind(key);
    if (it == cache.constEnd()) {
        QImage image = rasterize(painter, rect, *at, draw);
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

void Picture::paint(QPainter& painter, const QRectF& rect, const Draw& draw)
{
    const std::optional<Landing> at = landing(painter, rect);
    if (!at) {
        draw(painter, rect);
        return;
    }
    if (m_image.isNull() || m_image.size() != at->pixels || m_dpr != at->dprKey) {
        m_image = rasterize(painter, rect, *at, draw);
        m_dpr = at->dprKey;
    }
    painter.drawImage(rect.topLeft(), m_image);
}

} // namespace StillLayer
