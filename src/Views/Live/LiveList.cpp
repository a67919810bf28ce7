/*
 * Turns a snapshot and the apps already quit into ordered rows, and gives the pills and the
 * services toggle their texts. Everything here is a pure function of its arguments. rows() and
 * serviceRows() gather pointers to the readings and share sortedRows(), which relies on order()
 * being a strict ordering. Both order() and rest() work on processor figures rounded to whole
 * numbers, while the activity and busy thresholds test the raw ones.
 */
#include "Views/Live/LiveList.h"

#include "System/LocalizedOrder.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace LiveList {

namespace {

using KeySet = std::unordered_set<ProcessKey, ProcessKey::Hash>;

KeySet keysOf(const std::vector<AppUsage>& apps)
{
    KeySet keys;
    for (const AppUsage& app : apps)
        keys.insert(app.identity());
    return keys;
}

int64_t rounded(double cpu)
{
    return int64_t(std::round(cpu));
}

// Integer division drops the remainder: 10,000,000 and 19,999,999 bytes both give 1, so small
// memory changes inside a bucket don't reorder rows.
uint64_t bucket(uint64_t memory)
{
    return memory / 10'000'000;
}

// Equal values give false in both directions, as the sort's comparison requires; `<=` or `>=` here
// would break it.
template <typename T>
bool directed(T a, T b, bool ascending)
{
    return ascending ? a < b : a > b;
}

// The rows sorted stably by `sort`. The sort moves pointers: an app's reading is a big value, copied
// once into its place.
struct Entry {
    // Borrowed from the caller's vector, which must stay unchanged until sortedRows() has copied
    // the reading.
    const AppUsage* app;
    bool closed;
};

std::vector<Row> sortedRows(std::vector<Entry>& entries, Sort sort)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [sort](const Entry& a, const Entry& b) { return order(*a.app, *b.app, sort); });
    std::vector<Row> rows;
    rows.reserve(entries.size());
    for (const Entry& entry : entries)
        rows.push_back({*entry.app, entry.closed});
    return rows;
}

} // namespace

// The processor test uses the raw figure: 0.6 rounds to 1 in the sort but isn't active here.
bool isActive(const AppUsage& app)
{
    return app.cpu >= 1 || app.memory > 99'999'999;
}

std::vector<Row> rows(const std::vector<AppUsage>& apps, const std::vector<AppUsage>& closed, Sort sort)
{
    const KeySet closedKeys = keysOf(closed);
    std::vector<Entry> entries;
    entries.reserve(apps.size() + closed.size());
    for (const AppUsage& app : apps) {
        // An app that was quit may still be in the snapshot. Skipping its identity here leaves
        // only the copy from `closed`, so it is never listed twice.
        if (closedKeys.contains(app.identity()) || app.kind != AppUsage::Kind::app)
            continue;
        if (!app.isMenuBarApp || isActive(app))
            entries.push_back({&app, false});
    }
    // Closed apps skip the kind and activity tests. Being added last, they follow the live apps
    // they tie with, because the sort is stable.
    for (const AppUsage& app : closed)
        entries.push_back({&app, true});
    return sortedRows(entries, sort);
}

std::vector<AppUsage> services(const std::vector<AppUsage>& apps, const std::vector<AppUsage>& closed)
{
    const KeySet closedKeys = keysOf(closed);
    std::vector<AppUsage> result;
    for (const AppUsage& app : apps)
        if (app.kind != AppUsage::Kind::app && isActive(app) && !closedKeys.contains(app.identity()))
            result.push_back(app);
    return result;
}

std::vector<Row> serviceRows(const std::vector<AppUsage>& services, Sort sort)
{
    std::vector<Entry> entries;
    entries.reserve(services.size());
    for (const AppUsage& app : services)
        entries.push_back({&app, false});
    return sortedRows(entries, sort);
}

bool order(const AppUsage& a, const AppUsage& b, Sort sort)
{
    const int64_t ca = rounded(a.cpu);
    const int64_t cb = rounded(b.cpu);
    const uint64_t ma = bucket(a.memory);
    const uint64_t mb = bucket(b.memory);
    switch (sort.key) {
    case SortKey::name:
        if (sort.ascending)
            return localizedLess(a.name, b.name);
        // The arguments are swapped rather than the result negated: negation would put equal names
        // before each other and break the strict ordering.
        return localizedLess(b.name, a.name);
    case SortKey::cpu:
        if (ca != cb)
            return directed(ca, cb, sort.ascending);
        if (ma != mb)
            return directed(ma, mb, sort.ascending);
        return localizedLess(a.name, b.name);
    case SortKey::memory:
        if (ma != mb)
            return directed(ma, mb, sort.ascending);
        if (ca != cb)
            return directed(ca, cb, sort.ascending);
        return localizedLess(a.name, b.name);
    }
    return false;
}

Rest rest(const SystemSnapshot& snapshot, const std::vector<AppUsage>& entries)
{
    // Each figure is rounded before it is subtracted, so whole figures add up. A total of 40.4
    // with entries of 10.5 and 5.5 gives 40 - 11 - 6 = 23, not the 24 that rounding at the end
    // would give.
    int64_t cpu = rounded(snapshot.cpu);
    uint64_t memory = 0;
    for (const AppUsage& app : entries) {
        cpu -= rounded(app.cpu);
        memory += app.memory;
    }
    // Rounding alone can push the processor below zero: three entries of 0.5 count as 3 against a
    // total of 1.5, counted as 2. Memory is unsigned, so it is compared first; a plain subtraction
    // would wrap to a huge value.
    return {double(std::max<int64_t>(cpu, 0)), memory > snapshot.memoryUsed ? 0 : snapshot.memoryUsed - memory};
}

bool isPrimary(const SystemSnapshot& snapshot, const AppUsage& app)
{
    // The emptiness test must come first, as front() on an empty list is undefined.
    return !snapshot.suggestions.empty() && snapshot.suggestions.front().identity() == app.identity();
}

Sort choose(Sort current, SortKey key)
{
    if (key == current.key)
        return {key, !current.ascending};
    // The comparison is the starting direction: true (ascending) for the name, false (largest
    // first) for the figures.
    return {key, key == SortKey::name};
}

QString pillTitle(SortKey key, Sort current)
{
    switch (key) {
    case SortKey::name:
        // While another key is selected the title is "A-Z", the order a click would start with.
        return current.key == SortKey::name && !current.ascending ? QStringLiteral("Z-A") : QStringLiteral("A-Z");
    case SortKey::cpu:
        return QStringLiteral("Processeur");
    case SortKey::memory:
        return QStringLiteral("Mémoire");
    }
    return {};
}

std::optional<QString> pillArrow(SortKey key, Sort current)
{
    // The name pill has no arrow because its title already tells the direction.
    if (key == SortKey::name || key != current.key)
        return std::nullopt;
    return current.ascending ? QStringLiteral("arrow.up") : QStringLiteral("arrow.down");
}

QString pillHelp(SortKey key, bool selected)
{
    if (selected)
        return QStringLiteral("Cliquez à nouveau pour inverser l'ordre");
    switch (key) {
    case SortKey::name:
        return QStringLiteral("Trier par nom");
    case SortKey::cpu:
        return QStringLiteral("Trier par processeur");
    case SortKey::memory:
        return QStringLiteral("Trier par mémoire");
    }
    return {};
}

QString pillAccessibility(SortKey key, Sort current)
{
    const bool selected = key == current.key;
    switch (key) {
    case SortKey::name:
        return selected && !current.ascending ? QStringLiteral("Nom, de Z à A") : QStringLiteral("Nom, de A à Z");
    case SortKey::cpu:
        if (!selected)
            return QStringLiteral("Processeur");
        return current.ascending ? QStringLiteral("Processeur, du plus faible au plus élevé")
                                 : QStringLiteral("Processeur, du plus élevé au plus faible");
    case SortKey::memory:
        if (!selected)
            return QStringLiteral("Mémoire");
        return current.ascending ? QStringLiteral("Mémoire, de la plus faible à la plus élevée")
                                 : QStringLiteral("Mémoire, de la plus élevée à la plus faible");
    }
    return {};
}

int busyCount(const std::vector<AppUsage>& services)
{
    // Tests the raw figure, so 14.6 isn't counted although it rounds to 15.
    return int(std::count_if(services.begin(), services.end(), [](const AppUsage& app) { return app.cpu >= 15; }));
}

QString toggleText(bool showServices, int count)
{
    if (showServices)
        return QStringLiteral("Masquer les services du système");
    return QStringLiteral("Afficher les services du système · ") + QString::number(count);
}

QString toggleHelp(bool showServices)
{
    return showServices ? QStringLiteral("Masquer les services du système et les tâches de fond")
                        : QStringLiteral("Afficher aussi les services du système et les tâches de fond");
}

QString busyText(int busy)
{
    return busy == 1 ? QStringLiteral("1 très actif") : QString::number(busy) + QStringLiteral(" très actifs");
}

} // namespace LiveList
