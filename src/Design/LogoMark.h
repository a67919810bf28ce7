#pragma once

#include "Design/FloatingChip.h"

#include <QColor>

// The logo as the leading mark of a floating chip: stroked `width` points wide in `color`, centred
// in a `box` square. The chips of freed memory on the orb stages carry it.
namespace LogoMark {

[[nodiscard]] FloatingChip::Leading leading(qreal width, qreal box, const QColor& color);

} // namespace LogoMark
