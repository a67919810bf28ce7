/*
 * Builds the gradient in object coordinates; past `to`, the default pad spread continues the end
 * colour.
 */
#include "Design/UnitGradient.h"

namespace UnitGradient {

QLinearGradient towards(QPointF to, const QColor& from, const QColor& end)
{
    QLinearGradient gradient(QPointF(0, 0), to);
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, end);
    return gradient;
}

} // namespace UnitGradient
