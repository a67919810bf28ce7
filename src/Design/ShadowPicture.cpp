#include "Design/ShadowPicture.h"

#include "Design/ContinuousShape.h"

#include <QPainter>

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
    // The pixels are reached through one pointer: asking the image for a line per pixel costs more
    // than the blur itself.
    QRgb* const bits = reinterpret_cast<QRgb*>(image.bits());
    const qsizetype stride = image.bytesPerLine() / qsizetype(sizeof(QRgb));
    const qsizetype along = horizontal ? 1 : stride, across = horizontal ? stride : 1;
    const int window = 2 * radius + 1;
    // Dividing by the window is a multiply and a shift: exact for any sum below 2^32 / window, and a
    // sum is at most 255 × window. Four divisions a pixel were a quarter of the blur's time.
    const uint64_t scale = ((uint64_t(1) << 32) + uint64_t(window) - 1) / uint64_t(window);
    const auto mean = [scale](uint32_t sum) { return int((sum * scale) >> 32); };
    // The line with `radius` clear pixels before it and after it: the window never reads past its ends.
    std::vector<QRgb> line(size_t(length + 2 * radius + 1), 0);
    QRgb* const padded = line.data();
    for (int l = 0; l < lines; ++l) {
        QRgb* const first = bits + l * across;
        for (int i = 0; i < length; ++i)
            padded[radius + i] = first[i * along];
        uint32_t sum[4] = {0, 0, 0, 0};
        for (int i = 0; i < window; ++i) {
            const QRgb p = padded[i];
            sum[0] += uint32_t(qAlpha(p));
            sum[1] += uint32_t(qRed(p));
            sum[2] += uint32_t(qGreen(p));
            sum[3] += uint32_t(qBlue(p));
        }
        for (int i = 0; i < length; ++i) {
            first[i * along] = qRgba(mean(sum[1]), mean(sum[2]), mean(sum[3]), mean(sum[0]));
            const QRgb out = padded[i], in = padded[i + window];
            sum[0] += uint32_t(qAlpha(in)) - uint32_t(qAlpha(out));
            sum[1] += uint32_t(qRed(in)) - uint32_t(qRed(out));
            sum[2] += uint32_t(qGreen(in)) - uint32_t(qGreen(out));
            sum[3] += uint32_t(qBlue(in)) - uint32_t(qBlue(out));
        }
    }
}

} // namespace

QMargins ShadowPicture::reach(const Style& style)
{
    const int spread = int(std::ceil(3 * sigmaOf(style.blur))) + 1;
    const int dx = int(std::ceil(std::abs(style.offset.x()))), dy = int(std::ceil(std::abs(style.offset.y())));
    return QMargins(spread + (style.offset.x() < 0 ? dx : 0), spread + (style.offset.y() < 0 ? dy : 0),
                    spread + (style.offset.x() > 0 ? dx : 0), spread + (style.offset.y() > 0 ? dy : 0));
}

QImage ShadowPicture::render(QSize size, QMargins margins, const Style& style, qreal dpr)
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

void ShadowPicture::blur(QImage& image, qreal blur, qreal dpr)
{
    // Three box passes each way come within a few per cent of a Gaussian.
    const qreal sigma = sigmaOf(blur) * dpr;
    const int radius = int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2));
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(image, radius, true);
        boxPass(image, radius, false);
    }
}

QSize ShadowPicture::compactSize(QSize size, const Style& style)
{
    // Past its rounded ends and the blur's reach, a long straight edge casts the same shadow
    // everywhere along it: the compact shape keeps both ends and one line of that middle.
    const QMargins m = reach(style);
    const int corner = int(std::ceil(style.cornerRadius < 0 ? std::min(size.width(), size.height()) / 2.0
                                                            : style.cornerRadius));
    const int keepX = corner + m.left() + m.right() + 2, keepY = corner + m.top() + m.bottom() + 2;
    return {std::min(size.width(), 2 * keepX + 1), std::min(size.height(), 2 * keepY + 1)};
}
