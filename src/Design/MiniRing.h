#pragma once

#include <QRectF>
#include <QString>

class QPainter;

// A small memory ring on a 92 pt square: a pale 76 pt track, the used share as a gradient arc from the
// top, clockwise, and a short figure in its middle.
class MiniRing {
public:
    static constexpr double side = 92;

    // The share of the circle drawn: a sliver at least, the full circle at most.
    [[nodiscard]] static double arc(double fraction);
    static void paint(QPainter& painter, const QRectF& frame, double fraction, const QString& label, bool warm);
};
