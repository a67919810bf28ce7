/*
 * Feeds fixed samples of Linux /proc and pressure text to the ProcText parsers, so no result
 * depends on the machine running the tests. The parsers return an optional: a missing or garbled
 * value must come back empty, which callers can tell apart from a real zero. Thermal state and
 * counter deltas take numbers already parsed and are checked for which input they ignore.
 */
#include "Platform/Linux/Common/ProcText.h"

#include <gtest/gtest.h>

using namespace ProcText;

TEST(ProcTextTest, ProcessStatCountsFieldsFromTheLastParenthesis)
{
    // Field numbers follow the stat layout, with the state letter as field 3: ppid is 4, session
    // 6, utime 14, stime 15 and starttime 22. The second row gives process group 77 and session
    // 60, so reading one field too early shows up.
    struct Row {
        const char* text;
        const char* comm;
        int32_t ppid;
        int32_t session;
        uint64_t utime, stime, start;
    };
    const Row rows[] = {
        {"1234 (bash) S 1000 1234 1234 34816 1234 4194304 1 0 0 0 17 5 0 0 20 0 1 0 8821 1 2",
         "bash", 1000, 1234, 17, 5, 8821},
        // A name with spaces and a closing parenthesis of its own must not shift the fields.
        {"77 (Web Content) (x) R 70 77 60 0 -1 4194560 9 0 0 0 300 40 0 0 20 0 31 0 123456 9 9",
         "Web Content) (x", 70, 60, 300, 40, 123456},
        {"5 ()) S 2 0 0 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 12 0 0", ")", 2, 0, 0, 0, 12},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const std::optional<ProcessStat> stat = processStat(row.text);
        // Stops the test here on an empty result, since the lines below dereference it.
        ASSERT_TRUE(stat);
        EXPECT_EQ(stat->comm, row.comm);
        EXPECT_EQ(stat->ppid, row.ppid);
        EXPECT_EQ(stat->session, row.session);
        EXPECT_EQ(stat->utime, row.utime);
        EXPECT_EQ(stat->stime, row.stime);
        EXPECT_EQ(stat->starttime, row.start);
    }
    // Cut short (a read torn by the process ending) or garbled: no counters at all.
    for (const char* bad : {"", "12 (sh", "12 (sh) S 1 12 12 0 -1 0 0 0 0 0 3 4", "12 (sh) S x 12 12"})
        EXPECT_FALSE(processStat(bad)) << bad;
}

TEST(ProcTextTest, CpuTicksLeaveStealAndGuestOut)
{
    // user nice system idle iowait irq softirq steal guest guest_nice
    const auto ticks = cpuTicks("cpu  100 20 30 400 50 6 7 1000 2000 3000\ncpu0 1 2 3 4 5 6 7 8 9 10\n");
    ASSERT_TRUE(ticks);
    // Busy is 163 ticks. The large steal and guest values make a wrong sum obvious; the kernel
    // already counts guest time within user and nice, so adding it would count it twice.
    EXPECT_EQ(ticks->busy, 100u + 20 + 30 + 6 + 7);
    EXPECT_EQ(ticks->idle, 400u + 50);
    EXPECT_FALSE(cpuTicks("cpu0 1 2 3 4 5 6 7\n")) << "per-processor lines are not the total";
    // Three counters end before the idle column, so there is no total to report.
    EXPECT_FALSE(cpuTicks("cpu  1 2 3\n"));
}

TEST(ProcTextTest, PressureLevelsFromStallShares)
{
    struct Row {
        const char* psi;
        std::optional<int> level;
    };
    // Only avg10 counts: the second row has avg60 at 50.00 and stays at level 1. The bounds are
    // inclusive, so "some" at 10.00 gives 2 where 9.99 gives 1, and "full" at 10.00 gives 4.
    const Row rows[] = {
        {"some avg10=0.00 avg60=0.00 avg300=0.00 total=0\nfull avg10=0.00 avg60=0.00 avg300=0.00 total=0\n", 1},
        {"some avg10=9.99 avg60=50.00 avg300=0.00 total=0\nfull avg10=9.99 avg60=0.00 avg300=0.00 total=0\n", 1},
        {"some avg10=10.00 avg60=0.00 avg300=0.00 total=0\nfull avg10=0.50 avg60=0.00 avg300=0.00 total=0\n", 2},
        {"some avg10=80.00 avg60=0.00 avg300=0.00 total=0\nfull avg10=10.00 avg60=0.00 avg300=0.00 total=0\n", 4},
        // Older kernels print only the "some" line.
        {"some avg10=25.10 avg60=0.00 avg300=0.00 total=0\n", 2},
        {"", std::nullopt},
        {"some avg10=abc avg60=0.00\n", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.psi);
        EXPECT_EQ(pressureLevel(row.psi), row.level);
    }
}

TEST(ProcTextTest, ThermalStateIsTheWorstTripReached)
{
    using Z = ThermalZone;
    struct Row {
        const char* name;
        std::vector<Z> zones;
        int state;
    };
    // Temperatures are in thousandths of a degree, so this zone stands at 91 degrees with its
    // first trip at 90. Later rows reuse its trips with other temperatures; a trip counts as
    // reached when the temperature equals it.
    const Z package{91000, {{"passive", 90000}, {"hot", 100000}, {"critical", 105000}}};
    const Row rows[] = {
        {"no zones", {}, 0},
        {"below every trip", {Z{45000, {{"passive", 90000}, {"critical", 105000}}}}, 0},
        {"passive reached", {package}, 1},
        {"hot reached", {Z{100000, package.trips}}, 2},
        {"critical reached", {Z{106000, package.trips}}, 3},
        {"only a fan stage", {Z{60000, {{"active", 50000}}}}, 0},
        {"disabled trip at 0", {Z{30000, {{"critical", 0}}}}, 0},
        {"worst zone wins", {Z{20000, {{"passive", 90000}}}, Z{101000, {{"hot", 100000}}}}, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(thermalState(row.zones), row.state);
    }
}

TEST(ProcTextTest, FootprintSources)
{
    // size resident shared text lib data dt, in pages
    EXPECT_EQ(statmAnonymousPages("5000 1200 800 10 0 900 0\n"), 400u);
    EXPECT_EQ(statmAnonymousPages("0 0 0 0 0 0 0\n"), 0u) << "kernel threads hold nothing";
    // Empty text means nothing was read, unlike the row of zeros above, which is a valid answer of
    // 0.
    EXPECT_FALSE(statmAnonymousPages(""));

    // Own memory is RssAnon plus RssShmem, 300 + 100 kB, returned in bytes. File pages are left
    // out, so VmRSS cannot be used instead.
    EXPECT_EQ(statusOwnResident("Name:\tx\nVmRSS:\t 900 kB\nRssAnon:\t  300 kB\nRssFile:\t 500 kB\nRssShmem:\t 100 kB\n"),
              400u * 1024);
    // A status text without memory lines is a valid 0; only empty text gives no value.
    EXPECT_EQ(statusOwnResident("Name:\tkthreadd\nState:\tS\n"), 0u);
    EXPECT_FALSE(statusOwnResident(""));
    EXPECT_EQ(smapsRollupAnonymous("Rss:  900 kB\nAnonymous:  300 kB\n"), 300u * 1024);
}

TEST(ProcTextTest, CounterDeltaAcrossOneWrap)
{
    struct Row {
        uint64_t previous, current, range, delta;
    };
    // In the second row the counter ran from 900 to 1000 and on to 50, so the delta is 1000 - 900
    // + 50 = 150.
    const Row rows[] = {
        {100, 250, 1000, 150},
        {900, 50, 1000, 150},   // wrapped at the range
        {900, 50, 0, 0},        // went back with no known range: nothing is made up
        {2000, 50, 1000, 0},    // a previous value above the range cannot be a wrap
        {7, 7, 1000, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.previous << " -> " << row.current);
        EXPECT_EQ(counterDelta(row.previous, row.current, row.range), row.delta);
    }
}

TEST(ProcTextTest, RealUidAndBootTime)
{
    EXPECT_EQ(statusRealUid("Name:\tbash\nUid:\t1000\t0\t0\t0\nGid:\t100\t100\t100\t100\n"), 1000u)
        << "the real id, not the effective one of a set-user-id program";
    EXPECT_EQ(statusRealUid("Name:\tbash\nGid:\t100\t100\t100\t100\n"), std::nullopt);
    // A Uid line whose first number cannot be read gives no id rather than 0, which would mean
    // root.
    EXPECT_EQ(statusRealUid("Uid:\tx\t0\n"), std::nullopt);
    EXPECT_EQ(bootTime("cpu  1 2 3 4\nintr 5\nctxt 6\nbtime 1700000000\nprocesses 7\n"), 1700000000);
    EXPECT_EQ(bootTime("cpu  1 2 3 4\n"), std::nullopt);
}
