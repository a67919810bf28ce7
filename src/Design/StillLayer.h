#pragma once

#include <QRectF>
#include <QString>

#include <functional>

class QPainter;

// A still picture drawn once and copied after: the same look (a glass surface, a placeholder tile)
// painted again and again is rasterized once per name, size and pixel ratio, and each later paint is a
// copy. Only where the copy lands on whole device pixels, at full opacity and in plain source-over, so
// that it matches drawing in place to the pixel; anywhere else `draw` paints in place.
namespace StillLayer {

// `name` tells the looks apart: everything `draw` depends on apart from the size.
void paint(QPainter& painter, const QRectF& rect, const QString& name,
           const std::function<void(QPainter& painter, const QRectF& rect)>& draw);

} // namespace StillLayer
