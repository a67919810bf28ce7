#pragma once

class QAbstractScrollArea;

// The vertical bar of a list inside a rounded box, drawn as a thin indicator: a capsule thumb with no
// track and no arrow buttons, kept clear of the box's corners. The platform's own bar is a square
// strip with arrows that would run over the rounded corners.
namespace ScrollIndicator {

inline constexpr int width = 9;      // the bar, the thumb's gap to the box's side included
inline constexpr int thumbWidth = 6;

// `inset`: how far the thumb's travel stays from the box's top and bottom.
void apply(QAbstractScrollArea* area, int inset);

} // namespace ScrollIndicator
