#include "Design/ShadowCache.h"

#include "Design/CacheRound.h"
#include "Design/MadeAhead.h"

#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <cmath>
#include <optional>
#include <type_traits>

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
    [[maybe_unused]] static const bool kept = (CacheRound::keep(&ShadowCache::dropUsedBefore), true);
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

Key keyOf(QSize size, QMargins margins, const ShadowPicture::Style& style, qreal dpr, bool stretched)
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

// The pictures being made ahead on the shared pool, by their facts. Cards resized again before their
// frame let theirs go.
MadeAhead<Key, QImage>& ahead()
{
    static MadeAhead<Key, QImage> pictures(8);
    return pictures;
}

// Both ends as rendered, the one middle line stretched between them, along each axis.
template<typename Picture>
void stretchPieces(QPainter& painter, const QRect& target, const Picture& compact, QSize compactSize, QMargins margins)
{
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
            if (from.isEmpty() || to.isEmpty())
                continue;
            if constexpr (std::is_same_v<Picture, QImage>)
                painter.drawImage(to, compact, from);
            else
                painter.drawPixmap(to, compact, from);
        }
}

// A full-size picture onto which `compact` is stretched.
template<typename Picture>
QImage stretchedOver(QSize size, QMargins margins, qreal dpr, const Picture& compact, QSize compactSize)
{
    // Stretched onto nothing, the pieces keep their pixels as they are: a copy of this picture
    // matches stretching them over the target itself.
    QImage image((QSizeF(size.grownBy(margins)) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    stretchPieces(painter, QRect(QPoint(), size.grownBy(margins)), compact, compactSize, margins);
    return image;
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

// How stretched() makes its picture for these facts: whole when the shape is already compact, else
// stretched from the compact shape; none when the stretched picture would be too large to keep.
struct Plan {
    QSize compact;
    bool whole = false;
    bool keepable = true;
};

Plan planOf(QSize size, QMargins margins, const ShadowPicture::Style& style, qreal dpr, qint64 maxBytes)
{
    Plan plan{ShadowPicture::compactSize(size, style)};
    plan.whole = plan.compact == size;
    const QSize full = (QSizeF(size.grownBy(margins)) * dpr).toSize();
    plan.keepable = plan.whole || qint64(full.width()) * full.height() * 4 <= maxBytes;
    return plan;
}

} // namespace

QPixmap ShadowCache::pixmap(QSize size, QMargins margins, const ShadowPicture::Style& style, qreal dpr)
{
    const Key key = keyOf(size, margins, style, dpr, false);
    if (const QPixmap* kept = find(key))
        return *kept;
    std::optional<QImage> made = ahead().take(key);
    QPixmap shadow = QPixmap::fromImage(made ? std::move(*made) : ShadowPicture::render(size, margins, style, dpr));
    keep(key, shadow);
    return shadow;
}

QPixmap ShadowCache::stretched(QSize size, QMargins margins, const ShadowPicture::Style& style, qreal dpr,
                               qint64 maxBytes)
{
    const Plan plan = planOf(size, margins, style, dpr, maxBytes);
    if (plan.whole)
        return pixmap(size, margins, style, dpr);
    if (!plan.keepable)
        return {};
    const Key key = keyOf(size, margins, style, dpr, true);
    if (const QPixmap* kept = find(key))
        return *kept;
    std::optional<QImage> made = ahead().take(key);
    QPixmap shadow = QPixmap::fromImage(
        made ? std::move(*made)
             : stretchedOver(size, margins, dpr, pixmap(plan.compact, margins, style, dpr), plan.compact));
    keep(key, shadow);
    return shadow;
}

void ShadowCache::prepare(QSize size, QMargins margins, const ShadowPicture::Style& style, qreal dpr, qint64 maxBytes)
{
    const Plan plan = planOf(size, margins, style, dpr, maxBytes);
    if (!plan.keepable)
        return; // drawn from the compact one at each paint, as stretched() would have it
    const bool whole = plan.whole;
    const QSize compact = plan.compact;
    const Key key = keyOf(size, margins, style, dpr, !whole);
    if (cache().contains(key) || ahead().contains(key))
        return;
    ahead().start(key, [size, margins, style, dpr, compact, whole] {
        if (whole)
            return ShadowPicture::render(size, margins, style, dpr);
        return stretchedOver(size, margins, dpr, ShadowPicture::render(compact, margins, style, dpr), compact);
    });
}

void ShadowCache::stretch(QPainter& painter, const QRect& target, const QPixmap& compact, QSize compactSize,
                          QMargins margins)
{
    stretchPieces(painter, target, compact, compactSize, margins);
}

void ShadowCache::paint(QPainter& painter, const QRectF& shape, const ShadowPicture::Style& style)
{
    const QMargins reach = ShadowPicture::reach(style);
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    // The picture already holds the shape moved by the offset within its margins.
    painter.drawPixmap(shape.topLeft() - QPointF(reach.left(), reach.top()), pixmap(shape.size().toSize(), reach, style, dpr));
}

void ShadowCache::dropUsedBefore(quint64 round)
{
    // A picture made ahead that no paint took by now (a card sized on its way to another size) goes too.
    ahead().clear();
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
