#pragma once

#include <QColor>
#include <QImage>
#include <QSize>

class QPainter;

// A glass surface painted once for a size, corner radius, fill and pixel ratio, then copied: cards
// that repaint at every sample skip filling and stroking their outline again.
class SurfaceCache {
public:
    void paint(QPainter& painter, QSize size, qreal radius, const QColor& fill);

private:
    QImage m_image;
    QSize m_size;
    qreal m_radius = -1;
    QColor m_fill;
};
