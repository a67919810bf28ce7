/*
 * Fills a rectangle with the background and blends three elliptical gradients over it. The halos
 * are computed from the size alone, relative to a top-left corner at the origin, and paint() moves
 * them to the rectangle. The pixmap variant runs the same painting on a new pixmap at each call.
 */
#include "Design/OnboardingBackground.h"

#include "Design/OnboardingPalette.h"
#include "Design/Theme.h"

#include <QPainter>
#include <QRadialGradient>

std::array<OnboardingBackground::Halo, 3> OnboardingBackground::halos(QSizeF size)
{
    const double w = size.width();
    const double h = size.height();
    // At 1000 x 800 the lilac radii are 385 x 252, and the pink centre lies at (500, 840), below
    // the bottom edge.
    return {{
        {OnboardingPalette::haloLilac, OnboardingPalette::haloLilacOpacity, {0, 0}, {0.7 * 0.55 * w, 0.7 * 0.45 * h}},
        {OnboardingPalette::haloBlue, OnboardingPalette::haloBlueOpacity, {w, 0}, {0.7 * 0.5 * w, 0.7 * 0.4 * h}},
        {OnboardingPalette::haloPink, OnboardingPalette::haloPinkOpacity, {0.5 * w, 1.05 * h}, {0.7 * 0.6 * w, 0.7 * 0.45 * h}},
    }};
}

void OnboardingBackground::paint(QPainter& painter, const QRectF& rect)
{
    painter.save();
    painter.fillRect(rect, Theme::background);
    painter.translate(rect.topLeft());
    // No clip is set here: the halos reach past the rectangle, and the painter's device or clip
    // cuts them.
    for (const Halo& halo : halos(rect.size())) {
        // An elliptical gradient: a circular one in a square, stretched to the halo's rectangle.
        const QRectF box(halo.center - QPointF(halo.radii.width(), halo.radii.height()), halo.radii * 2);
        // A zero width or height would make the scale below impossible to invert.
        if (box.isEmpty())
            continue;
        painter.save();
        painter.translate(box.topLeft());
        painter.scale(box.width(), box.height());
        QRadialGradient gradient(QPointF(0.5, 0.5), 0.5);
        QColor inner = halo.color;
        inner.setAlphaF(float(halo.opacity));
        QColor outer = halo.color;
        outer.setAlphaF(0);
        gradient.setColorAt(0, inner);
        gradient.setColorAt(1, outer);
        painter.fillRect(QRectF(0, 0, 1, 1), gradient);
        painter.restore();
    }
    painter.restore();
}

QPixmap OnboardingBackground::pixmap(QSize size, qreal dpr)
{
    QPixmap pixmap(size * dpr);
    pixmap.setDevicePixelRatio(dpr);
    QPainter painter(&pixmap);
    paint(painter, QRectF(QPointF(), QSizeF(size)));
    return pixmap;
}
