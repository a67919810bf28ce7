#pragma once

#include <QImage>
#include <QRectF>
#include <QString>

#include <functional>

class QPainter;

// A still picture drawn once and copied after: the same look (a glass surface, a placeholder tile)
// painted again and again is rasterized once per name, size and pixel ratio, and each later paint is a
// copy. Only where the copy lands on whole device pixels, at full opacity and in plain source-over, so
// that it matches drawing in place to the pixel, and only for layers of a few megabytes; anywhere else
// `draw` paints in place.
namespace StillLayer {

using Draw = std::function<void(QPainter& painter, const QRectF& rect)>;

// `name` tells the looks apart: everything `draw` depends on apart from the size.
void paint(QPainter& painter, const QRectF& rect, const QString& name, const Draw& draw);

// The look of one widget's own data (a curve of its readings), which no other widget shares: kept
// by its owner rather than by name, drawn again after `clear` or at a new size or pixel ratio.
class Picture {
public:
    void paint(QPainter& painter, const QRectF& rect, const Draw& draw);
    // The data changed: the next paint draws anew.
    void clear() { m_image = QImage(); }
    [[nodiscard]] bool isEmpty() const { return m_image.isNull(); }

private:
    QImage m_image;
    int m_dpr = 0;
};

} // namespace StillLayer
