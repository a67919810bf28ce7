#pragma once

#include "System/SystemMonitor.h"

#include <QString>

#include <utility>
#include <vector>

// The texts every solutions screen shares.
namespace DetailText {

// Minutes or hours below two days, then whole days: "3 jours".
[[nodiscard]] QString longDuration(double seconds);
// A title cut at its last space into the plain words and the accented last word, both trimmed of
// spaces and tabs; a single word is all accent.
[[nodiscard]] std::pair<QString, QString> titleParts(const QString& title);
// The time the newest `points` samples of `history` cover: "12 dernières secondes", "3 dernières
// minutes", or "dernières mesures" when that cannot be told.
[[nodiscard]] QString spanLabel(int points, const std::vector<SystemMonitor::HistoryPoint>& history);

} // namespace DetailText
