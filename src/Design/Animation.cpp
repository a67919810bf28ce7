/*
 * Turns elapsed seconds into progress, along either an easing curve or a spring. The named makers
 * all end in one of two private constructors, and the optional spring they may set decides which
 * path progressAt takes. Negative curve lengths become zero.
 */
#include "Design/Animation.h"

#include <algorithm>

Animation::Animation(QEasingCurve curve, double seconds)
    : m_curve(std::move(curve))
    , m_duration(std::max(seconds, 0.0))
{
}

Animation::Animation(SpringEasing spring)
    : m_spring(spring)
    , m_duration(spring.settlingTime())
{
}

Animation Animation::spring(double response, double dampingFraction)
{
    return Animation(SpringEasing(response, dampingFraction));
}

Animation Animation::timingCurve(QPointF control1, QPointF control2, double seconds)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(control1, control2, QPointF(1, 1));
    return Animation(curve, seconds);
}

Animation Animation::easeOut(double seconds)
{
    return timingCurve({0, 0}, {0.58, 1}, seconds);
}

Animation Animation::easeInOut(double seconds)
{
    return timingCurve({0.42, 0}, {0.58, 1}, seconds);
}

Animation Animation::linear(double seconds)
{
    return Animation(QEasingCurve(QEasingCurve::Linear), seconds);
}

double Animation::duration() const
{
    return m_duration;
}

double Animation::progressAt(double seconds) const
{
    // These two tests settle both ends first, so a zero duration never reaches the division and a
    // spring ends on exactly 1.
    if (seconds <= 0)
        return 0;
    if (seconds >= m_duration)
        return 1;
    if (m_spring)
        return m_spring->valueAt(seconds);
    // At 0.05 s of a 0.2 s curve, the curve is asked for 0.25.
    return m_curve.valueForProgress(seconds / m_duration);
}
