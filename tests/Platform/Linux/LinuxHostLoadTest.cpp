/*
 * Compares LinuxHostLoad with figures worked out from captured proc and sys trees, then with rough
 * bounds on the machine that runs the tests. The paths go in through the constructor, so a tree
 * lacking a source shows how that reading answers when there is nothing to read.
 */
#include "TestPaths.h"
#include "Platform/Linux/LinuxHostLoad.h"

#include <gtest/gtest.h>

namespace {

const QString fixtures = QStringLiteral(SORVEL_FIXTURES "/linux-host/");

LinuxHostLoad hostOn(const QString& tree)
{
    return LinuxHostLoad(fixtures + tree + "/proc", fixtures + tree + "/sys");
}

} // namespace

TEST(LinuxHostLoadTest, ReadsTheFullTree)
{
    LinuxHostLoad host = hostOn("full");

    const auto ticks = host.cpuTicks();
    ASSERT_TRUE(ticks);
    // Both figures are sums of several counters, which must be neither left out nor counted twice.
    EXPECT_EQ(ticks->busy, 10132153u + 290696 + 3084719 + 0 + 25195);
    EXPECT_EQ(ticks->idle, 46828483u + 16683);

    // The sampler multiplies (wired + internal − purgeable + compressor) by the page size: that
    // product must come back as MemTotal − MemAvailable.
    const auto pages = host.vmPages();
    ASSERT_TRUE(pages);
    // Dividing by the page size and multiplying again rounds down to whole pages. The 6462192 KiB
    // in use are 1615548 pages of 4 KiB exactly, but 100971.75 pages of 64 KiB, where the fraction
    // is dropped.
    EXPECT_EQ((pages->wired + pages->internal - pages->purgeable + pages->compressor) * host.pageSize(),
              (16303428ull - 9841236ull) * 1024 / host.pageSize() * host.pageSize());
    EXPECT_EQ(host.physicalMemory(), 16303428ull * 1024);
    // Total less free: 524288 KiB, or 512 MiB.
    EXPECT_EQ(host.swapUsed(), (2097148ull - 1572860ull) * 1024);

    EXPECT_EQ(host.memoryPressureLevel(), 2);
    EXPECT_EQ(host.thermalState(), 1) << "zone0 passed its passive trip; fans and a disabled zone do not count";
    // A percentage of full speed: 2.21 / 3.4 is 0.65. The most restricted processor sets it.
    EXPECT_EQ(host.cpuSpeedLimit(), 65) << "cpu1 is capped at 2.21 of 3.4 GHz";
}

TEST(LinuxHostLoadTest, MissingSourcesAnswerUnavailable)
{
    LinuxHostLoad host = hostOn("bare");
    EXPECT_TRUE(host.cpuTicks());
    EXPECT_FALSE(host.vmPages()) << "no MemAvailable";
    EXPECT_FALSE(host.swapUsed());
    EXPECT_FALSE(host.memoryPressureLevel()) << "no PSI file";
    // Unlike the readings around it, a missing thermal source answers 0 and not an empty value.
    EXPECT_EQ(host.thermalState(), 0) << "no thermal zones";
    EXPECT_FALSE(host.cpuSpeedLimit());
    EXPECT_EQ(host.physicalMemory(), 4000000ull * 1024);

    LinuxHostLoad nothing(fixtures + "absent/proc", fixtures + "absent/sys", fixtures + "absent");
    EXPECT_FALSE(nothing.cpuTicks());
    EXPECT_FALSE(nothing.startupVolume());
    // Stays at 1 or more even with nothing to read, so a load can be divided by it.
    EXPECT_GE(nothing.activeProcessorCount(), 1.0);
}

TEST(LinuxHostLoadTest, IntelPstateLimitWinsOverFrequencyCaps)
{
    EXPECT_EQ(hostOn("pstate").cpuSpeedLimit(), 73);
}

// The default constructor reads the live system. Its values change all the time, so bounds and
// relations are checked instead of numbers.
TEST(LinuxHostLoadTest, RealMachine)
{
    LinuxHostLoad host;
    const auto volume = host.startupVolume();
    ASSERT_TRUE(volume);
    EXPECT_GT(volume->total, 0);
    EXPECT_GE(volume->available, 0);
    EXPECT_LE(volume->available, volume->total);

    const auto first = host.cpuTicks();
    ASSERT_TRUE(first);
    EXPECT_GT(first->busy + first->idle, 0u);
    const auto pages = host.vmPages();
    ASSERT_TRUE(pages);
    EXPECT_GT(pages->internal, 0u);
    EXPECT_LT(pages->internal * host.pageSize(), host.physicalMemory());
    EXPECT_GE(host.activeProcessorCount(), 1.0);
}
