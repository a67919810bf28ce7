#pragma once

#include "Core/PageDirection.h"

#include <QPointF>

// How the incoming page of a page change enters. The outgoing page always just fades out, quickly
// and in place.
struct PageTransition {
    enum class Kind { identity, fade, slide };

    static constexpr double removalSeconds = 0.1;

    Kind kind = Kind::identity;
    QPointF offset; // where a sliding page starts, relative to its place

    // Motion off: the pages are swapped; Reduce Motion: a fade; else a fade and a slide by direction.
    [[nodiscard]] static PageTransition of(PageDirection direction, bool reduceMotion);
    [[nodiscard]] static PageTransition of(PageDirection direction, bool reduceMotion, bool motionEnabled);

    bool operator==(const PageTransition&) const = default;
};
