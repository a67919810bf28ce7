#pragma once

#include "Design/Animation.h"

#include <QObject>

#include <vector>

class QSequentialAnimationGroup;

// One animated number that wakes only when it has moved far enough to show. An indicator that
// travels a little at every sample (the load ring, the sampling pulse) would otherwise wake the
// program at the display's pace to repaint nothing new. Between steps it rests on a chain of Qt pause
// animations, which Qt times with a single timer instead of ticking, and each step announces the
// value of the animation's present time, so a late or skipped wake-up never lags behind.
class SteppedValue final : public QObject {
    Q_OBJECT

public:
    explicit SteppedValue(double value = 0, QObject* parent = nullptr);
    ~SteppedValue() override;

    [[nodiscard]] double value() const { return m_value; }
    [[nodiscard]] double target() const { return m_target; }
    [[nodiscard]] bool isAnimating() const;

    // Stops any travel and takes the value at once.
    void setValue(double value);
    // Travels from the current value to `target` along `animation`, announcing a value once it
    // differs by at least `step` from the last one announced, and the target at the end.
    void animateTo(double target, const Animation& animation, double step);
    // The times, in milliseconds from the start, at which such a travel announces a value.
    [[nodiscard]] static std::vector<int> stepTimes(double from, double to, const Animation& animation, double step);

Q_SIGNALS:
    void valueChanged(double value);

private:
    void halt();
    void reached();
    void assign(double value);

    QSequentialAnimationGroup* m_steps;
    Animation m_animation = Animation::linear(0);
    double m_value;
    double m_from;
    double m_target;
    bool m_quiet = false; // while the chain is built, emptied or destroyed
};
