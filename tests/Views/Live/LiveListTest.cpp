/*
 * Checks the functions that decide which entries the live list shows, in what order, and what its
 * controls say. Apps from the snapshot and apps quit from the page are merged into rows and
 * sorted, services are filtered separately, and what the listed entries don't explain is left to a
 * rest figure. The functions work on plain values, so each test passes small hand-made entries and
 * compares the result. Their figures are set on or just beside the limits.
 */
#include "Views/Live/LiveList.h"

#include "LiveSamples.h"

#include <gtest/gtest.h>

using LiveList::Sort;
using LiveList::SortKey;
using LiveSamples::app;
using LiveSamples::service;

namespace {

// Closed rows get a star, so that one comparison checks names, order and closed state, even when a
// live and a closed row share a name.
QStringList names(const std::vector<LiveList::Row>& rows)
{
    QStringList out;
    for (const LiveList::Row& row : rows)
        out << row.app.name + (row.closed ? QStringLiteral("*") : QString());
    return out;
}

} // namespace

TEST(LiveList, RowsKeepAppsAndActiveMenuBarAppsOnly)
{
    // A menu bar app is listed when it uses at least 1 % of the processor or 100,000,000 bytes.
    // This one is under both limits and is dropped; the next two each meet exactly one of them.
    // Notes, an ordinary app, stays with almost no use at all.
    AppUsage idleMenu = app(3, QStringLiteral("Barre"), 0.5, 90'000'000);
    idleMenu.isMenuBarApp = true;
    AppUsage busyMenu = app(4, QStringLiteral("Météo"), 1, 10'000'000);
    busyMenu.isMenuBarApp = true;
    AppUsage bigMenu = app(5, QStringLiteral("Nuage"), 0, 100'000'000);
    bigMenu.isMenuBarApp = true;
    const std::vector<AppUsage> apps = {app(1, QStringLiteral("Notes"), 0, 10), idleMenu, busyMenu, bigMenu,
                                        service(6, QStringLiteral("Indexation"), 30, 500'000'000)};
    // The default sort is by name from A to Z, whatever the order of the snapshot. The service at
    // 30 % is left out of these rows, however busy it is.
    EXPECT_EQ(names(LiveList::rows(apps, {}, {})),
              (QStringList{QStringLiteral("Météo"), QStringLiteral("Notes"), QStringLiteral("Nuage")}));
    // Services: active only, never an app; a quiet one is left to the rest row.
    const std::vector<AppUsage> withQuiet = {apps[4], service(7, QStringLiteral("Calme"), 0.9, 50'000'000)};
    // The first service is active at 30 %. The second, at 0.9 % and 50,000,000 bytes, is under
    // both limits and is filtered out.
    const std::vector<AppUsage> services = LiveList::services(withQuiet, {});
    ASSERT_EQ(services.size(), 1u);
    EXPECT_EQ(services[0].name, QStringLiteral("Indexation"));
}

TEST(LiveList, ClosedRowsFollowInTheOrderTheyWereQuitAndAReusedPidIsListedLive)
{
    // The last argument is what tells two processes with one id apart: this app and the next both
    // have 500, but 111 and 222 make them different entries.
    const AppUsage a = app(500, QStringLiteral("Aperçu"), 2, 300'000'000, 111);
    const AppUsage b = app(500, QStringLiteral("Brouillon"), 3, 200'000'000, 222); // pid reused
    const AppUsage c = app(600, QStringLiteral("Aperçu"), 2, 300'000'000, 333);   // equal to a on every key
    // a was quit from the page; the snapshot now lists b under the same pid, and c.
    const std::vector<AppUsage> closed = {a};
    // b must not be hidden by a's closed copy, although their ids match. It comes first with 3 %
    // against 2 %. c and a tie on every sort key, and the live row goes before the closed one.
    const std::vector<LiveList::Row> rows = LiveList::rows({b, c}, closed, {SortKey::cpu, false});
    EXPECT_EQ(names(rows), (QStringList{QStringLiteral("Brouillon"), QStringLiteral("Aperçu"), QStringLiteral("Aperçu*")}));
    // The snapshot still listing a itself (same identity) hides it: its closed copy stands in.
    EXPECT_EQ(names(LiveList::rows({a}, closed, {})), QStringList{QStringLiteral("Aperçu*")});
    // Two closed rows that sort equal keep the order they were quit in.
    const AppUsage a2 = app(700, QStringLiteral("Aperçu"), 2, 300'000'000, 444);
    // The ids run 700 then 500, against their numeric order, so the result can only come from the
    // order of the closed list. The sort has to keep equal elements in place.
    const std::vector<LiveList::Row> both = LiveList::rows({}, {a2, a}, {SortKey::memory, false});
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].app.id, 700);
    EXPECT_EQ(both[1].app.id, 500);
}

TEST(LiveList, OrderRoundsProcessorBucketsMemoryAndFallsBackToNamesAToZ)
{
    struct Row {
        const char* trace;
        AppUsage a, b;
        Sort sort;
        bool expected;
    };
    // The processor is compared after rounding: 0.4 and 0.6 become 0 and 1, while 1.4 and 0.6 both
    // become 1. Memory is compared in steps of 10,000,000: 19,999,999 is still in step 1 and
    // 20,000,000 starts step 2. When the first figure ties, the other decides in the same
    // direction, and when both tie the names go from A to Z even in a descending sort.
    const Row rows[] = {
        {"0.4 and 0.6 do not tie", app(1, "B", 0.4, 0), app(2, "A", 0.6, 0), {SortKey::cpu, true}, true},
        {"1.4 and 0.6 tie, memory decides", app(1, "A", 1.4, 30'000'000), app(2, "B", 0.6, 20'000'000),
         {SortKey::cpu, true}, false},
        {"same bucket 10M..19.99M, names A-Z even descending", app(1, "A", 1, 10'000'000),
         app(2, "B", 1, 19'999'999), {SortKey::cpu, false}, true},
        {"20M is the next bucket", app(1, "A", 1, 19'999'999), app(2, "B", 1, 20'000'000), {SortKey::memory, false},
         false},
        {"memory ties, processor decides descending", app(1, "A", 5, 15'000'000), app(2, "B", 9, 12'000'000),
         {SortKey::memory, false}, false},
        {"names ascending ignore case", app(1, "alpha", 0, 0), app(2, "Beta", 0, 0), {SortKey::name, true}, true},
        {"names descending", app(1, "alpha", 0, 0), app(2, "Beta", 0, 0), {SortKey::name, false}, false},
        {"numbers in names by value", app(1, "Outil 2", 0, 0), app(2, "Outil 10", 0, 0), {SortKey::name, true}, true},
        {"equal names", app(1, "Même", 0, 0), app(2, "même", 0, 0), {SortKey::name, true}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.trace);
        // True means that a goes strictly before b. Equal names must give false, as in the last
        // case, because a sort needs a comparison that doesn't put two equal entries before each
        // other.
        EXPECT_EQ(LiveList::order(row.a, row.b, row.sort), row.expected);
    }
}

TEST(LiveList, RestNeverGoesBelowZero)
{
    SystemSnapshot snapshot;
    // Rounded to 40 before anything is subtracted.
    snapshot.cpu = 40.4;
    snapshot.memoryUsed = 8'000'000'000;
    struct Row {
        const char* trace;
        std::vector<AppUsage> entries;
        LiveList::Rest expected;
    };
    // Each entry is rounded first, as its own row shows it: 10.5 counts as 11 and 0.4 as 0, which
    // leaves 40 - 11 = 29. In the last case 39.6 and 0.6 count as 40 and 1, one more than the
    // total, and memory is over by 1,000,000,000; both results stop at 0.
    const Row rows[] = {
        {"nothing listed", {}, {40, 8'000'000'000}},
        {"rounded figures subtracted", {app(1, "A", 10.5, 1'000'000'000), app(2, "B", 0.4, 500)}, {29, 6'999'999'500}},
        {"rows over the totals", {app(1, "A", 39.6, 9'000'000'000), app(2, "B", 0.6, 0)}, {0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.trace);
        EXPECT_EQ(LiveList::rest(snapshot, row.entries), row.expected);
    }
}

TEST(LiveList, PrimaryIsTheFirstSuggestionByIdentity)
{
    SystemSnapshot snapshot;
    // With no suggestions there is no first one to compare with, and the answer is simply false.
    EXPECT_FALSE(LiveList::isPrimary(snapshot, app(1, "A", 0, 0)));
    snapshot.suggestions = {app(1, "A", 0, 0, 10), app(2, "B", 0, 0)};
    EXPECT_TRUE(LiveList::isPrimary(snapshot, app(1, "A", 0, 0, 10)));
    // Same id and name, but 11 instead of 10 as the last value, so it is another process and the
    // suggestion does not apply to it.
    EXPECT_FALSE(LiveList::isPrimary(snapshot, app(1, "A", 0, 0, 11)));
    EXPECT_FALSE(LiveList::isPrimary(snapshot, app(2, "B", 0, 0)));
}

TEST(LiveList, ChooseAndThePillsTexts)
{
    Sort sort; // fresh settings: A-Z
    EXPECT_EQ(LiveList::pillTitle(SortKey::name, sort), QStringLiteral("A-Z"));
    EXPECT_FALSE(LiveList::pillArrow(SortKey::name, sort));
    // Choosing another key starts from that key's own direction: figures from the highest, names
    // from A. Choosing the current key again reverses it.
    sort = LiveList::choose(sort, SortKey::cpu);
    EXPECT_EQ(sort, (Sort{SortKey::cpu, false}));
    EXPECT_EQ(LiveList::pillArrow(SortKey::cpu, sort), QStringLiteral("arrow.down"));
    EXPECT_EQ(LiveList::pillAccessibility(SortKey::cpu, sort), QStringLiteral("Processeur, du plus élevé au plus faible"));
    sort = LiveList::choose(sort, SortKey::cpu);
    EXPECT_EQ(LiveList::pillArrow(SortKey::cpu, sort), QStringLiteral("arrow.up"));
    // The current sort is ascending at this point, yet memory starts descending: the direction is
    // not carried over from one key to another. The result is not stored, so the processor is
    // still the key on the next line.
    EXPECT_EQ(LiveList::choose(sort, SortKey::memory), (Sort{SortKey::memory, false}));
    sort = LiveList::choose(sort, SortKey::name);
    EXPECT_EQ(sort, (Sort{SortKey::name, true}));
    sort = LiveList::choose(sort, SortKey::name);
    EXPECT_EQ(LiveList::pillTitle(SortKey::name, sort), QStringLiteral("Z-A"));
    EXPECT_EQ(LiveList::pillAccessibility(SortKey::name, sort), QStringLiteral("Nom, de Z à A"));
    // Memory is not the current key here, so its pill is announced by name alone, without a
    // direction.
    EXPECT_EQ(LiveList::pillAccessibility(SortKey::memory, sort), QStringLiteral("Mémoire"));
    EXPECT_EQ(LiveList::pillAccessibility(SortKey::memory, {SortKey::memory, true}),
              QStringLiteral("Mémoire, de la plus faible à la plus élevée"));
    EXPECT_EQ(LiveList::pillHelp(SortKey::memory, false), QStringLiteral("Trier par mémoire"));
    EXPECT_EQ(LiveList::pillHelp(SortKey::name, true), QStringLiteral("Cliquez à nouveau pour inverser l'ordre"));
}

TEST(LiveList, ServicesToggleTexts)
{
    const std::vector<AppUsage> services = {service(1, "A", 15, 0), service(2, "B", 14.9, 200'000'000),
                                            service(3, "C", 40, 0), service(4, "D", 2, 0)};
    // A service is very active from 15 % on. 15 and 40 count; 14.9 does not, and its 200,000,000
    // bytes of memory don't help it.
    EXPECT_EQ(LiveList::busyCount(services), 2);
    EXPECT_EQ(LiveList::busyText(2), QStringLiteral("2 très actifs"));
    EXPECT_EQ(LiveList::busyText(1), QStringLiteral("1 très actif"));
    // The number of services appears while they are hidden; once they are shown, the text leaves
    // it out.
    EXPECT_EQ(LiveList::toggleText(false, 4), QStringLiteral("Afficher les services du système · 4"));
    EXPECT_EQ(LiveList::toggleText(true, 4), QStringLiteral("Masquer les services du système"));
    EXPECT_EQ(LiveList::toggleHelp(false), QStringLiteral("Afficher aussi les services du système et les tâches de fond"));
}
