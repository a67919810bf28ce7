#pragma once

#include "Design/Animation.h"

#include <QStringList>

#include <functional>

// The interface's shared motion: the one switch that turns entrance animations, page transitions,
// the orb's sweep and selection moves off (presentation mode, and tests that check the state right
// after a call), the named animations of the app, and the desktop's Reduce Motion preference.
class Motion {
public:
    Motion() = delete;

    // False when launched with "--snapshot" without "--motion". Fixed at the first read unless a
    // test sets it.
    [[nodiscard]] static bool isEnabled();
    // The rule itself, on a list of launch arguments (whole arguments only).
    [[nodiscard]] static bool isEnabled(const QStringList& arguments);
    static void setEnabled(bool enabled);

    [[nodiscard]] static const Animation& page();      // spring 0.42 s, damping 0.88
    [[nodiscard]] static const Animation& selection(); // spring 0.36 s, damping 0.82
    [[nodiscard]] static const Animation& ring();      // timing curve (0.22, 1) (0.36, 1), 1.1 s
    [[nodiscard]] static const Animation& appear();    // ease-out 0.42 s
    [[nodiscard]] static const Animation& popIn();     // spring 0.32 s, damping 0.8
    [[nodiscard]] static const Animation& listChange(); // ease-out 0.3 s: cards arrive, leave, move
    [[nodiscard]] static const Animation& quickChange(); // ease-out 0.25 s: a toggle, a chip's figure

    // The settings page: the protected apps' chips arrive, leave and move on an ease-out of 0.2 s;
    // the leaving tab fades out on an ease-out of 0.12 s while the arriving one rises 10 pt on
    // selection().
    static constexpr double chipChangeSeconds = 0.2;
    static constexpr double tabLeaveSeconds = 0.12;
    static constexpr double tabRise = 10;
    [[nodiscard]] static const Animation& chipChange();
    [[nodiscard]] static const Animation& tabLeave();

    // Wait before a section numbered `order` starts its entrance: 0.05 s, then 0.055 s more per
    // order, no longer than order 8's.
    [[nodiscard]] static double appearDelay(int order);

    // The desktop's Reduce Motion preference as the installed source reports it; off without one.
    [[nodiscard]] static bool reduceMotion();
    static void setReduceMotionSource(std::function<bool()> source);
};
