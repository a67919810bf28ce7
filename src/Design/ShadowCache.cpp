#include "Design/ShadowCache.h"

#include <QHash>
#include <QPaintDevice>
#include <QPainter>

#include <cmath>

namespace {

struct Key {
    QSize size;
    QMargins margins;
    QRgb color;
    int blur;       // in 1/64 pt
    int offsetX;    // in 1/64 pt
    int offsetY;    // in 1/64 pt
    int radius;     // in 1/64 pt; negative: a capsule
    int dpr;        // in 1/64
    bool operator==(const Key&) const = default;
};

size_t qHash(const Key& k, size_t seed = 0)
{
    return qHashMulti(seed, k.size.width(), k.size.height(), k.margins.left(), k.margins.top(), k.margins.right(),
                      k.margins.bottom(), k.color, k.blur, k.offsetX, k.offsetY, k.radius, k.dpr);
}

int sixtyFourths(qreal value)
{
    return int(std::lround(value * 64));
}

// Enough for every card of a few windows at twice the density; past it the cache starts again.
constexpr qint64 byteLimit = 48LL << 20;

} // namespace

QPixmap ShadowCache::pixmap(QSize size, QMargins margins, const SoftShadow::Style& style, qreal dpr)
{
    static QHash<Key, QPixmap> cache;
    static qint64 bytes = 0;
    const Key key{size,
                  margins,
                  style.color.isValid() ? style.color.rgba() : 0,
                  sixtyFourths(style.blur),
                  sixtyFourths(style.offset.x()),
                  sixtyFourths(style.offset.y()),
                  style.cornerRadius < 0 ? -1 : sixtyFourths(style.cornerRadius),
                  sixtyFourths(dpr)};
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    QPixmap shadow = QPixmap::fromImage(SoftShadow::render(size, margins, style, dpr));
    const qint64 size64 = qint64(shadow.width()) * shadow.height() * 4;
    if (bytes + size64 > byteLimit) {
        cache.clear();
        bytes = 0;
    }
    cache.insert(key, shadow);
    bytes += size64;
    return shadow;
}

void ShadowCache::paint(QPainter& painter, const QRectF& shape, const SoftShadow::Style& style)
{
    const QMargins reach = SoftShadow::reach(style);
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    // The picture already holds the shape moved by the offset within its margins.
    painter.drawPixmap(shape.topLeft() - QPointF(reach.left(), reach.top()), pixmap(shape.size().toSize(), reach, style, dpr));
}
