#pragma once

#include "System/AppUsage.h"

#include <QString>

#include <optional>

// The rules of a live row, on plain values: its badge, its note, its two figures and the one action
// its state allows. What the relief stores know of the row (a throttle, a pause, a tab reading, a quit
// under way) comes in as `Facts`, read by the page from those stores.
namespace AppRowModel {

// Why the app throttler slowed the app.
enum class SlowedBy { slowdown, videoCall, heat };

struct Facts {
    bool closed = false;  // quit from the page: a greyed row
    bool primary = false; // the snapshot's first suggestion
    bool quitting = false;
    bool pausable = false;                 // a background task the pauser can stop
    std::optional<QString> pauseEnd;       // paused: the end of the pause as "HH:mm"
    std::optional<SlowedBy> throttle;      // slowed by the throttler
    std::optional<QString> tabNote;        // the browser's tab count, when freshly read
};

enum class Badge { none, throttle, unused };

enum class Action {
    closedChip,    // "Fermée"
    pause,         // "Mettre en pause"
    resume,        // "Reprendre"
    systemChip,    // "Système"
    restore,       // "Rétablir"
    protectedChip, // "Protégée"
    solutions,     // "Solutions"
    quit,          // "Quitter", or "Fermeture…" while quitting
    none,
};

// A figure of a row: its text, unit word, bar fill and warm flag.
struct Figure {
    QString value;
    QString unit;
    double fraction = 0;
    bool high = false;
    bool operator==(const Figure&) const = default;
};

[[nodiscard]] Badge badge(const AppUsage& app, const Facts& facts);
// The badge's help text and the name it is read out by; empty for none.
[[nodiscard]] QString badgeHelp(const AppUsage& app, Badge badge);
[[nodiscard]] QString badgeLabel(const AppUsage& app, Badge badge);
[[nodiscard]] QString note(const AppUsage& app, const Facts& facts);
[[nodiscard]] Action action(const AppUsage& app, const Facts& facts);

// The processor share (40 % fills the bar, warm from 15 %) and the memory (2.5 GiB fills it, warm from
// 1.5 GiB); a closed row shows "—" and an empty bar but keeps its warm flag.
[[nodiscard]] Figure processor(double cpu, bool closed);
[[nodiscard]] Figure memory(uint64_t bytes, bool closed);

// The button's or chip's text, and its tooltip (empty when none).
[[nodiscard]] QString actionText(Action action, bool quitting);
[[nodiscard]] QString actionHelp(Action action, const QString& name);
// The 4 s toast when the pauser refuses a pause.
inline constexpr double pauseRefusedSeconds = 4;
[[nodiscard]] QString pauseRefusedText();
// The end of a pause asked from a row: an hour from `now`.
inline constexpr double pauseSeconds = 3600;

// The row's tooltip: empty on a closed row.
[[nodiscard]] QString rowHelp(const AppUsage& app, bool closed);

} // namespace AppRowModel
