/*
 * Checks how a raw reading becomes what is shown: a load score, a fluid or loaded rating, four
 * meters, suggestions and explanation texts. Score, rating, suggestions and meters are static
 * functions tested with tables of limits. The process method carries state from one call to the
 * next, namely the smoothed processor value and the last rating, so the order of calls matters and
 * a new series needs a new object. Texts are compared exactly, including their no-break spaces.
 */
#include "System/SnapshotDerivation.h"

#include <gtest/gtest.h>

namespace {

constexpr uint64_t GiB = 1ull << 30;

AppUsage app(const char* name, double cpu, uint64_t memory)
{
    AppUsage a;
    a.name = name;
    a.bundleID = QString("org.example.") + name;
    a.cpu = cpu;
    a.memory = memory;
    // Set because tests change its flags through this field, and because an entry without it is
    // left out of the freeable memory.
    a.runningApp = RunningApplication{};
    return a;
}

// An underscore in the expected text stands for a no-break space, which would look like a plain
// space in the source.
QString nb(const char* text)
{
    return QString::fromUtf8(text).replace('_', QChar(0x00A0));
}

TEST(SnapshotDerivation, LoadScore)
{
    // The values fit a memory score that counts for 0.7 plus 0.3 of the processor share when
    // memory is the higher one: with cpu 20 and a score of 48, 33.6 + 6 = 39.6. Pressure lifts the
    // memory score, to 70 at warning (49 + 6 = 55) and to 90 at critical (63). Inputs out of range
    // end at 0 or 100.
    struct Row {
        double cpu, r;
        MemoryPressure pressure;
        double expected;
    } rows[] = {
        {20, 0.7, MemoryPressure::normal, 39.6},
        {20, 0.7, MemoryPressure::warning, 55},
        {0, 0.85, MemoryPressure::normal, 0.7 * 75},
        {0, 1.0, MemoryPressure::normal, 70},
        {0, 0.5, MemoryPressure::critical, 63},
        {0, 0.3, MemoryPressure::normal, 0.7 * 15},
        {500, 2.0, MemoryPressure::normal, 100},
        {-50, 0, MemoryPressure::normal, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.cpu << " " << row.r);
        EXPECT_NEAR(SnapshotDerivation::load(row.cpu, row.r, row.pressure), row.expected, 1e-9);
    }
}

TEST(SnapshotDerivation, RatingHasHysteresis)
{
    // Loaded starts at 62 and ends only below 55. Between the two the previous state stays, so a
    // load hovering around one limit does not make the display flicker.
    struct Row {
        MachineState previous;
        double load;
        MachineState expected;
    } rows[] = {
        {MachineState::fluid, 61.9, MachineState::fluid},  {MachineState::fluid, 62, MachineState::loaded},
        {MachineState::loaded, 55, MachineState::loaded},  {MachineState::loaded, 54.9, MachineState::fluid},
        {MachineState::loaded, 61, MachineState::loaded},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SnapshotDerivation::rating(row.previous, row.load), row.expected) << row.load;
}

TEST(SnapshotDerivation, SmoothsProcessorAndCarriesTheRating)
{
    SnapshotDerivation d;
    RawSnapshot raw;
    raw.memoryTotal = 16 * GiB;
    raw.cpu = 80;
    // The first reading is shown as it is, as there is nothing yet to smooth it with.
    EXPECT_DOUBLE_EQ(d.process(raw, {}).cpu, 80);
    raw.cpu = 20;
    const SystemSnapshot s = d.process(raw, {});
    // The new reading weighs 0.6 and the previous smoothed value 0.4: 0.6 × 20 + 0.4 × 80 = 44.
    EXPECT_DOUBLE_EQ(s.cpu, 44);
    EXPECT_EQ(s.meters.size(), 4u);
    EXPECT_EQ(d.lastState(), MachineState::fluid);

    raw.memoryUsed = raw.memoryTotal; // memory full weighs the score past the threshold
    (void)d.process(raw, {});
    EXPECT_EQ(d.lastState(), MachineState::loaded);
}

// A sample without previous counters has no processor reading: it neither shows as 0 nor seeds the
// smoothing, so the second snapshot shows the interval's own share.
TEST(SnapshotDerivation, SmoothingStartsWithTheFirstRealReading)
{
    struct Row {
        const char* what;
        std::vector<std::optional<double>> raw;
        std::vector<double> published;
    };
    // In the second row the gap repeats 50 and keeps it as the base, so the next value is 0.6 × 10
    // + 0.4 × 50 = 26. In the third, 40 is the first reading and appears unsmoothed, then 0.6 × 20
    // + 0.4 × 40 = 28. The leading 0 is shown but must not enter the smoothing.
    const Row rows[] = {
        {"first sample, then readings", {std::nullopt, 19, 19, 19}, {0, 19, 19, 19}},
        {"a reading, then counters that started again", {std::nullopt, 50, std::nullopt, 10}, {0, 50, 50, 26}},
        {"no reading for a while", {std::nullopt, std::nullopt, 40, 20}, {0, 0, 40, 28}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh object per row, or the smoothed value of the previous row would leak into this
        // one.
        SnapshotDerivation d;
        RawSnapshot raw;
        raw.memoryTotal = 16 * GiB;
        for (size_t i = 0; i < row.raw.size(); ++i) {
            raw.cpu = row.raw[i];
            EXPECT_DOUBLE_EQ(d.process(raw, {}).cpu, row.published[i]) << "sample " << i + 1;
        }
    }
}

TEST(SnapshotDerivation, SuggestionsFollowTheRating)
{
    // With a total of 10 GB, 100 MB are one percent.
    const uint64_t total = 10'000'000'000;
    // This entry and the next two use 90 % of the processor, so nothing but their menu bar,
    // protected or background mark can keep them out.
    AppUsage menuBar = app("menubar", 90, 0);
    menuBar.isMenuBarApp = true;
    AppUsage guarded = app("guarded", 90, 0);
    guarded.isProtected = true;
    AppUsage task = app("task", 90, 0);
    task.kind = AppUsage::Kind::background;
    const AppUsage smallShare = app("small", 5, 800'000'000);     // 8 % but 800 MB
    const AppUsage smallBytes = app("bytes", 5, 600'000'000);     // 6 % only
    const AppUsage busy = app("busy", 12, 0);
    const AppUsage big = app("big", 0, 1'900'000'000);            // 19 %
    const std::vector<AppUsage> rows = {menuBar, guarded, task, smallShare, smallBytes, busy, big};

    auto names = [](const std::vector<AppUsage>& list) {
        QStringList out;
        for (const AppUsage& a : list)
            out << a.name;
        return out;
    };
    // When loaded, 12 % of processor time is enough, or a memory use that is large both as a share
    // and in bytes. The result keeps the order of the input.
    EXPECT_EQ(names(SnapshotDerivation::suggestions(rows, MachineState::loaded, total)),
              (QStringList{"small", "busy", "big"}));
    // A fluid machine sets a higher bar: busy and small no longer qualify, while 19 % of memory
    // still does.
    EXPECT_EQ(names(SnapshotDerivation::suggestions(rows, MachineState::fluid, total)), (QStringList{"big"}));

    // 8 % of memory with fewer than 700 MB does not qualify when loaded.
    const AppUsage eightPercent = app("eight", 5, 600'000'000);
    EXPECT_TRUE(SnapshotDerivation::suggestions({eightPercent}, MachineState::loaded, 7'500'000'000).empty());
}

TEST(SnapshotDerivation, MeterTexts)
{
    RawSnapshot raw;
    raw.memoryTotal = 16 * GiB;
    raw.memoryUsed = 8 * GiB;
    raw.diskTotal = 200'000'000'000;
    raw.diskAvailable = 15'000'000'000;
    raw.thermal = ThermalLevel::serious;
    const auto meters = SnapshotDerivation::meters(raw, 34.6, 0.5);
    ASSERT_EQ(meters.size(), 4u);
    // The text rounds 34.6 to 35, but the status uses the exact value: 34.6 is still "Calme",
    // while a true 35 is "Modéré". The bar also keeps the unrounded fraction.
    EXPECT_EQ(meters[0], (Meter{Meter::Kind::cpu, "Processeur", nb("35_%"), "utilisé", "Calme", Tone::ok, 34.6 / 100}));
    // Memory is counted in units of 2^30 bytes, the disk below in units of 10^9, though both are
    // labelled Go.
    EXPECT_EQ(meters[1], (Meter{Meter::Kind::memory, "Mémoire", nb("8,0_Go"), nb("sur 16_Go"), "Confortable",
                                Tone::ok, 0.5}));
    EXPECT_EQ(meters[2].value, nb("15_Go"));
    EXPECT_EQ(meters[2].status, "Un peu juste");
    EXPECT_EQ(meters[2].tone, Tone::warn);
    // The bar shows the used part, (200 - 15) / 200, not the free part.
    EXPECT_DOUBLE_EQ(meters[2].fraction, 0.925);
    EXPECT_EQ(meters[3], (Meter{Meter::Kind::heat, "Chaleur", "L'ordinateur chauffe", "", "Chaude", Tone::warn, 0.8}));
}

TEST(SnapshotDerivation, MeterStatuses)
{
    // The values 35 and 60 for the processor and 0.7 and 0.85 for memory sit exactly on the limits
    // and belong to the higher step. Disk status weighs both share and amount: 15 GB free of 200
    // is 7.5 % and "Un peu juste" in the test above, yet 9 GB of 100 is 9 % and "Presque plein". A
    // disk total of 0 must not be divided by and counts as nearly full.
    struct Row {
        const char* what;
        double cpu, r;
        MemoryPressure pressure;
        int64_t diskTotal, diskAvailable;
        const char* cpuStatus;
        const char* memoryStatus;
        const char* diskStatus;
    } rows[] = {
        {"calm", 10, 0.3, MemoryPressure::normal, 1'000'000'000'000, 600'000'000'000, "Calme", "Confortable", "Large"},
        {"moderate", 35, 0.7, MemoryPressure::normal, 1'000'000'000'000, 300'000'000'000, "Modéré", "Correcte", "Correct"},
        {"high", 60, 0.85, MemoryPressure::normal, 1'000'000'000'000, 40'000'000'000, "Élevé", "Presque pleine", "Presque plein"},
        {"warning pressure", 0, 0.5, MemoryPressure::warning, 0, 0, "Calme", "Presque pleine", "Presque plein"},
        {"critical pressure", 0, 0.3, MemoryPressure::critical, 100'000'000'000, 9'000'000'000, "Calme", "Saturée", "Presque plein"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        RawSnapshot raw;
        raw.pressure = row.pressure;
        raw.diskTotal = row.diskTotal;
        raw.diskAvailable = row.diskAvailable;
        const auto m = SnapshotDerivation::meters(raw, row.cpu, row.r);
        EXPECT_EQ(m[0].status, QString::fromUtf8(row.cpuStatus));
        EXPECT_EQ(m[1].status, QString::fromUtf8(row.memoryStatus));
        EXPECT_EQ(m[2].status, QString::fromUtf8(row.diskStatus));
        for (const Meter& meter : m)
            EXPECT_NE(meter.tone, Tone::neutral);
    }
}

TEST(SnapshotDerivation, StatusNotes)
{
    AppUsage frontmost = app("front", 0, 0);
    frontmost.runningApp->isActive = true;
    // A long idle time on the frontmost application: being in front must win over being unused.
    frontmost.idleFor = 99999;
    AppUsage idle = app("idle", 0, 0);
    idle.idleFor = 1800;
    AppUsage almostIdle = app("almost", 0, 0);
    // One second short of the 1800 s limit, so the idle note does not apply and the menu bar mark
    // decides the text.
    almostIdle.idleFor = 1799;
    almostIdle.isMenuBarApp = true;
    AppUsage hidden = app("hidden", 0, 0);
    hidden.runningApp->isHidden = true;
    AppUsage task = app("task", 0, 0);
    task.kind = AppUsage::Kind::background;
    AppUsage service = app("service", 0, 0);
    service.kind = AppUsage::Kind::system;
    // Copies service as it is at this point; its own note then replaces the general system text.
    AppUsage noted = service;
    noted.systemNote = "Fenêtres et fichiers (système)";

    const std::pair<AppUsage, const char*> rows[] = {
        {frontmost, "Au premier plan"},
        {idle, "Inutilisé depuis 30_min"},
        {almostIdle, "Sans fenêtre"},
        {hidden, "Masquée"},
        {app("open", 0, 0), "Ouverte"},
        {task, "Tâche de fond du système"},
        {service, "Fait partie du système"},
        {noted, "Fenêtres et fichiers (système)"},
    };
    for (const auto& [row, expected] : rows)
        EXPECT_EQ(row.statusNote(), nb(expected)) << row.name.toStdString();
}

TEST(SnapshotDerivation, SnapshotDerivedMembers)
{
    SystemSnapshot s;
    EXPECT_FALSE(s.mostActive().has_value());
    EXPECT_EQ(s.explanation(), "Rien ne le ralentit en ce moment. Sorvel continue de veiller et vous préviendra si besoin.");

    AppUsage task = app("task", 30, 0);
    task.kind = AppUsage::Kind::background;
    s.apps = {app("a", 10, 0), task, app("b", 30, 0)};
    // The list is not sorted by load here, so the maximum has to be searched for.
    EXPECT_EQ(s.mostActive()->name, "task") << "a task can be the most active; the earlier row wins a tie";

    s.state = MachineState::loaded;
    EXPECT_EQ(s.explanation(), "Le processeur ou la mémoire sont très sollicités en ce moment, sans qu'une "
                               "application en particulier en soit la cause.");
    // No longer running: its 100 bytes cannot be freed, so they are missing from the sum 1000 +
    // 500 + 1 + 1 = 1502.
    AppUsage gone = app("gone", 0, 100);
    gone.runningApp.reset();
    s.suggestions = {app("x", 0, 1000), app("y", 0, 500), gone, app("z", 0, 1), app("w", 0, 1)};
    // The number word stops at three even though five suggestions are listed, while the memory sum
    // goes on through the whole list.
    EXPECT_TRUE(s.explanation().startsWith("Trois applications utilisent l'essentiel"));
    EXPECT_EQ(s.freeableMemory(), 1502u);
    // Shrinking keeps the first entries, x and y, to reach the wording for two and then for one.
    s.suggestions.resize(2);
    EXPECT_TRUE(s.explanation().startsWith("Deux applications utilisent"));
    s.suggestions.resize(1);
    EXPECT_EQ(s.explanation(), "Une application utilise l'essentiel de la mémoire et du processeur. Un clic suffit "
                               "pour retrouver de la fluidité.");
}

} // namespace
