/*
 * Works out a pill's side padding; an explicit zero counts as given.
 */
#include "Design/PillButtonStyle.h"

qreal PillButtonStyle::padding() const
{
    if (horizontalPadding)
        return *horizontalPadding;
    return kind == Kind::text ? 12.0 : 0.4 * height;
}
