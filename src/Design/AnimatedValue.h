#pragma once

#include "Design/Animation.h"

#include <QAbstractAnimation>

// One animated number that feeds a paint: it ticks on Qt's animation timer and announces each new
// value, and the host's paintEvent reads value(). Whether a change animates is the caller's choice
// (most callers ask Motion first); setValue jumps at once.
class AnimatedValue final : public QAbstractAnimation {
    Q_OBJECT

public:
    explicit AnimatedValue(double value = 0, QObject* parent = nullptr);

    [[nodiscard]] double value() const { return m_value; }
    [[nodiscard]] double target() const { return m_target; }
    [[nodiscard]] bool isAnimating() const { return state() == QAbstractAnimation::Running; }

    // Stops any animation and takes the value at once.
    void setValue(double value);
    // Travels from the current value to `target` along `animation`, after `delaySeconds`.
    void animateTo(double target, const Animation& animation, double delaySeconds = 0);
    // Runs from `from` to `to` along `animation` again and again, until stopped or set.
    void repeat(double from, double to, const Animation& animation);
    // Jumps to the end of the animation under way.
    void finish();

    int duration() const override;

Q_SIGNALS:
    void valueChanged(double value);

protected:
    void updateCurrentTime(int currentTime) override;

private:
    void assign(double value);

    double m_value;
    double m_from;
    double m_target;
    double m_delayMs = 0;
    Animation m_animation = Animation::linear(0);
};
