#pragma once

#include <QRectF>

class QPainter;

// A placeholder block: a faint tinted shape with a soft band of light crossing it. The band's
// centre is `shineCenter`, in the block's own x coordinate.
class SkeletonPainter {
public:
    explicit SkeletonPainter(double radius);

    [[nodiscard]] double radius() const { return m_radius; }
    // The band's width for a block this wide: 60 % of it, never under 80 pt.
    [[nodiscard]] static double shineWidth(double blockWidth);
    // Where the band rests before and between sweeps: just outside the left edge.
    [[nodiscard]] static double restingCenter(double blockWidth);

    void setShineCenter(double x) { m_shineCenter = x; }
    [[nodiscard]] double shineCenter() const { return m_shineCenter; }

    void paint(QPainter& painter, const QRectF& bounds) const;

private:
    double m_radius;
    double m_shineCenter = 0;
};
