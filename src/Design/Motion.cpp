/*
 * Holds the process-wide motion state and the named animations. The switch and the Reduce Motion
 * source are separate: neither accessor consults the other, so a caller that cares about both must
 * ask both.
 */
#include "Design/Motion.h"

#include <QCoreApplication>

#include <algorithm>
#include <optional>

namespace {

std::optional<bool>& enabledFlag()
{
    static std::optional<bool> flag;
    return flag;
}

std::function<bool()>& reduceMotionSource()
{
    static std::function<bool()> source;
    return source;
}

} // namespace

bool Motion::isEnabled()
{
    std::optional<bool>& flag = enabledFlag();
    // The application object must exist by now: without it the argument list is empty and true
    // would be stored. A value set earlier skips this reading altogether.
    if (!flag)
        flag = isEnabled(QCoreApplication::arguments());
    return *flag;
}

bool Motion::isEnabled(const QStringList& arguments)
{
    // "--snapshot" alone gives false; with "--motion" beside it, or with neither, the result is
    // true.
    return !arguments.contains(QStringLiteral("--snapshot")) || arguments.contains(QStringLiteral("--motion"));
}

void Motion::setEnabled(bool enabled)
{
    enabledFlag() = enabled;
}

const Animation& Motion::page()
{
    // Built on the first call and kept, so the returned reference stays valid for callers.
    static const Animation animation = Animation::spring(0.42, 0.88);
    return animation;
}

const Animation& Motion::selection()
{
    static const Animation animation = Animation::spring(0.36, 0.82);
    return animation;
}

const Animation& Motion::ring()
{
    static const Animation animation = Animation::timingCurve({0.22, 1}, {0.36, 1}, 1.1);
    return animation;
}

const Animation& Motion::appear()
{
    static const Animation animation = Animation::easeOut(0.42);
    return animation;
}

const Animation& Motion::popIn()
{
    static const Animation animation = Animation::spring(0.32, 0.8);
    return animation;
}

const Animation& Motion::listChange()
{
    static const Animation animation = Animation::easeOut(0.3);
    return animation;
}

const Animation& Motion::quickChange()
{
    static const Animation animation = Animation::easeOut(0.25);
    return animation;
}

const Animation& Motion::chipChange()
{
    static const Animation animation = Animation::easeOut(chipChangeSeconds);
    return animation;
}

const Animation& Motion::tabLeave()
{
    static const Animation animation = Animation::easeOut(tabLeaveSeconds);
    return animation;
}

double Motion::appearDelay(int order)
{
    // Order 3 waits 0.215 s, 8 and above 0.49 s, and a negative order 0.05 s.
    return std::clamp(order, 0, 8) * 0.055 + 0.05;
}

bool Motion::reduceMotion()
{
    const std::function<bool()>& source = reduceMotionSource();
    // Asked anew on each call, so a changed preference shows at once; the first test keeps an
    // empty function from being called, which would throw.
    return source && source();
}

void Motion::setReduceMotionSource(std::function<bool()> source)
{
    reduceMotionSource() = std::move(source);
}
