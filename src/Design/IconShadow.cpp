/*
 * Builds blurred silhouettes of icons and caches them. paint takes the pixel ratio from the
 * painter's device, gets the picture from image, and draws it shifted back by the margin reach
 * gives. Both must use the same reach, or the shadow would sit off its icon.
 */
#include "Design/IconShadow.h"

#include "Design/AppIconView.h"
#include "Design/SoftShadow.h"
#include "Design/Theme.h"

#include <QHash>
#include <QPainter>

#include <cmath>
#include <tuple>

namespace {

// The style's offset is left out, as the image does not depend on it.
struct Key {
    qint64 icon;
    int kind;
    int side;    // in 1/64 pt
    int dpr;     // in 1/64
    int opacity; // in 1/1000
    int blur;    // in 1/64 pt
    bool operator==(const Key&) const = default;
};

size_t qHash(const Key& k, size_t seed = 0)
{
    return qHashMulti(seed, k.icon, k.kind, k.side, k.dpr, k.opacity, k.blur);
}

constexpr qsizetype cacheLimit = 256;

} // namespace

int IconShadow::reach(const Style& style)
{
    // A blur of 5 gives 7.5, rounded up to 8, plus 1: a margin of 9.
    return int(std::ceil(1.5 * style.blur)) + 1;
}

QImage IconShadow::image(const QIcon& icon, AppIconView::Placeholder placeholder, qreal side, const Style& style, qreal dpr)
{
    static QHash<Key, QImage> cache;
    // Rounding to whole numbers lets keys compare exactly: side 48.5 becomes 3104. Null icons
    // share 0 and differ by placeholder.
    const Key key{icon.isNull() ? 0 : icon.cacheKey(), int(placeholder), int(std::lround(side * 64)), int(std::lround(dpr * 64)),
                  int(std::lround(style.opacity * 1000)), int(std::lround(style.blur * 64))};
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;

    const int margin = reach(style);
    const qreal full = side + 2 * margin;
    QImage image(QSize(int(std::ceil(full * dpr)), int(std::ceil(full * dpr))), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
        // The inner block ends this painter before the blur works on the pixels.
        QPainter painter(&image);
        AppIconView::paint(painter, QRectF(margin, margin, side, side), icon, placeholder);
        // SourceIn keeps the icon's alpha but replaces its colours, so the fill leaves a
        // silhouette scaled by the style's opacity.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        QColor color = Theme::shadowColor;
        color.setAlphaF(float(style.opacity));
        painter.fillRect(QRectF(0, 0, full, full), color);
    }
    SoftShadow::blur(image, style.blur, dpr);
    // A full table is dropped whole, and later calls rebuild what they need.
    if (cache.size() >= cacheLimit)
        cache.clear();
    cache.insert(key, image);
    return image;
}

void IconShadow::paint(QPainter& painter, const QRectF& frame, const QIcon& icon, AppIconView::Placeholder placeholder,
                       const Style& style, QPointF offset)
{
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QImage shadow = image(icon, placeholder, frame.width(), style, dpr);
    const int margin = reach(style);
    painter.drawImage(frame.topLeft() + offset - QPointF(margin, margin), shadow);
}
