#pragma once

#include <QPixmap>
#include <QRectF>

class QPainter;

// The on/off switch's look in its 54 x 32 pt frame: a capsule track, graphite when on and light grey
// when off, and a white 26 pt knob with a soft shadow, 3 pt in from the end it rests at. `position`
// runs from 0 (off, knob at the left) to 1 (on, knob at the right); between the two the knob slides
// and the two track colours cross-fade.
class SwitchPainter {
public:
    static constexpr double width = 54;
    static constexpr double height = 32;
    static constexpr double knobSize = 26;
    static constexpr double knobInset = 3;

    double position = 0;

    [[nodiscard]] static QRectF knobRect(double position, const QRectF& frame);
    void paint(QPainter& painter, const QRectF& frame);

private:
    QPixmap m_knobShadow;
};
