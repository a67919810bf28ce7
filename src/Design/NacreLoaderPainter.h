#pragma once

#include <QPixmap>
#include <QRectF>

class QPainter;

// The loading ring: a faint still track and, over it, an open arc of 73 % of the circle coloured
// by a conic pastel gradient, the whole arc turned by `angle`. The arc is painted once per size
// and pixel ratio and then only turned.
class NacreLoaderPainter {
public:
    static constexpr double arcStart = 0.05;
    static constexpr double arcEnd = 0.78;

    explicit NacreLoaderPainter(double lineWidth);

    [[nodiscard]] double lineWidth() const { return m_lineWidth; }
    [[nodiscard]] double angle() const { return m_angle; }
    void setAngle(double degrees) { m_angle = degrees; } // clockwise

    // The circle the ring follows: inscribed in `bounds`, inset by half the line so the stroke
    // stays inside.
    [[nodiscard]] QRectF circle(const QRectF& bounds) const;
    void paint(QPainter& painter, const QRectF& bounds);

private:
    [[nodiscard]] QPixmap arcPixmap(const QSizeF& size, double pixelRatio);

    double m_lineWidth;
    double m_angle = 0;
    QPixmap m_arc;
};
