/*
 * Moves one number over time on Qt's animation clock. Setting, animating and repeating each stop
 * the current run first, then store new ends; updateCurrentTime() eases between them, and assign()
 * signals only real changes.
 */
#include "Design/AnimatedValue.h"

#include <algorithm>
#include <cmath>

AnimatedValue::AnimatedValue(double value, QObject* parent)
    : QAbstractAnimation(parent)
    , m_value(value)
    , m_from(value)
    , m_target(value)
{
}

void AnimatedValue::setValue(double value)
{
    stop();
    setLoopCount(1);
    m_from = value;
    m_target = value;
    assign(value);
}

void AnimatedValue::animateTo(double target, const Animation& animation, double delaySeconds)
{
    stop();
    setLoopCount(1);
    // Starts from the value reached so far, so a new target can take over midway without a jump.
    m_from = m_value;
    m_target = target;
    m_animation = animation;
    m_delayMs = std::max(delaySeconds, 0.0) * 1000;
    if (duration() <= 0) {
        assign(target);
        return;
    }
    start();
}

void AnimatedValue::repeat(double from, double to, const Animation& animation)
{
    stop();
    m_from = from;
    m_target = to;
    m_animation = animation;
    m_delayMs = 0;
    assign(from);
    if (duration() <= 0)
        return;
    // Loops until stopped. The other two entry points put the count back to 1, or their runs would
    // repeat too.
    setLoopCount(-1);
    start();
}

void AnimatedValue::finish()
{
    if (isAnimating())
        setCurrentTime(duration());
}

int AnimatedValue::duration() const
{
    return int(std::ceil(m_delayMs + m_animation.duration() * 1000));
}

void AnimatedValue::updateCurrentTime(int currentTime)
{
    if (currentTime >= duration()) {
        assign(m_target);
        return;
    }
    // Negative during the delay: 50 ms into a 200 ms delay gives -0.15.
    const double seconds = (currentTime - m_delayMs) / 1000;
    const double progress = m_animation.progressAt(seconds);
    assign(m_from + (m_target - m_from) * progress);
}

void AnimatedValue::assign(double value)
{
    if (value == m_value)
        return;
    m_value = value;
    Q_EMIT valueChanged(value);
}
