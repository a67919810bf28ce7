/*
 * Tests how package energy is read and divided among processes. EnergyShare works in rounds:
 * startRound takes the running totals, then bill is called per process and returns what that
 * process has been charged so far. RaplEnergy supplies such a running total from powercap files,
 * which are rewritten here between two readings.
 */
#include "TestPaths.h"
#include "Platform/Linux/Processes/EnergyShare.h"
#include "Platform/Linux/Processes/RaplEnergy.h"

#include "FixtureCopy.h"

#include <gtest/gtest.h>

TEST(EnergyShareTest, BillsPackageEnergyByProcessorShare)
{
    // All inputs are running counters, not differences, and the billed columns are totals since
    // the first round.
    struct Step {
        const char* what;
        uint64_t energyNj, busyTicks;
        uint64_t cpuA, cpuB;
        uint64_t billedA, billedB;
    };
    // Second round: 10000 nJ over 100 busy ticks is 100 nJ a tick, so 30 and 70 ticks cost 3000
    // and 7000. Fourth: A moved 20 ticks while the total moved 10, so it pays for 10, the full
    // 1000. Last: B goes from 150 to 200 and pays 50 x 100 = 5000 more, so the counters were taken
    // over even in the round before, which billed nothing.
    const Step steps[] = {
        {"first round: nothing to compare", 1'000, 100, 10, 50, 0, 0},
        {"A used 30 of 100 busy ticks, B 70", 11'000, 200, 40, 120, 3'000, 7'000},
        {"nobody was busy: nothing billed", 15'000, 200, 40, 120, 3'000, 7'000},
        {"a process reading ahead of the total is capped at all of it", 16'000, 210, 60, 120, 4'000, 7'000},
        {"package counter went back: nothing billed, bills never shrink", 500, 300, 100, 150, 4'000, 7'000},
        {"processor time went back: nothing billed to that process", 10'500, 400, 90, 200, 4'000, 12'000},
    };
    // One object for all steps, as each row is measured against the row before it.
    EnergyShare share;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        share.startRound(step.energyNj, step.busyTicks);
        EXPECT_EQ(share.bill(100, 7, step.cpuA), step.billedA);
        EXPECT_EQ(share.bill(200, 9, step.cpuB), step.billedB);
    }
}

TEST(EnergyShareTest, ReusedPidAndMissedRoundsStartAfresh)
{
    EnergyShare share;
    share.startRound(0, 0);
    (void)share.bill(100, 7, 0);
    share.startRound(1'000, 100);
    ASSERT_EQ(share.bill(100, 7, 100), 1'000u);

    share.startRound(2'000, 200);
    EXPECT_EQ(share.bill(100, 8, 5'000), 0u) << "same pid, another process";

    // Process 100/7 was not seen in the last round: its account is gone, it starts from nothing.
    share.startRound(3'000, 300);
    // The round at 3000 passed without a bill for 100/7, so this reading only sets a new starting
    // point.
    share.startRound(4'000, 400);
    EXPECT_EQ(share.bill(100, 7, 400), 0u);
}

TEST(EnergyShareTest, RaplPackagesAreSummedAndUnwrapped)
{
    FixtureCopy copy("linux-procs");
    const QString zones = "sys/class/powercap/";
    copy.write(zones + "intel-rapl:0/energy_uj", "262143000000\n");
    copy.write(zones + "intel-rapl:0/max_energy_range_uj", "262143328850\n");
    copy.write(zones + "intel-rapl:1/energy_uj", "1000\n");
    copy.write(zones + "intel-rapl:1/max_energy_range_uj", "262143328850\n");
    // Parts of a package and its MMIO view are inside the package figures already.
    copy.write(zones + "intel-rapl:0:0/energy_uj", "5\n");
    copy.write(zones + "intel-rapl-mmio:0/energy_uj", "5\n");

    RaplEnergy rapl(copy.path("sys"));
    ASSERT_TRUE(rapl.available());
    // The first reading is the baseline, whatever the counters show.
    EXPECT_EQ(rapl.totalNj(), 0u);

    copy.write(zones + "intel-rapl:0/energy_uj", "171150\n"); // wrapped: 328850 + 171150 = 500000
    copy.write(zones + "intel-rapl:1/energy_uj", "251000\n");
    copy.write(zones + "intel-rapl:0:0/energy_uj", "999999\n");
    copy.write(zones + "intel-rapl-mmio:0/energy_uj", "999999\n");
    // The second package moved 251000 - 1000 = 250000. Files count microjoules, hence the factor
    // 1000, and the large jumps in the subzone and the MMIO zone must not show up in the sum.
    EXPECT_EQ(rapl.totalNj(), (500'000u + 250'000u) * 1000);

    EXPECT_FALSE(RaplEnergy(QStringLiteral(SORVEL_FIXTURES "/linux-procs/sys")).available());
}
