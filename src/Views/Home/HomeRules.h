#pragma once

#include "Core/Tone.h"
#include "System/SystemSnapshot.h"

#include <QColor>
#include <QDateTime>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

// The rules of the home page on plain values: what the stage, the meters, the cards and the relief
// button show for a snapshot.
namespace HomeRules {

// A place on the orb stage, in its 680 x 222 space: the icon's top-left corner, side and tilt, and
// the top-left corner of its chip.
struct Spot {
    QPointF icon;
    double size = 0;
    double rotation = 0;
    QPointF chip;
};
[[nodiscard]] const std::vector<Spot>& spots();

// The suggestions the stage shows: all when fewer than four, else the first three.
[[nodiscard]] std::vector<AppUsage> placed(const std::vector<AppUsage>& suggestions);
// The stage shows the heaviest apps only while loaded with suggestions; else two reassuring chips.
[[nodiscard]] bool showsApps(const SystemSnapshot& snapshot);
[[nodiscard]] QString chipText(const AppUsage& app);
[[nodiscard]] QString freeableText(uint64_t bytes);
[[nodiscard]] QString stateChipText(MachineState state);

// An app is told by its processor share when busy and under 1 GiB, by its memory otherwise.
[[nodiscard]] bool describedByProcessor(const AppUsage& app);

// The meters: the big figure, and the detail line's text and colour.
[[nodiscard]] QString shortValue(const Meter& meter);
[[nodiscard]] QString detailText(const Meter& meter);
[[nodiscard]] QColor detailInk(const Meter& meter);
[[nodiscard]] QString meterSymbol(Meter::Kind kind);
// A status line coloured by its tone.
[[nodiscard]] QColor toneInk(Tone tone);

// A suggestion card: its figure with the unit word, and its button.
struct Amount {
    QString figure;
    QString unit;
    bool operator==(const Amount&) const = default;
};
[[nodiscard]] Amount amount(const AppUsage& app);
enum class CardAction { solutionsPrimary, solutions, quit };
[[nodiscard]] CardAction cardAction(const AppUsage& app, bool primary);

// A page is wide from exactly 720 pt of width on: its suggestions stand side by side.
[[nodiscard]] bool isWide(double pageWidth);
// The orb stage's frame on a page: 680 x 222 under the scale min(width / 680, 1).
[[nodiscard]] QSizeF stageSize(double pageWidth);

enum class CardLayout { allClear, tiles, rows };
[[nodiscard]] CardLayout cardLayout(size_t suggestions, bool wide);
// At most three cards.
[[nodiscard]] size_t cardCount(size_t suggestions);

// The relief button's label, or none when it is not shown.
[[nodiscard]] std::optional<QString> reliefLabel(MachineState state, uint64_t freeable, bool sessionRunning);

// "En direct · mesuré il y a …" from the snapshot's date to `now`.
[[nodiscard]] QString measuredText(const QDateTime& date, const QDateTime& now);

} // namespace HomeRules
