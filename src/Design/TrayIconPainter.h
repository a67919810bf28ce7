#pragma once

#include <QColor>
#include <QImage>
#include <QString>

// The tray icon as one square image, since trays neither tint images nor show a title beside them:
// the logo in the desktop's text colour, or the processor figure in its place when one is asked
// for, and the orange alert dot over the top-right corner.
namespace TrayIconPainter {

// sRGB 242, 138, 75, a 7 x 7 disc.
inline constexpr QColor dotColor = QColor(242, 138, 75);
inline constexpr int dotSize = 7;

// What one image shows; a new image is drawn only when this changes.
struct Look {
    int size = 22;
    qreal dpr = 1;
    QColor ink;
    bool dot = false;
    QString title; // empty: the logo

    bool operator==(const Look&) const = default;
};

[[nodiscard]] QImage image(const Look& look);
// Where the dot lies in an image of that size.
[[nodiscard]] QRectF dotRect(int size);
// The figure drawn for a title such as " 8 %": its number alone.
[[nodiscard]] QString figure(const QString& title);

} // namespace TrayIconPainter
