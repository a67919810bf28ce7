#pragma once

#include <QString>

#include <cstdint>

// French texts for figures: decimal comma, thousands grouped by a narrow no-break space, and a figure
// joined to its unit by a no-break space.
namespace Format {

inline const QString nbsp = QStringLiteral("\u00A0");

[[nodiscard]] QString percent(double value);
[[nodiscard]] QString memory(uint64_t bytes);
[[nodiscard]] QString disk(int64_t bytes);
[[nodiscard]] QString duration(double seconds);
// Whole minutes of battery autonomy: "45 min", "1 h", "2 h 05" (no-break spaces), negatives alike.
[[nodiscard]] QString minutes(int minutes);
[[nodiscard]] QString ago(double seconds);

// Exposed for the few screens that show a bare decimal figure.
[[nodiscard]] QString decimal(double value, int digits);

} // namespace Format
