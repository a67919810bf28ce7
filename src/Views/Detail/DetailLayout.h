#pragma once

#include <QtGlobal>

#include <algorithm>

// The width a solutions screen is given, read afresh at every layout pass. Below 700 pt the screen
// is narrow (one option per row, stacked curve and figures); below 680 pt the stage shrinks with it.
struct DetailLayout {
    static constexpr qreal stageWidth = 680;
    static constexpr qreal wideFrom = 700;

    qreal width = 0;

    [[nodiscard]] bool wide() const { return width >= wideFrom; }
    [[nodiscard]] qreal stageScale() const { return std::min<qreal>(1, std::max<qreal>(width, 0) / stageWidth); }

    bool operator==(const DetailLayout&) const = default;
};
