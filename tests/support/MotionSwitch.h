#pragma once

#include "Design/Motion.h"
#include "FakeDesktopSettings.h"

// Sets the motion switch and the desktop's Reduce Motion for one test, and puts them back after.
class MotionSwitch {
public:
    explicit MotionSwitch(bool enabled, bool reduceMotion = false)
        : m_previous(Motion::isEnabled())
    {
        Motion::setEnabled(enabled);
        desktop.setReduceMotion(reduceMotion);
        Motion::setReduceMotionSource([this] { return desktop.reduceMotion(); });
    }
    ~MotionSwitch()
    {
        Motion::setReduceMotionSource({});
        Motion::setEnabled(m_previous);
    }
    MotionSwitch(const MotionSwitch&) = delete;
    MotionSwitch& operator=(const MotionSwitch&) = delete;

    FakeDesktopSettings desktop;

private:
    bool m_previous;
};
