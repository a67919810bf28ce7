#pragma once

#include <QAbstractAnimation>
#include <QCoreApplication>

#include <algorithm>

// Drives every Qt animation of a test by hand (AnimatedValue, QVariantAnimation, the loaders, the
// page transitions): while a driver lives, animation time moves only when the test advances it, so
// a test replays the same timeline on every run, however loaded the machine. Make it before the
// widgets it drives, so it outlives them.
class AnimationDriver final : public QAnimationDriver {
public:
    AnimationDriver()
    {
        install();
        // Qt reads the wall clock whenever it (re)starts its animation timer; an animation that never
        // ends keeps that timer, and this driver, running for as long as the driver lives.
        m_keeper.start();
        startPending();
        // Whatever time passed before this point is spent now, before the test starts anything.
        if (isRunning())
            advanceAnimation();
    }
    ~AnimationDriver() override
    {
        m_keeper.stop();
        uninstall();
    }
    AnimationDriver(const AnimationDriver&) = delete;
    AnimationDriver& operator=(const AnimationDriver&) = delete;

    using QAnimationDriver::advance;

    // Moves every running animation `ms` forward in one step, those started since the last step
    // included.
    void advance(int ms)
    {
        startPending();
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

    // Animation time since the driver started: Qt adds it to the moment it started it at.
    qint64 elapsed() const override { return m_elapsed; }

protected:
    void start() override
    {
        m_elapsed = 0;
        QAnimationDriver::start();
    }

private:
    class Keeper final : public QAbstractAnimation {
    public:
        int duration() const override { return -1; }

    protected:
        void updateCurrentTime(int) override {}
    };

    // Qt starts new animations, and its own timers, from queued calls: deliver them.
    static void startPending()
    {
        for (int round = 0; round < 3; ++round)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }

    qint64 m_elapsed = 0;
    Keeper m_keeper;
};
