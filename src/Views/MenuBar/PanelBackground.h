#pragma once

#include <QPointF>
#include <QSizeF>

#include <array>

class QPainter;
class QRectF;

// The panel's pastel backdrop: a light grey, three soft halos (pink, blue, lilac) and a white veil.
namespace PanelBackground {

// The halos' centres for a panel of that size.
[[nodiscard]] std::array<QPointF, 3> haloCentres(QSizeF size);

void paint(QPainter& painter, const QRectF& rect);

} // namespace PanelBackground
