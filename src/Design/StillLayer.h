#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <functional>

// A still picture drawn once and copied after: the same look (a glass surface, a placeholder tile)
// painted again and again is rasterized once per name, size and pixel ratio, and each later paint is a
// copy. Only where the copy lands on whole device pixels, at full opacity and in plain source-over, so
// that it matches drawing in place to the pixel, and only for layers of a few megabytes; anywhere else
// `draw` paints in place.
namespace StillLayer {

using Draw = std::function<void(QPainter& painter, const QRectF& rect)>;

// `name` tells the looks apart: everything `draw` depends on apart from the size.
void paint(QPainter& painter, const QRectF& rect, const QString& name, const Draw& draw);

// Starts drawing on the pool the look paint() keeps for a rect of `size` landing on whole device
// pixels at `dpr`, drawn with `hints` (those of the painter it will be painted with): for a widget
// sized before its first paint. The paint that asks for it takes it. `draw` runs on a worker: it may
// use nothing but its own copies.
void prepare(QSizeF size, qreal dpr, QPainter::RenderHints hints, const QString& name, const Draw& draw);

// A still look drawn under whatever turn the painter has (a tilted chip's body), kept per name and
// per how it falls on the device pixels (its turn, and where it lies within the first pixel): for
// pieces that stay where they are. `area` bounds what `draw` paints, in the painter's coordinates.
// Drawn in place at any opacity but full, in any mode but source-over, or when the painter's own
// device transform is more than a scale.
void paintTurned(QPainter& painter, const QRectF& area, const QString& name, const std::function<void(QPainter&)>& draw);

// Lets go the looks last painted before `round` (see CacheRound).
void dropUsedBefore(quint64 round);

// A figure as part of a picture's name, exactly (its bits, not a decimal rounding): quick enough to
// be made at every paint.
[[nodiscard]] QString exactName(qreal value);
// The bytes of the looks kept.
[[nodiscard]] qint64 keptBytes();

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
