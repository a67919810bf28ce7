#pragma once

#include <QColor>
#include <QString>

#include <optional>

// What differs between the screens' back pills: the arrow, its slot, the ink and the tooltip. A
// screen's look is another instance, not a subclass; callers give every field.
struct BackPillStyle {
    QString symbol;
    qreal symbolSize;
    int symbolWeight;           // a QFont::Weight
    std::optional<qreal> slot;  // the width the symbol is centred in; absent: the symbol's own box
    std::optional<QColor> ink;  // absent: the ink of the page around the pill
    QString toolTip;            // "%1" stands for the label; empty: none
};
