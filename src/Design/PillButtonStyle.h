#pragma once

#include <optional>

#include <QtGlobal>

// The capsule look of the app's buttons. A variant is another instance, not a subclass; callers give
// every field.
struct PillButtonStyle {
    enum class Kind { primary, secondary, muted, glass, onAccent, text };

    Kind kind;
    qreal height;
    qreal fontSize;
    bool fullWidth;
    std::optional<qreal> horizontalPadding; // absent: the kind's own

    // The padding on each side: the one given, else 12 pt for text pills and 0.4 x height for the others.
    [[nodiscard]] qreal padding() const;

    bool operator==(const PillButtonStyle&) const = default;
};
