#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QPointF>

// A two-colour linear gradient in the unit space of the shape it paints ((0, 0) top-leading,
// (1, 1) bottom-trailing), running from the top-leading corner towards `to`: give it to a brush as
// it is and it stretches to whatever it fills.
namespace UnitGradient {

[[nodiscard]] QLinearGradient towards(QPointF to, const QColor& from, const QColor& end);

} // namespace UnitGradient
