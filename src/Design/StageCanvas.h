#pragma once

#include <QPointF>
#include <QSizeF>

#include <algorithm>

// The fixed 680 x 222 canvas every orb stage is drawn on: scaled down to the page, never up, and
// the placement of a chip on it that never runs past its right limit nor off the left edge.
namespace StageCanvas {

inline constexpr qreal width = 680;
inline constexpr qreal height = 222;
inline constexpr qreal orbSize = 196;
inline constexpr QPointF orbOrigin{242, 13};

[[nodiscard]] inline qreal scale(qreal pageWidth)
{
    return std::min<qreal>(1, std::max<qreal>(pageWidth, 1) / width);
}

[[nodiscard]] inline qreal spotX(qreal x, qreal maxRight, qreal chipWidth)
{
    return std::max<qreal>(0, std::min(x, maxRight - chipWidth));
}

} // namespace StageCanvas
