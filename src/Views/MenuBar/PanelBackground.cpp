/*
 * Paints the backdrop from back to front: the base colour, the halos, then a translucent veil over
 * everything, which softens the colours below it. The halos are placed from the panel's size, and
 * centres and halos are paired by index, so both arrays must keep the same order and length.
 */
#include "Views/MenuBar/PanelBackground.h"

#include "Design/Theme.h"

#include <QPainter>
#include <QRadialGradient>
#include <QRectF>

#include <algorithm>

namespace {

const QColor base = Theme::srgb(0xE9E9EF);
constexpr double veilOpacity = 0.55;

struct Halo {
    uint32_t colour;
    double opacity;
    QSizeF radii;
};

const Halo halos[] = {
    {0xF7C8E2, 0.55, {176, 174}},
    {0xB2CDF8, 0.7, {176, 195}},
    {0xCBBCF7, 0.75, {206, 217}},
};

} // namespace

namespace PanelBackground {

std::array<QPointF, 3> haloCentres(QSizeF size)
{
    // For a panel of 364 by 500 the centres are (82, 148), (376, 334) and (-44, 577). The second
    // follows 0.7 of the height only up to about 477, then stays at 334.
    return {QPointF(82, 148), QPointF(size.width() + 12, std::min(0.7 * size.height(), 334.0)),
            QPointF(-44, size.height() + 77)};
}

void paint(QPainter& painter, const QRectF& rect)
{
    painter.save();
    painter.translate(rect.topLeft());
    const QRectF local(QPointF(0, 0), rect.size());
    painter.fillRect(local, base);
    const std::array<QPointF, 3> centres = haloCentres(rect.size());
    for (size_t i = 0; i < std::size(halos); ++i) {
        const Halo& halo = halos[i];
        const QRectF box(centres[i].x() - halo.radii.width(), centres[i].y() - halo.radii.height(),
                         2 * halo.radii.width(), 2 * halo.radii.height());
        QRadialGradient gradient = Theme::elliptical({0.5, 0.5}, 0.5,
                                                     {{0, Theme::srgb(halo.colour, halo.opacity)},
                                                      {1, Theme::srgb(halo.colour, 0)}});
        // Each box can reach beyond the panel, the first starting at x = 82 - 176 = -94. Nothing
        // clips it here, so the caller's painter sets the limit.
        painter.fillRect(box, gradient);
    }
    painter.fillRect(local, Theme::white(veilOpacity));
    painter.restore();
}

} // namespace PanelBackground
