#pragma once

#include <QColor>
#include <QList>
#include <QPointF>

class QPainter;

// The three window dots of a mock window, 8 pt each and 6 pt apart, in the window buttons' colours.
class MiniLights {
public:
    static constexpr double dot = 8;
    static constexpr double spacing = 6;
    static constexpr double width = 3 * dot + 2 * spacing;

    [[nodiscard]] static QList<QColor> colors();
    // The row from its top leading corner.
    static void paint(QPainter& painter, QPointF origin);
};
