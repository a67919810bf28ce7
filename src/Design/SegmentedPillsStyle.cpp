/*
 * Works out a pill row's measures from its kind; a horizontal padding that was given wins, even
 * zero.
 */
#include "Design/SegmentedPillsStyle.h"

qreal SegmentedPillsStyle::padding() const
{
    if (horizontalPadding)
        return *horizontalPadding;
    if (kind == Kind::filter)
        return 18;
    return fullWidth ? 6 : 16;
}

qreal SegmentedPillsStyle::inset() const
{
    return kind == Kind::filter ? 5 : 4;
}

qreal SegmentedPillsStyle::spacing() const
{
    return kind == Kind::filter ? 0 : 4;
}
