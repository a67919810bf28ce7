/*
 * Turns a page direction and the motion settings into a plain value saying how the incoming page
 * enters.
 */
#include "Design/PageTransition.h"

#include "Design/Motion.h"

namespace {

// Positive x starts the page right of its place, positive y below it.
QPointF slideOffset(PageDirection direction)
{
    switch (direction) {
    case PageDirection::forward:
        return {36, 0};
    case PageDirection::back:
        return {-36, 0};
    case PageDirection::lateral:
        return {0, 12};
    }
    return {};
}

} // namespace

PageTransition PageTransition::of(PageDirection direction, bool reduceMotion)
{
    return of(direction, reduceMotion, Motion::isEnabled());
}

PageTransition PageTransition::of(PageDirection direction, bool reduceMotion, bool motionEnabled)
{
    // Tested first: with motion off, Reduce Motion makes no difference.
    if (!motionEnabled)
        return {Kind::identity, {}};
    if (reduceMotion)
        return {Kind::fade, {}};
    return {Kind::slide, slideOffset(direction)};
}
