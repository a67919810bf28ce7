#include "Design/SoftShadow.h"

#include "Design/ContinuousShape.h"
#include "Design/Theme.h"

#include <QImage>
#include <QPainter>
#include <QPixmapCache>

#include <cmath>
#include <vector>

namespace {

// The design's shadow radius is the blur's extent: a Gaussian of half that deviation.
qreal sigmaOf(qreal blur)
{
    return blur / 2;
}

// One pass of a box blur of `radius` pixels along rows (or columns), on premultiplied pixels.
void boxPass(QImage& image, int radius, bool horizontal)
{
    if (radius <= 0)
        return;
    const int width = image.width(), height = image.height();
    const int lines = horizontal ? height : width, length = horizontal ? width : height;
    // The pixels are reached through one pointer: asking the image for a line per pixel copies
    // nothing but checks for sharing each time, which cost more than the blur itself.
    QRgb* const pixels = reinterpret_cast<QRgb*>(image.bits());
    const qsizetype stride = image.bytesPerLine() / qsizetype(sizeof(QRgb));
    const qsizetype step = horizontal ? 1 : stride;
    std::vector<QRgb> line(size_t(length), 0);
    const int window = 2 * radius + 1;
    for (int l = 0; l < lines; ++l) {
        QRgb* const first = horizontal ? pixels + l * stride : pixels + l;
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = first[i * step];
        int sum[4] = {0, 0, 0, 0};
        auto add = [&](int i, int sign) {
            if (i < 0 || i >= length)
                return;
            const QRgb p = line[size_t(i)];
            sum[0] += sign * qAlpha(p);
            sum[1] += sign * qRed(p);
            sum[2] += sign * qGreen(p);
            sum[3] += sign * qBlue(p);
        };
        for (int i = -radius; i <= radius; ++i)
            add(i, 1);
        for (int i = 0; i < length; ++i) {
            first[i * step] = qRgba(sum[1] / window, sum[2] / window, sum[3] / window, sum[0] / window);
            add(i - radius, -1);
            add(i + radius + 1, 1);
        }
    }
}

// Cards of one look cast the same compact shadow: it is blurred once for all of them, not once per
// card each time a screen is built.
QPixmap shared(QSize compact, QMargins around, const SoftShadow::Style& style, qreal dpr)
{
    const QString key = QStringLiteral("SoftShadow:%1x%2:%3,%4,%5,%6:%7:%8:%9,%10:%11:%12")
                            .arg(compact.width())
                            .arg(compact.height())
                            .arg(around.left())
                            .arg(around.top())
                            .arg(around.right())
                            .arg(around.bottom())
                            .arg(style.color.rgba64().toArgb32(), 0, 16)
                            .arg(style.blur)
                            .arg(style.offset.x())
                            .arg(style.offset.y())
                            .arg(style.cornerRadius)
                            .arg(dpr);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = QPixmap::fromImage(SoftShadow::render(compact, around, style, dpr));
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}

} // namespace

SoftShadow::SoftShadow(QWidget* target, const Style& style) : Overhang(target, reach(style)), m_style(style) {}

SoftShadow::Style SoftShadow::dialogCard()
{
    QColor shadow = Theme::ink;
    shadow.setAlphaF(0.25f);
    return {shadow, 30, QPointF(0, 24), 32};
}

void SoftShadow::setStyle(const Style& style)
{
    if (style == m_style)
        return;
    m_style = style;
    m_cache = QPixmap();
    setMargins(reach(style));
    update();
}

QMargins SoftShadow::reach(const Style& style)
{
    const int spread = int(std::ceil(3 * sigmaOf(style.blur))) + 1;
    const int dx = int(std::ceil(std::abs(style.offset.x()))), dy = int(std::ceil(std::abs(style.offset.y())));
    return QMargins(spread + (style.offset.x() < 0 ? dx : 0), spread + (style.offset.y() < 0 ? dy : 0),
                    spread + (style.offset.x() > 0 ? dx : 0), spread + (style.offset.y() > 0 ? dy : 0));
}

QImage SoftShadow::render(QSize size, QMargins margins, const Style& style, qreal dpr)
{
    const QSize full = size.grownBy(margins);
    QImage image((QSizeF(full) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    if (!style.color.isValid() || style.color.alpha() == 0 || size.isEmpty())
        return image;
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF shape(QPointF(margins.left(), margins.top()) + style.offset, QSizeF(size));
        painter.fillPath(style.cornerRadius < 0 ? ContinuousShape::capsule(shape)
                                                : ContinuousShape::roundedRect(shape, style.cornerRadius),
                         style.color);
    }
    blur(image, style.blur, dpr);
    return image;
}

void SoftShadow::blur(QImage& image, qreal blur, qreal dpr)
{
    // Three box passes each way come within a few per cent of a Gaussian.
    const qreal sigma = sigmaOf(blur) * dpr;
    const int radius = int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2));
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(image, radius, true);
        boxPass(image, radius, false);
    }
}

QSize SoftShadow::compactSize(QSize size, const Style& style)
{
    // Past its rounded ends and the blur's reach, a long straight edge casts the same shadow
    // everywhere along it: the compact shape keeps both ends and one line of that middle.
    const QMargins m = reach(style);
    const int corner = int(std::ceil(style.cornerRadius < 0 ? std::min(size.width(), size.height()) / 2.0
                                                            : style.cornerRadius));
    const int keepX = corner + m.left() + m.right() + 2, keepY = corner + m.top() + m.bottom() + 2;
    return {std::min(size.width(), 2 * keepX + 1), std::min(size.height(), 2 * keepY + 1)};
}

void SoftShadow::paintEvent(QPaintEvent*)
{
    if (!target())
        return;
    const qreal dpr = devicePixelRatioF();
    const QSize size = target()->size();
    const QSize compact = compactSize(size, m_style);
    const QRect inner = targetRect();
    const QMargins around(inner.left(), inner.top(), width() - inner.right() - 1, height() - inner.bottom() - 1);
    if (m_cache.isNull() || m_cacheSize != compact || m_cacheDpr != dpr) {
        m_cacheSize = compact;
        m_cacheDpr = dpr;
        m_cache = shared(compact, around, m_style, dpr);
    }
    QPainter painter(this);
    if (compact == size) {
        painter.drawPixmap(0, 0, m_cache);
        return;
    }
    // Both ends as rendered, the one middle line stretched between them, along each axis.
    const QSize full = compact.grownBy(around);
    const int splitX = full.width() / 2, splitY = full.height() / 2;
    const int extraX = width() - full.width(), extraY = height() - full.height();
    const int xs[] = {0, splitX, splitX + 1, full.width()};
    const int ys[] = {0, splitY, splitY + 1, full.height()};
    const int toX[] = {0, splitX, splitX + 1 + extraX, width()};
    const int toY[] = {0, splitY, splitY + 1 + extraY, height()};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            const QRectF from(xs[column] * dpr, ys[row] * dpr, (xs[column + 1] - xs[column]) * dpr,
                              (ys[row + 1] - ys[row]) * dpr);
            const QRectF to(toX[column], toY[row], toX[column + 1] - toX[column], toY[row + 1] - toY[row]);
            if (!from.isEmpty() && !to.isEmpty())
                painter.drawPixmap(to, m_cache, from);
        }
}
