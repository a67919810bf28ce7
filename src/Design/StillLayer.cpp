#include "Design/StillLayer.h"

#include "Design/CacheRound.h"
#include "Design/MadeAhead.h"

#include <QHash>
#include <QPainter>

#include <array>
#include <bit>
#include <cmath>
#include <optional>

namespace StillLayer {

namespace {

struct Key {
    QString name;
    QSize pixels;
    int dpr;
    // How a turned look falls on the device pixels: its turn, and where it lies within the first pixel.
    std::array<qreal, 6> placement{};
    bool operator==(const Key&) const = default;
};

size_t qHash(const Key& key, size_t seed = 0)
{
    const auto& p = key.placement;
    return qHashMulti(seed, key.name, key.pixels.width(), key.pixels.height(), key.dpr, p[0], p[1], p[2], p[3], p[4],
                      p[5]);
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

// A rect of `size` at `dpr` whose corner lands on a whole device pixel: where its copy lands.
std::optional<Landing> landing(QSizeF size, qreal dpr)
{
    const QSizeF pixels = size * dpr;
    if (dpr <= 0 || !whole(pixels.width()) || !whole(pixels.height()) || pixels.isEmpty()
        || qint64(pixels.width()) * qint64(pixels.height()) * 4 > largestLayerBytes)
        return std::nullopt;
    return Landing{pixels.toSize(), dpr, int(std::lround(dpr * 64))};
}

std::optional<Landing> landing(const QPainter& painter, const QRectF& rect)
{
    const QTransform& device = painter.deviceTransform();
    const qreal dpr = device.m11();
    const QPointF corner = device.map(rect.topLeft());
    const bool copyable = device.type() <= QTransform::TxScale && device.m22() == dpr && painter.opacity() == 1
        && painter.compositionMode() == QPainter::CompositionMode_SourceOver && whole(corner.x()) && whole(corner.y());
    if (!copyable)
        return std::nullopt;
    return landing(rect.size(), dpr);
}

QImage rasterize(QPainter::RenderHints hints, QSizeF size, const Landing& at, const Draw& draw)
{
    QImage image(at.pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(at.dpr);
    image.fill(Qt::transparent);
    QPainter layer(&image);
    layer.setRenderHints(hints);
    draw(layer, QRectF(QPointF(), size));
    layer.end();
    return image;
}

struct Kept {
    QImage image;
    quint64 round = 0; // the last round a paint asked for it in
};

// Images, not pixmaps: the cache outlives the application object.
QHash<Key, Kept>& cache()
{
    static QHash<Key, Kept> looks;
    [[maybe_unused]] static const bool kept = (CacheRound::keep(&StillLayer::dropUsedBefore), true);
    return looks;
}

qsizetype& cachedBytes()
{
    static qsizetype bytes = 0;
    return bytes;
}

// The looks being drawn ahead on the pool. Panels resized again before their paint let theirs go.
MadeAhead<Key, QImage>& ahead()
{
    static MadeAhead<Key, QImage> looks(8);
    return looks;
}

// The kept picture of `key`: the one drawn ahead, else made by `make`, when none is kept.
const QImage& kept(const Key& key, const std::function<QImage()>& make)
{
    auto it = cache().find(key);
    if (it == cache().end()) {
        std::optional<QImage> drawn = ahead().take(key);
        QImage image = drawn ? std::move(*drawn) : make();
        const qsizetype bytes = image.sizeInBytes();
        if (cachedBytes() + bytes > cacheBytes) {
            cache().clear();
            cachedBytes() = 0;
        }
        cachedBytes() += bytes;
        it = cache().insert(key, Kept{std::move(image), 0});
    }
    it->round = CacheRound::current();
    return it->image;
}

} // namespace

void paint(QPainter& painter, const QRectF& rect, const QString& name, const Draw& draw)
{
    const std::optional<Landing> at = landing(painter, rect);
    if (!at) {
        draw(painter, rect);
        return;
    }
    painter.drawImage(rect.topLeft(), kept({name, at->pixels, at->dprKey}, [&] {
                          return rasterize(painter.renderHints(), rect.size(), *at, draw);
                      }));
}

void prepare(QSizeF size, qreal dpr, QPainter::RenderHints hints, const QString& name, const Draw& draw)
{
    const std::optional<Landing> at = landing(size, dpr);
    if (!at)
        return;
    const Key key{name, at->pixels, at->dprKey};
    if (cache().contains(key) || ahead().contains(key))
        return;
    ahead().start(key, [hints, size, at = *at, draw] { return rasterize(hints, size, at, draw); });
}

void paintTurned(QPainter& painter, const QRectF& area, const QString& name, const std::function<void(QPainter&)>& draw)
{
    const QTransform device = painter.deviceTransform();
    const QTransform base = painter.worldTransform().inverted() * device;
    if (base.type() > QTransform::TxScale || base.m11() != base.m22() || base.m11() <= 0 || painter.opacity() != 1
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver) {
        draw(painter);
        return;
    }
    const QRect pixels = device.mapRect(area).toAlignedRect();
    if (pixels.isEmpty())
        return;
    if (qint64(pixels.width()) * qint64(pixels.height()) * 4 > largestLayerBytes) {
        draw(painter);
        return;
    }
    // Told apart by numbers, not by a name made of them: a chip under a moving ring asks at every step.
    const Key key{name, pixels.size(), int(std::lround(base.m11() * 64)),
                  {device.m11(), device.m12(), device.m21(), device.m22(), device.dx() - pixels.x(),
                   device.dy() - pixels.y()}};
    const QImage& image = kept(key, [&] {
        QImage layerImage(pixels.size(), QImage::Format_ARGB32_Premultiplied);
        layerImage.fill(Qt::transparent);
        QPainter layer(&layerImage);
        layer.setRenderHints(painter.renderHints());
        layer.setTransform(device * QTransform::fromTranslate(-pixels.x(), -pixels.y()));
        draw(layer);
        layer.end();
        layerImage.setDevicePixelRatio(base.m11());
        return layerImage;
    });
    painter.save();
    painter.setWorldTransform(QTransform());
    painter.drawImage(base.inverted().map(QPointF(pixels.topLeft())), image);
    painter.restore();
}

void dropUsedBefore(quint64 round)
{
    ahead().clear(); // drawn ahead and not painted since
    cache().removeIf([round](const QHash<Key, Kept>::iterator& it) {
        if (it->round >= round)
            return false;
        cachedBytes() -= it->image.sizeInBytes();
        return true;
    });
}

qint64 keptBytes()
{
    return cachedBytes();
}

void Picture::paint(QPainter& painter, const QRectF& rect, const Draw& draw)
{
    const std::optional<Landing> at = landing(painter, rect);
    if (!at) {
        draw(painter, rect);
        return;
    }
    if (m_image.isNull() || m_image.size() != at->pixels || m_dpr != at->dprKey) {
        m_image = rasterize(painter.renderHints(), rect.size(), *at, draw);
        m_dpr = at->dprKey;
    }
    painter.drawImage(rect.topLeft(), m_image);
}

QString exactName(qreal value)
{
    return QString::number(std::bit_cast<quint64>(double(value)), 36);
}

} // namespace StillLayer
