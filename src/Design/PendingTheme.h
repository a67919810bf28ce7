#pragma once

// TO BE REPLACED by Design/Theme once the palette lands: the few palette entries and the shape
// helper these components need meanwhile, kept in this one file so the switch is mechanical.

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>

namespace PendingTheme {

inline QColor rgb(unsigned hex, double opacity = 1)
{
    QColor color(QRgb(0xff000000u | hex));
    color.setAlphaF(float(opacity));
    return color;
}

inline const QColor divider = rgb(0x111114, 0.06);
inline const QColor track = rgb(0x111114, 0.05);
inline const QColor ink = rgb(0x111114);
inline const QColor surfaceMuted = rgb(0xffffff, 0.75);
inline const QColor gradientStart = rgb(0xA7C1F7);
inline const QColor gradientEnd = rgb(0xC9B3F5);
inline const QColor pink = rgb(0xF5BFD9);
inline const QColor peach = rgb(0xF7B58E);
inline const QColor rose = rgb(0xF49AC1);

inline QFont sans(double size, QFont::Weight weight)
{
    QFont font;
    font.setPointSizeF(size * 0.75); // points of the design are pixels at 96 dpi
    font.setWeight(weight);
    return font;
}

inline QPainterPath continuousRect(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace PendingTheme
