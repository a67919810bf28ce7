#pragma once

#include "Design/SpringEasing.h"

#include <QEasingCurve>
#include <QPointF>

#include <optional>

// How a change travels from its start to its target: a timing curve over a fixed duration, or a
// spring that lasts until it settles. Progress runs from 0 to exactly 1 at the end.
class Animation {
public:
    static Animation spring(double response, double dampingFraction);
    // A cubic timing curve through (0, 0), the two control points and (1, 1).
    static Animation timingCurve(QPointF control1, QPointF control2, double seconds);
    static Animation easeOut(double seconds);
    static Animation easeInOut(double seconds);
    static Animation linear(double seconds);

    [[nodiscard]] double duration() const; // seconds
    [[nodiscard]] double progressAt(double seconds) const;
    [[nodiscard]] const std::optional<SpringEasing>& springEasing() const { return m_spring; }

private:
    Animation(QEasingCurve curve, double seconds);
    explicit Animation(SpringEasing spring);

    QEasingCurve m_curve;
    std::optional<SpringEasing> m_spring;
    double m_duration;
};
