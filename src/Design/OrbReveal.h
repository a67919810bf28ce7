#pragma once

#include <QObject>

class AnimatedValue;

// How an orb first shows: its ring sweeps from nothing to its value (Motion::ring, after 0.12 s) the
// first time it is shown; complete at once under Reduce Motion, complete from the start with motion
// off. Once per orb: later changes are the host's.
class OrbReveal final : public QObject {
    Q_OBJECT

public:
    static constexpr double delay = 0.12;

    explicit OrbReveal(QObject* parent = nullptr);

    [[nodiscard]] double value() const;
    // The host was shown: starts the sweep unless it has run or runs.
    void shown();

Q_SIGNALS:
    void changed(double reveal);

private:
    AnimatedValue* m_value;
};
