#pragma once

#include <QColor>
#include <QImage>
#include <QMargins>
#include <QPointF>
#include <QSize>

// The picture of a soft shadow: a shape (a continuous rounded rectangle, or a capsule) filled with a
// colour, blurred and moved. Made by the shadows of widgets and by the cache they share alike.
namespace ShadowPicture {

struct Style {
    QColor color;
    qreal blur = 0;    // the shadow's radius, as the design gives it
    QPointF offset;
    qreal cornerRadius = -1; // negative: a capsule
    bool operator==(const Style&) const = default;
};

// The blurred shadow of a `size` shape, `margins` around it, at a pixel density.
[[nodiscard]] QImage render(QSize size, QMargins margins, const Style& style, qreal dpr);
// Blurs premultiplied pixels in place as a shadow of `blur` points is blurred, at a pixel density.
void blur(QImage& image, qreal blur, qreal dpr);
// The size of the shape actually rendered for a `size` shape: a long shape's shadow is drawn from a
// short one whose middle is stretched.
[[nodiscard]] QSize compactSize(QSize size, const Style& style);
// How far a shadow of this style reaches beyond its shape on each side.
[[nodiscard]] QMargins reach(const Style& style);

} // namespace ShadowPicture
