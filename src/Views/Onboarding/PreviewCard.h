#pragma once

#include "System/SystemSnapshot.h"

#include <QSizeF>
#include <QString>

#include <optional>

class QPainter;

// A miniature of the app's main window showing the machine's live state: its memory ring, a headline
// and one line, the state chip and a picture of the relief button. Painted, so it can be tilted.
class PreviewCard {
public:
    static constexpr double width = 400;

    [[nodiscard]] static double memoryFraction(const std::optional<SystemSnapshot>& snapshot);
    [[nodiscard]] static QString memoryLabel(const std::optional<SystemSnapshot>& snapshot);
    [[nodiscard]] static QString headline(const std::optional<SystemSnapshot>& snapshot);
    [[nodiscard]] static QString detail(const std::optional<SystemSnapshot>& snapshot);

    // Everything the card shows of a snapshot: two snapshots with the same key paint the same card.
    [[nodiscard]] static QString stateKey(const std::optional<SystemSnapshot>& snapshot);

    [[nodiscard]] static QSizeF size();
    // The card with its top leading corner at the painter's origin.
    static void paint(QPainter& painter, const std::optional<SystemSnapshot>& snapshot);
};
