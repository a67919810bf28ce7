#pragma once

#include "Stores/LiveListSettings.h"
#include "System/SystemSnapshot.h"

#include <QString>

#include <optional>
#include <vector>

// What the live page lists, in which order, and what the rest row reports: the rules of the apps
// list, apart from its widgets so that they are checked on plain values.
namespace LiveList {

using SortKey = LiveListSettings::SortKey;

struct Sort {
    SortKey key = SortKey::name;
    bool ascending = true;
    bool operator==(const Sort&) const = default;
};

struct Row {
    AppUsage app;
    bool closed = false;
};

// What the listed rows leave of the snapshot's totals; never below 0.
struct Rest {
    double cpu = 0;
    uint64_t memory = 0;
    bool operator==(const Rest&) const = default;
};

// At least 1 % of processor or more than 99,999,999 bytes.
[[nodiscard]] bool isActive(const AppUsage& app);

// The apps list: the snapshot's apps (a menu-bar app only when active) not quit from the page, then
// the closed apps in the order they were quit, all sorted stably by `sort`.
[[nodiscard]] std::vector<Row> rows(const std::vector<AppUsage>& apps, const std::vector<AppUsage>& closed,
                                    Sort sort);
// The active background tasks and system items, in the snapshot's order.
[[nodiscard]] std::vector<AppUsage> services(const std::vector<AppUsage>& apps, const std::vector<AppUsage>& closed);
[[nodiscard]] std::vector<Row> serviceRows(const std::vector<AppUsage>& services, Sort sort);

// True when `a` goes before `b`: by rounded processor, 10,000,000-byte memory buckets or name, by key;
// figures that tie fall back to the names A to Z whatever the direction.
[[nodiscard]] bool order(const AppUsage& a, const AppUsage& b, Sort sort);

// The snapshot's rounded processor and memory in use, less those of `entries`.
[[nodiscard]] Rest rest(const SystemSnapshot& snapshot, const std::vector<AppUsage>& entries);

// The row of the snapshot's first suggestion.
[[nodiscard]] bool isPrimary(const SystemSnapshot& snapshot, const AppUsage& app);

// After a click on the pill of `key`: the same key flips the direction; another key starts A to Z for
// the name and largest first for the figures.
[[nodiscard]] Sort choose(Sort current, SortKey key);

// The sort pills.
[[nodiscard]] QString pillTitle(SortKey key, Sort current);
// "arrow.up" or "arrow.down" after the selected processor or memory pill; none otherwise.
[[nodiscard]] std::optional<QString> pillArrow(SortKey key, Sort current);
[[nodiscard]] QString pillHelp(SortKey key, bool selected);
[[nodiscard]] QString pillAccessibility(SortKey key, Sort current);

// The services toggle.
[[nodiscard]] int busyCount(const std::vector<AppUsage>& services);
[[nodiscard]] QString toggleText(bool showServices, int count);
[[nodiscard]] QString toggleHelp(bool showServices);
[[nodiscard]] QString busyText(int busy);

} // namespace LiveList
