#pragma once

// TO BE REPLACED by Design/ContinuousShape once the surfaces land: the continuous-corner shape these
// components need meanwhile, kept in this one file so the switch is mechanical.

#include <QPainterPath>
#include <QRectF>

namespace PendingTheme {

inline QPainterPath continuousRect(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace PendingTheme
