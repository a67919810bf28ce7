/*
 * Gives SystemSampler fixed counters through fakes and checks the figures it works out from them.
 * Processor shares and energy are differences between two samples, so the tests of rates sample
 * once for a baseline, change the counters, move the clock and sample again. The sampler holds the
 * baseline between calls, and several tests check when it is kept, replaced or left unused. The
 * conversions that need no state are called directly on the class, without a sampler.
 */
#include "FakeClock.h"
#include "FakeHostLoad.h"
#include "FakePowerSource.h"
#include "FakeProcessTable.h"
#include "System/SystemSampler.h"

#include <QThreadPool>
#include <gtest/gtest.h>

namespace {

class SamplerTest : public ::testing::Test {
protected:
    FakeClock clock;
    FakeHostLoad host;
    FakeProcessTable table;
    FakePowerSource power;
    QThreadPool pool;
    // Holds on to the power source, the clock and the pool, so it is declared after them.
    PowerInfo info{power, clock, &pool};
    std::optional<SystemSampler> sampler;

    void SetUp() override
    {
        // Set before the sampler is built, so that it can't see another number of cores. A
        // process's share is measured against all cores together: 0.4 s of processor time in 1 s
        // is 0.4 / 4, or 10 %.
        host.cores = 4;
        sampler.emplace(clock, host, table, info);
    }
    // Work on the pool may still use info, which is destroyed before the pool is, so it has to end
    // here and not in the pool's destructor.
    void TearDown() override { pool.waitForDone(); }

    // The result points into raw and is valid only as long as raw is. It is null when the pid
    // wasn't listed, so a test unsure of that has to check it first.
    const ProcessSample* process(const RawSnapshot& raw, int32_t pid)
    {
        for (const ProcessSample& p : raw.processes)
            if (p.pid == pid)
                return &p;
        return nullptr;
    }
};

TEST_F(SamplerTest, FirstSampleHasNoRatesThenRatesFollowTheCounters)
{
    host.ticks = HostLoad::CpuTicks{100, 900};
    table.add({.pid = 10, .start = 5, .cpuTicks = 1'000'000'000, .footprint = 4096, .energyNj = 1'000'000,
               .executablePath = "/usr/bin/app"});

    RawSnapshot first = sampler->sample();
    EXPECT_EQ(first.cpu, std::nullopt) << "no previous counters: no reading yet";
    ASSERT_NE(process(first, 10), nullptr);
    // Without earlier counters a process reads 0, whereas the machine's own share is left empty.
    EXPECT_EQ(process(first, 10)->cpu, 0);
    EXPECT_EQ(process(first, 10)->energy, 0);
    EXPECT_EQ(process(first, 10)->name, "app");
    EXPECT_EQ(process(first, 10)->memory, 4096u);

    // One second later: 250 of 1000 ticks busy; the process used 2 s of processor time on 4 cores
    // and 3 J of energy.
    clock.advance(1);
    host.ticks = HostLoad::CpuTicks{350, 1650};
    *table.find(10) = {.pid = 10, .start = 5, .cpuTicks = 3'000'000'000, .footprint = 8192,
                       .energyNj = 3'001'000'000, .executablePath = "/usr/bin/app"};
    RawSnapshot second = sampler->sample();
    ASSERT_TRUE(second.cpu);
    EXPECT_DOUBLE_EQ(*second.cpu, 25);
    EXPECT_DOUBLE_EQ(process(second, 10)->cpu, 50);
    // From 1,000,000 to 3,001,000,000 nJ is 3 J; over 1 s that is 3 W.
    EXPECT_DOUBLE_EQ(process(second, 10)->energy, 3000); // milliwatts
    EXPECT_EQ(process(second, 10)->memory, 8192u);
    EXPECT_EQ(table.reads, 2) << "one walk a sample";
}

// The table's walk carries each process's path and role; a pid taken by another process, or a program
// executed anew, is named after its own.
TEST_F(SamplerTest, NamesAndRolesFollowTheWalk)
{
    table.add({.pid = 7, .start = 1, .cpuTicks = 5'000'000'000, .executablePath = "/usr/bin/old"});
    // No path is given for this process. It must still be listed, with an empty path and an empty
    // name.
    table.add({.pid = 8, .start = 3});
    table.add({.pid = 9, .start = 3, .executablePath = "/usr/lib/indexer",
               .role = ProcessRole{ProcessRole::Kind::backgroundTask, "Indexation"}});
    (void)sampler->sample();
    clock.advance(2);
    *table.find(7) = {.pid = 7, .start = 2, .cpuTicks = 9'000'000'000, .executablePath = "/usr/bin/new"};
    // Pid and start time stay the same while the program changes, so recognising the process isn't
    // enough to reuse its name or role. Both must come from the new walk.
    table.find(9)->executablePath = "/usr/bin/other";
    table.find(9)->role.reset();
    const RawSnapshot raw = sampler->sample();
    // The start time differs from the first sample. Taken across the two processes, 4 s in 2 s on
    // 4 cores would wrongly read 50 %.
    EXPECT_EQ(process(raw, 7)->cpu, 0) << "another process: no rate against the old one's counters";
    EXPECT_EQ(process(raw, 7)->name, "new");
    EXPECT_EQ(process(raw, 7)->startTime, 2u);
    EXPECT_TRUE(process(raw, 8)->path.isEmpty());
    EXPECT_TRUE(process(raw, 8)->name.isEmpty());
    EXPECT_EQ(process(raw, 9)->name, "other");
    EXPECT_EQ(process(raw, 9)->role, std::nullopt);
}

TEST_F(SamplerTest, ProcessLeftOutOfTheWalkMayStillPreventSleep)
{
    table.add({.pid = 11, .start = 1});
    // Pid 12 isn't in the table and pid 11 is, but only 12 holds an assertion against system
    // sleep. The result must follow the kind of assertion and not depend on the process being
    // listed.
    power.assertions = {{12, {"PreventUserIdleSystemSleep"}}, {11, {"PreventDiskIdle"}}};
    const RawSnapshot raw = sampler->sample();
    EXPECT_EQ(raw.processes.size(), 1u);
    EXPECT_EQ(process(raw, 12), nullptr);
    EXPECT_EQ(raw.sleepPreventers, QSet<int32_t>{12});
}

TEST_F(SamplerTest, EnergyCounterGoingBackGivesNoEnergyButKeepsProcessorShare)
{
    table.add({.pid = 9, .start = 1, .cpuTicks = 0, .energyNj = 5'000'000'000});
    (void)sampler->sample();
    clock.advance(1);
    *table.find(9) = {.pid = 9, .start = 1, .cpuTicks = 400'000'000, .energyNj = 10};
    const RawSnapshot raw = sampler->sample();
    // The two counters are judged separately: 0.4 s in 1 s on 4 cores still gives 10 %, although
    // the energy difference can't be used.
    EXPECT_DOUBLE_EQ(process(raw, 9)->cpu, 10);
    EXPECT_EQ(process(raw, 9)->energy, 0);
}

// Rates are taken against the same process's previous counters whatever the order the pids come and
// go in: processes appear and end between samples.
TEST_F(SamplerTest, RatesPairEachProcessWithItsOwnPreviousCounters)
{
    table.add({.pid = 20, .start = 1, .cpuTicks = 9'000'000'000});
    table.add({.pid = 21, .start = 1, .cpuTicks = 0});
    table.add({.pid = 25, .start = 1, .cpuTicks = 100'000'000});
    (void)sampler->sample();
    clock.advance(1);
    table.find(20)->cpuTicks = 1; // went back
    // This works out at 1500 % of the four cores, so the expected 100 shows the upper bound.
    table.find(21)->cpuTicks = 60'000'000'000; // 60 s in 1 s on 4 cores
    table.find(25)->cpuTicks = 500'000'000;
    // There are no earlier counters for this pid, so its 0.7 s must not be counted as if used
    // within the last second; that would read 17.5 %.
    table.add({.pid = 23, .start = 4, .cpuTicks = 700'000'000}); // born between the samples
    // Takes pid 21 out and adds it again at the end with the same start time. The order goes from
    // 20, 21, 25 to 20, 25, 23, 21, so pairing by position would compare the wrong processes.
    std::erase_if(table.rows, [](const ProcessRecord& r) { return r.pid == 21; });
    table.add({.pid = 21, .start = 1, .cpuTicks = 60'000'000'000});
    const RawSnapshot raw = sampler->sample();
    EXPECT_EQ(process(raw, 20)->cpu, 0);
    EXPECT_EQ(process(raw, 21)->cpu, 100);
    EXPECT_EQ(process(raw, 23)->cpu, 0);
    EXPECT_DOUBLE_EQ(process(raw, 25)->cpu, 10);
}

TEST_F(SamplerTest, ResponsibleProcessFallsBackToTheProcessItself)
{
    // A pid given as responsible is kept even when it isn't in the table, as 2 here. Both 0 and no
    // value at all mean the process itself.
    table.add({.pid = 30, .start = 1, .executablePath = "/a", .responsible = 2});
    table.add({.pid = 31, .start = 1, .executablePath = "/b", .responsible = 0});
    table.add({.pid = 32, .start = 1, .executablePath = "/c"});
    const RawSnapshot raw = sampler->sample();
    EXPECT_EQ(process(raw, 30)->responsiblePID, 2);
    EXPECT_EQ(process(raw, 31)->responsiblePID, 31);
    EXPECT_EQ(process(raw, 32)->responsiblePID, 32);
}

TEST_F(SamplerTest, EmptyProcessListKeepsPreviousCounters)
{
    table.add({.pid = 40, .start = 1, .cpuTicks = 0});
    (void)sampler->sample();
    // A copy, so that the same process with the same start time can come back after the empty
    // listing.
    auto rows = table.rows;
    table.rows.clear();
    clock.advance(1);
    EXPECT_TRUE(sampler->sample().processes.empty());
    table.rows = rows;
    // 0.8 s over the last second on 4 cores is 20 %. Over the 2 s since the first sample it would
    // be 10.
    table.find(40)->cpuTicks = 800'000'000;
    clock.advance(1);
    // The counters survive the empty listing; the rate is over the time since the last call.
    EXPECT_DOUBLE_EQ(process(sampler->sample(), 40)->cpu, 20);
}

TEST_F(SamplerTest, MemoryFiguresAreBoundedAndFallBackQuietly)
{
    host.memory = 8 * 4096;
    // The internal pages alone are 20, more than the 8 the machine has.
    host.pages = HostLoad::VmPages{.wired = 2, .internal = 20, .purgeable = 1, .compressor = 0};
    host.swap = 12345;
    EXPECT_EQ(sampler->sample().memoryUsed, 8u * 4096) << "capped at the physical memory";

    // There are 10 purgeable pages against 6 of the other three kinds together, so taking them off
    // would go below zero and, in an unsigned figure, wrap to a huge one.
    host.pages = HostLoad::VmPages{.wired = 1, .internal = 2, .purgeable = 10, .compressor = 3};
    EXPECT_EQ(sampler->sample().memoryUsed, 0u) << "never below zero";

    // With no figures to read, the result is 0. Swap was 12345 in the samples before, so this also
    // shows that the old value isn't carried on.
    host.pages.reset();
    host.swap.reset();
    const RawSnapshot raw = sampler->sample();
    EXPECT_EQ(raw.memoryUsed, 0u);
    EXPECT_EQ(raw.swapUsed, 0u);
    EXPECT_EQ(raw.pressure, MemoryPressure::normal);
}

TEST_F(SamplerTest, DiskFiguresAreKeptThirtySecondsAlsoAfterAFailedRead)
{
    host.volume.reset();
    EXPECT_EQ(sampler->sample().diskTotal, 0);
    // The volume can be read from here on, but the failed attempt counts like any other: nothing
    // is retried at 29 s, and the second read comes at 30.
    host.volume = HostLoad::VolumeCapacity{1000, 400};
    clock.advance(29);
    EXPECT_EQ(sampler->sample().diskTotal, 0);
    clock.advance(1);
    RawSnapshot raw = sampler->sample();
    EXPECT_EQ(raw.diskTotal, 1000);
    EXPECT_EQ(raw.diskAvailable, 400);
    host.volume = HostLoad::VolumeCapacity{2000, 100};
    clock.wall = clock.wall.addSecs(-3600); // clock set back: still recent
    EXPECT_EQ(sampler->sample().diskTotal, 1000);
    // The failed first read and the one at 30 s. The samples at 29 s and after the clock was set
    // back must not add another.
    EXPECT_EQ(host.volumeReads, 2);
}

TEST_F(SamplerTest, MachineFiguresPassThrough)
{
    // The raw number comes out as a level, 2 being serious, while the speed limit is handed on
    // unchanged.
    host.thermal = 2;
    host.speedLimit = 70;
    power.battery = PowerSource::Battery{.currentCapacity = 50, .state = QString("Battery Power")};
    const RawSnapshot raw = sampler->sample();
    EXPECT_EQ(raw.thermal, ThermalLevel::serious);
    EXPECT_EQ(raw.cpuSpeedLimit, 70);
    ASSERT_TRUE(raw.battery);
    EXPECT_TRUE(raw.battery->onBattery);
    EXPECT_EQ(raw.date, clock.wall);
}

TEST(SamplerMaths, ProcessorShareOfTickDifferences)
{
    struct Row {
        HostLoad::CpuTicks previous, now; // busy, idle
        // Empty means that no share can be given because a counter went back, and one of the two
        // is enough. It is distinct from 0, the answer when neither moved. In the first row 50
        // busy of 100 ticks gives 50 %.
        std::optional<double> expected;
    } rows[] = {
        {{100, 900}, {150, 950}, 50},
        {{100, 900}, {100, 900}, 0},              // no time passed
        {{100, 900}, {90, 900}, std::nullopt},    // busy went back (a processor taken offline)
        {{100, 900}, {200, 800}, std::nullopt},   // idle went back
        {{UINT64_MAX - 9, 990}, {10, 1030}, std::nullopt}, // a reset, not a wrap: no 100 % spike
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.now.busy << " " << r.now.idle);
        EXPECT_EQ(SystemSampler::cpuShare(r.previous, r.now), r.expected);
    }
}

TEST_F(SamplerTest, ProcessorCountersGoingBackStartANewBaseline)
{
    host.ticks = HostLoad::CpuTicks{1000, 9000};
    (void)sampler->sample();
    clock.advance(1);
    host.ticks = HostLoad::CpuTicks{400, 8000}; // a processor went offline with its counters
    EXPECT_EQ(sampler->sample().cpu, std::nullopt);
    clock.advance(1);
    // Measured against the sample just before, 30 busy of 100 ticks is 30 %. Had the first
    // counters stayed as the baseline, both would still be lower than those and there would again
    // be no reading.
    host.ticks = HostLoad::CpuTicks{430, 8070};
    EXPECT_EQ(sampler->sample().cpu, 30.0);
}

TEST(SamplerMaths, PressureAndThermalLevels)
{
    // The levels are thresholds: below 2 is normal, 2 and 3 are a warning, and 4 or more is
    // critical, however high.
    const std::pair<int, MemoryPressure> pressures[] = {
        {0, MemoryPressure::normal},  {1, MemoryPressure::normal},   {2, MemoryPressure::warning},
        {3, MemoryPressure::warning}, {4, MemoryPressure::critical}, {9, MemoryPressure::critical},
    };
    for (auto [level, expected] : pressures)
        EXPECT_EQ(SystemSampler::pressure(level), expected) << level;

    // Unlike pressure, these are matched one by one. A number outside 0 to 3 falls back to
    // nominal, so 4 doesn't count as worse than critical.
    const std::pair<int, ThermalLevel> states[] = {
        {0, ThermalLevel::nominal}, {1, ThermalLevel::fair},     {2, ThermalLevel::serious},
        {3, ThermalLevel::critical}, {4, ThermalLevel::nominal}, {-1, ThermalLevel::nominal},
    };
    for (auto [state, expected] : states)
        EXPECT_EQ(SystemSampler::thermal(state), expected) << state;
}

TEST(SamplerMaths, TimebaseAndPathComponents)
{
    EXPECT_EQ(SystemSampler::toNanoseconds(1234, {1, 1}), 1234u);
    // 1000 / 3 is cut to 333, and times 125 that is 41,625. Multiplying first would give 41,666,
    // so the order shows in the result.
    EXPECT_EQ(SystemSampler::toNanoseconds(1000, {125, 3}), 333u * 125) << "divided first, then multiplied";

    // One slash at the end is ignored, so "/opt/app/" gives "app". A path of nothing but the slash
    // has no last component and gives an empty name.
    const std::pair<const char*, const char*> paths[] = {
        {"/usr/bin/firefox", "firefox"}, {"/opt/app/", "app"}, {"", ""}, {"/", ""}, {"plain", "plain"},
    };
    for (auto [path, name] : paths)
        EXPECT_EQ(SystemSampler::lastPathComponent(path), name) << path;
}

} // namespace
