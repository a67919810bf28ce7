#pragma once

#include <QRectF>
#include <QString>

class QPainter;

// One line of text in the painter's font and pen, left-aligned or centred in `rect` and centred
// across it, as `QPainter::drawText` places it. Its shaping is kept between paints: a stage that
// repaints a patch many times a second draws the same few texts over and over, and shaping them
// again each time was most of the cost of those frames.
namespace LineText {

enum class Across { left, centre };

void draw(QPainter& painter, const QRectF& rect, Across across, const QString& text);

} // namespace LineText
