#pragma once

#include "Design/AppIconView.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPointF>

class QPainter;

// The shadow an app's picture casts: the picture's own outline (its alpha) filled with the shadow
// colour and blurred as SoftShadow blurs, then moved by an offset. A tilted icon keeps a straight-down
// shadow: paint it under the same turn as the icon and give the offset already turned back.
// Made once per icon, side, pixel ratio and style.
class IconShadow {
public:
    struct Style {
        qreal opacity = 0; // of Theme::shadowColor
        qreal blur = 0;
        QPointF offset;
        bool operator==(const Style&) const = default;
    };

    // Around the icons of the home orb stage, the suggestion cards and the live rows.
    static constexpr Style stage{0.28, 10, {0, 16}};
    static constexpr Style card{0.22, 6, {0, 10}};
    static constexpr Style row{0.22, 5, {0, 8}};

    // The shadow image for a `side` square: its picture, (reach) on every side, at `dpr`.
    [[nodiscard]] static QImage image(const QIcon& icon, AppIconView::Placeholder placeholder, qreal side, const Style& style, qreal dpr);
    // How far the shadow reaches beyond the square on every side (offset not included).
    [[nodiscard]] static int reach(const Style& style);
    // Paints the shadow of the picture drawn in `frame`, moved by `offset` (in the painter's space).
    static void paint(QPainter& painter, const QRectF& frame, const QIcon& icon, AppIconView::Placeholder placeholder,
                      const Style& style, QPointF offset);
};
