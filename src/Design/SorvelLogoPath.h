#pragma once

#include <QImage>
#include <QPainterPath>
#include <QRectF>

// The logo's geometry: three strokes, each a gentle curve from the left ending in a curl, in the
// logo's own space (y grows downward), and the rule that fits it into any rectangle with the
// matching line width. The view and the tray image both draw from it.
namespace SorvelLogoPath {

inline constexpr double designLineWidth = 5.8;

struct Fitted {
    QPainterPath path;
    double lineWidth = 0;
};

// The three strokes in the logo's own space.
[[nodiscard]] const QPainterPath& base();
// The strokes' tight bounds grown by half the design line width: (13.6, 13.5) sized 77.4 x 68.6.
[[nodiscard]] QRectF box();
// The logo scaled to fit `rect`, keeping its proportions, centred in it.
[[nodiscard]] Fitted path(const QRectF& rect);

// The logo in opaque black on transparent, `width` points wide and as many whole points high as
// it needs, for the desktop to tint as it tints its tray icons. Its "Description" text is "Sorvel".
[[nodiscard]] QImage templateImage(double width, double devicePixelRatio = 1);

} // namespace SorvelLogoPath
