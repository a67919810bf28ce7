#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>

#include <array>

class QPainter;

// The first-run window's backdrop: the app's background under three soft halos, lilac from the top
// leading corner, blue from the top trailing one and pink from below the bottom centre.
class OnboardingBackground {
public:
    struct Halo {
        QColor color;
        double opacity;
        QPointF center;
        QSizeF radii;
    };

    // The three halos of a backdrop of that size.
    [[nodiscard]] static std::array<Halo, 3> halos(QSizeF size);
    static void paint(QPainter& painter, const QRectF& rect);
    // The backdrop painted once per size and pixel ratio.
    [[nodiscard]] static QPixmap pixmap(QSize size, qreal dpr);
};
