#include "Design/SteppedValue.h"

#include <QPauseAnimation>
#include <QSequentialAnimationGroup>

#include <cmath>

namespace {

// Finer than a display frame, so a step falls within a frame of when the value gets there.
constexpr int probeMs = 4;

} // namespace

SteppedValue::SteppedValue(double value, QObject* parent)
    : QObject(parent)
    , m_steps(new QSequentialAnimationGroup(this))
    , m_value(value)
    , m_from(value)
    , m_target(value)
{
    connect(m_steps, &QSequentialAnimationGroup::currentAnimationChanged, this, &SteppedValue::reached);
    connect(m_steps, &QAbstractAnimation::finished, this, [this] { assign(m_target); });
}

SteppedValue::~SteppedValue()
{
    // The chain reports its steps going away as it is destroyed: not to this half-destroyed value.
    halt();
    m_quiet = true;
}

bool SteppedValue::isAnimating() const
{
    return m_steps->state() == QAbstractAnimation::Running;
}

void SteppedValue::halt()
{
    // Stopping and emptying the chain reports a change of step: that is no step reached.
    m_quiet = true;
    m_steps->stop();
    m_steps->clear();
    m_quiet = false;
}

void SteppedValue::setValue(double value)
{
    halt();
    m_from = value;
    m_target = value;
    assign(value);
}

std::vector<int> SteppedValue::stepTimes(double from, double to, const Animation& animation, double step)
{
    const int duration = int(std::ceil(animation.duration() * 1000));
    std::vector<int> times;
    double shown = from;
    for (int ms = probeMs; ms < duration; ms += probeMs) {
        const double value = from + (to - from) * animation.progressAt(ms / 1000.0);
        if (std::abs(value - shown) >= step) {
            times.push_back(ms);
            shown = value;
        }
    }
    if (duration > 0)
        times.push_back(duration);
    return times;
}

void SteppedValue::animateTo(double target, const Animation& animation, double step)
{
    halt();
    m_from = m_value;
    m_target = target;
    m_animation = animation;
    const std::vector<int> times = stepTimes(m_from, target, animation, step);
    if (times.empty() || target == m_value) {
        assign(target);
        return;
    }
    // Building the chain reports a change of step too.
    m_quiet = true;
    int previous = 0;
    for (int time : times) {
        m_steps->addAnimation(new QPauseAnimation(time - previous));
        previous = time;
    }
    m_quiet = false;
    m_steps->start();
}

void SteppedValue::reached()
{
    if (m_quiet)
        return;
    const int now = m_steps->currentTime();
    if (now >= m_steps->duration()) {
        assign(m_target);
        return;
    }
    assign(m_from + (m_target - m_from) * m_animation.progressAt(now / 1000.0));
}

void SteppedValue::assign(double value)
{
    if (value == m_value)
        return;
    m_value = value;
    Q_EMIT valueChanged(value);
}
