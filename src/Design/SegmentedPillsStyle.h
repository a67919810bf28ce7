#pragma once

#include <optional>

#include <QtGlobal>

// The look of a row of pills of which one is chosen. A variant is another instance, not a subclass;
// callers give every field.
// - segments: pills of semibold text over a light capsule with a white rim, 4 pt around and between
//   them; the chosen one sits on the black pill, which follows a new choice along the selection spring.
// - filter: pills of regular text side by side in a white capsule, 5 pt around them; the chosen one
//   sits on an ink capsule, which follows a new choice with a quick ease-out.
struct SegmentedPillsStyle {
    enum class Kind { segments, filter };

    Kind kind;
    qreal height;   // each pill's
    qreal fontSize;
    bool fullWidth; // the pills share the width the row is given, instead of each being its text's width
    std::optional<qreal> horizontalPadding; // absent: the kind's own

    // The space on each side of a label: the one given, else 18 pt for a filter, 16 pt for segments
    // (6 pt at full width).
    [[nodiscard]] qreal padding() const;
    // Around the row of pills.
    [[nodiscard]] qreal inset() const;
    // Between two pills.
    [[nodiscard]] qreal spacing() const;

    bool operator==(const SegmentedPillsStyle&) const = default;
};
