#pragma once

#include <QAbstractAnimation>
#include <QCoreApplication>

#include <algorithm>

// Drives every Qt animation of a test by hand (AnimatedValue, QVariantAnimation, the loaders, the
// page transitions): while a driver lives, animation time moves only when the test advances it, so
// a test replays the same timeline on every run, however loaded the machine.
class AnimationDriver final : public QAnimationDriver {
public:
    AnimationDriver() { install(); }
    ~AnimationDriver() override { uninstall(); }
    AnimationDriver(const AnimationDriver&) = delete;
    AnimationDriver& operator=(const AnimationDriver&) = delete;

    using QAnimationDriver::advance;

    // Moves every running animation `ms` forward in one step, those started since the last step
    // included.
    void advance(int ms)
    {
        startPending();
        if (!isRunning())
            return; // nothing runs: there is no time to move
        m_elapsed += ms;
        advanceAnimation();
        startPending(); // what the step finished or started settles before the test looks
    }

    // Moves `ms` forward in frames of `frameMs`, as a screen refreshing at that pace would.
    void run(int ms, int frameMs = 16)
    {
        for (int left = ms; left > 0; left -= frameMs)
            advance(std::min(left, frameMs));
    }

    // Animation time since the driver last started: Qt adds it to the moment it started it at.
    qint64 elapsed() const override { return m_elapsed; }

protected:
    void start() override
    {
        m_elapsed = 0;
        QAnimationDriver::start();
    }

private:
    // Qt starts new animations, and its own timers, from queued calls: deliver them.
    static void startPending()
    {
        for (int round = 0; round < 3; ++round)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }

    qint64 m_elapsed = 0;
};
