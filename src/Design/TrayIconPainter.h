#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include <optional>

// The tray icon as one square image, since trays neither tint images nor show a title beside them:
// the logo in the desktop's text colour, or the processor figure in its place when one is asked
// for, and the orange alert dot over the top-right corner. While work runs, a frame of the loading
// ring takes the logo's place.
namespace TrayIconPainter {

// sRGB 242, 138, 75, a 7 x 7 disc.
inline constexpr QColor dotColor = QColor(242, 138, 75);
inline constexpr int dotSize = 7;

// The ring turns in this many still frames, one turn per `spinnerTurnSeconds`: a tray takes each new
// image whole, so a frame is drawn only when the turn reaches the next one.
inline constexpr int spinnerFrames = 12;
inline constexpr double spinnerTurnSeconds = 1.1;

// What one image shows; a new image is drawn only when this changes.
struct Look {
    int size = 22;
    qreal dpr = 1;
    QColor ink;
    bool dot = false;
    QString title; // empty: the logo
    std::optional<int> spinnerFrame; // while working: the ring's frame, in place of logo and title

    bool operator==(const Look&) const = default;
};

[[nodiscard]] QImage image(const Look& look);
// Where the dot lies in an image of that size.
[[nodiscard]] QRectF dotRect(int size);
// The figure drawn for a title such as " 8 %": its number alone.
[[nodiscard]] QString figure(const QString& title);

} // namespace TrayIconPainter
