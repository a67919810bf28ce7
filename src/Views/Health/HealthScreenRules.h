#pragma once

#include "Stores/HealthCheck.h"
#include "Design/StyledText.h"
#include "Core/Tone.h"

#include <QColor>
#include <QDateTime>
#include <QPointF>
#include <QString>

#include <optional>
#include <vector>

// The pure rules of the health screen and the home card: texts, order, columns and looks, from the
// store's checks. No widget here, so each rule is tested by a table.
namespace HealthScreenRules {

inline constexpr double staleAfter = 1800;
inline constexpr int twoColumnsFrom = 720;

// How a status looks on a card.
struct StatusLook {
    QColor circle;
    QColor symbol;
    QString chipText;
    Tone tone;
};

// Where a chip of the hero's stage sits, and its tilt in degrees.
struct Spot {
    QPointF point;
    qreal rotation;
};

[[nodiscard]] bool needsRefresh(const std::optional<QDateTime>& lastCheck, const QDateTime& now);
[[nodiscard]] QString pillText(const std::optional<QDateTime>& lastCheck, const QDateTime& now);

// The checks the ring counts: ok, warn and important.
[[nodiscard]] std::vector<HealthCheck> evaluated(const std::vector<HealthCheck>& checks);
[[nodiscard]] int okCount(const std::vector<HealthCheck>& checks);
// Most severe first; equal statuses keep the store's order.
[[nodiscard]] std::vector<HealthCheck> gridOrder(const std::vector<HealthCheck>& checks);
// The four most severe of the evaluated checks.
[[nodiscard]] std::vector<HealthCheck> chips(const std::vector<HealthCheck>& checks);
[[nodiscard]] const std::vector<Spot>& spots();

[[nodiscard]] StyledText title(const std::vector<HealthCheck>& checks, const std::vector<HealthCheck>& attention);
[[nodiscard]] QString titleText(const std::vector<HealthCheck>& checks, const std::vector<HealthCheck>& attention);
[[nodiscard]] QString subtitle(const std::vector<HealthCheck>& checks, const std::vector<HealthCheck>& attention);

// The checks of each column, in grid order, by the estimated height of the cards.
[[nodiscard]] std::vector<std::vector<HealthCheck>> columns(const std::vector<HealthCheck>& checks, int count);
[[nodiscard]] double estimatedHeight(const HealthCheck& check, int columns);

[[nodiscard]] QString symbol(HealthCheck::Kind kind);
[[nodiscard]] StatusLook look(HealthCheck::Status status);
[[nodiscard]] QString actionLabel(HealthCheck::Action action);
// The button's kind: primary for what needs attention.
[[nodiscard]] bool primaryButton(HealthCheck::Status status);

// The home card's first line, from the checks that need attention.
[[nodiscard]] QString summary(const std::vector<HealthCheck>& attention);

} // namespace HealthScreenRules
