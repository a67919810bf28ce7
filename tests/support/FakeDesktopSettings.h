/*
 * Holds two display preferences: the motion one signals its changes, the double-click one is a
 * plain field that changes silently.
 */
#pragma once

#include "Platform/DesktopSettings.h"

// Display preferences the test sets by hand.
class FakeDesktopSettings final : public DesktopSettings {
public:
    bool reduceMotion() const override { return m_reduceMotion; }
    std::optional<QString> titleBarDoubleClickAction() const override { return doubleClickAction; }

    void setReduceMotion(bool reduceMotion)
    {
        // Setting the value already held emits nothing.
        if (reduceMotion == m_reduceMotion)
            return;
        m_reduceMotion = reduceMotion;
        Q_EMIT reduceMotionChanged(reduceMotion);
    }

    std::optional<QString> doubleClickAction;

private:
    bool m_reduceMotion = false;
};
