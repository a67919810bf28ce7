#include "Design/ShadowCache.h"

#include "Design/CacheRound.h"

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
    bool stretched; // drawn from a compact one, not rendered whole
    bool operator==(const Key&) const = default;
};

size_t qHash(const Key& k, size_t seed = 0)
{
    return qHashMulti(seed, k.size.width(), k.size.height(), k.margins.left(), k.margins.top(), k.margins.right(),
                      k.margins.bottom(), k.color, k.blur, k.offsetX, k.offsetY, k.radius, k.dpr, k.stretched);
}

int sixtyFourths(qreal value)
{
    return int(std::lround(value * 64));
}

// Enough for every card of a few windows at twice the density; past it the cache starts again.
constexpr qint64 byteLimit = 48LL << 20;

struct Kept {
    QPixmap picture;
    quint64 round = 0; // the last round a paint asked for it in
};

QHash<Key, Kept>& cache()
{
    static QHash<Key, Kept> pictures;
    return pictures;
}

qint64& cachedBytes()
{
    static qint64 bytes = 0;
    return bytes;
}

qint64 bytesOf(const QPixmap& picture)
{
    return qint64(picture.width()) * picture.height() * 4;
}

// The kept picture of `key`, noted as asked for in this round; null when there is none.
const QPixmap* find(const Key& key)
{
    const auto it = cache().find(key);
    if (it == cache().end())
        return nullptr;
    it->round = CacheRound::current();
    return &it->picture;
}

Key keyOf(QSize size, QMargins margins, const SoftShadow::Style& style, qreal dpr, bool stretched)
{
    return {size,
                  margins,
                  style.color.isValid() ? style.color.rgba() : 0,
                  sixtyFourths(style.blur),
                  sixtyFourths(style.offset.x()),
                  sixtyFourths(style.offset.y()),
                  style.cornerRadius < 0 ? -1 : sixtyFourths(style.cornerRadius),
                  sixtyFourths(dpr),
                  stretched};
}

void keep(const Key& key, const QPixmap& shadow)
{
    const qint64 size64 = bytesOf(shadow);
    if (cachedBytes() + size64 > byteLimit) {
        cache().clear();
        cachedBytes() = 0;
    }
    cache().insert(key, Kept{shadow, CacheRound::current()});
    cachedBytes() += size64;
}

} // namespace

QPixmap ShadowCache::pixmap(QSize size, QMargins margins, const SoftShadow::Style& style, qreal dpr)
{
    const Key key = keyOf(size, margins, style, dpr, false);
    if (const QPixmap* kept = find(key))
        return *kept;
    QPixmap shadow = QPixmap::fromImage(SoftShadow::render(size, margins, style, dpr));
    keep(key, shadow);
    return shadow;
}

QPixmap ShadowCache::stretched(QSize size, QMargins margins, const SoftShadow::Style& style, qreal dpr,
                               qint64 maxBytes)
{
    const QSize compact = SoftShadow::compactSize(size, style);
    if (compact == size)
        return pixmap(size, margins, style, dpr);
    const QSize full = (QSizeF(size.grownBy(margins)) * dpr).toSize();
    if (qint64(full.width()) * full.height() * 4 > maxBytes)
        return {};
    const Key key = keyOf(size, margins, style, dpr, true);
    if (const QPixmap* kept = find(key))
        return *kept;
    // Stretched onto nothing, the pieces keep their pixels as they are: a copy of this picture
    // matches stretching them over the target itself.
    QImage image(full, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        stretch(painter, QRect(QPoint(), size.grownBy(margins)), pixmap(compact, margins, style, dpr), compact,
                margins);
    }
    QPixmap shadow = QPixmap::fromImage(std::move(image));
    keep(key, shadow);
    return shadow;
}

void ShadowCache::stretch(QPainter& painter, const QRect& target, const QPixmap& compact, QSize compactSize,
                          QMargins margins)
{
    // Both ends as rendered, the one middle line stretched between them, along each axis.
    const qreal dpr = compact.devicePixelRatio();
    const QSize full = compactSize.grownBy(margins);
    const int splitX = full.width() / 2, splitY = full.height() / 2;
    const int extraX = target.width() - full.width(), extraY = target.height() - full.height();
    const int xs[] = {0, splitX, splitX + 1, full.width()};
    const int ys[] = {0, splitY, splitY + 1, full.height()};
    const int toX[] = {0, splitX, splitX + 1 + extraX, target.width()};
    const int toY[] = {0, splitY, splitY + 1 + extraY, target.height()};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            const QRectF from(xs[column] * dpr, ys[row] * dpr, (xs[column + 1] - xs[column]) * dpr,
                              (ys[row + 1] - ys[row]) * dpr);
            const QRectF to(target.x() + toX[column], target.y() + toY[row], toX[column + 1] - toX[column],
                            toY[row + 1] - toY[row]);
            if (!from.isEmpty() && !to.isEmpty())
                painter.drawPixmap(to, compact, from);
        }
}

void ShadowCache::paint(QPainter& painter, const QRectF& shape, const SoftShadow::Style& style)
{
    const QMargins reach = SoftShadow::reach(style);
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    // The picture already holds the shape moved by the offset within its margins.
    painter.drawPixmap(shape.topLeft() - QPointF(reach.left(), reach.top()), pixmap(shape.size().toSize(), reach, style, dpr));
}

void ShadowCache::dropUsedBefore(quint64 round)
{
    cache().removeIf([round](const QHash<Key, Kept>::iterator& it) {
        if (it->round >= round)
            return false;
        cachedBytes() -= bytesOf(it->picture);
        return true;
    });
}

qint64 ShadowCache::keptBytes()
{
    return cachedBytes();
}
