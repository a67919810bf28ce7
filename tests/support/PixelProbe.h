#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>

namespace PixelProbe {

// The colour of a rendered image at a point given in the widget's own coordinates.
inline QColor colorAt(const QImage& image, QPointF point)
{
    const double ratio = image.devicePixelRatio();
    return image.pixelColor(int(point.x() * ratio), int(point.y() * ratio));
}

} // namespace PixelProbe
