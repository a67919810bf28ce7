/*
 * Checks the load figures read from proc and sys: processor ticks, memory, swap, pressure, thermal
 * state and speed limit. Fixed trees give exact numbers for a full machine and a sparse one, and a
 * temporary tree is rewritten between readings to show that one host object follows the changes.
 * The last test reads the running machine and so checks only how its figures relate to each other.
 */
#include "TestPaths.h"
#include "Platform/Linux/Machine/LinuxHostLoad.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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
    EXPECT_EQ(ticks->busy, 10132153u + 290696 + 3084719 + 0 + 25195);
    // Idle adds two counters, 46828483 + 16683 = 46845166. Neither may turn up in busy as well, or
    // the same time would count twice.
    EXPECT_EQ(ticks->idle, 46828483u + 16683);

    // The sampler multiplies (wired + internal − purgeable + compressor) by the page size: that
    // product must come back as MemTotal − MemAvailable.
    const auto pages = host.vmPages();
    ASSERT_TRUE(pages);
    // Dividing and multiplying by the page size drops a last part page. The difference is 6462192
    // kB: 1615548 whole pages of 4 KiB, but 100971.75 pages of 64 KiB, where the fraction is lost.
    EXPECT_EQ((pages->wired + pages->internal - pages->purgeable + pages->compressor) * host.pageSize(),
              (16303428ull - 9841236ull) * 1024 / host.pageSize() * host.pageSize());
    EXPECT_EQ(host.physicalMemory(), 16303428ull * 1024);
    // 2097148 − 1572860 = 524288 kB, which is 512 MiB.
    EXPECT_EQ(host.swapUsed(), (2097148ull - 1572860ull) * 1024);

    EXPECT_EQ(host.memoryPressureLevel(), 2);
    EXPECT_EQ(host.thermalState(), 1) << "zone0 passed its passive trip; fans and a disabled zone do not count";
    EXPECT_EQ(host.cpuSpeedLimit(), 65) << "cpu1 is capped at 2.21 of 3.4 GHz";
}

TEST(LinuxHostLoadTest, MissingSourcesAnswerUnavailable)
{
    LinuxHostLoad host = hostOn("bare");
    // Each source fails alone: this tree still gives ticks and total memory while its neighbours
    // are empty. Thermal state differs from the others in that having no zones is an answer, 0,
    // and not a missing one.
    EXPECT_TRUE(host.cpuTicks());
    EXPECT_FALSE(host.vmPages()) << "no MemAvailable";
    EXPECT_FALSE(host.swapUsed());
    EXPECT_FALSE(host.memoryPressureLevel()) << "no PSI file";
    EXPECT_EQ(host.thermalState(), 0) << "no thermal zones";
    EXPECT_FALSE(host.cpuSpeedLimit());
    EXPECT_EQ(host.physicalMemory(), 4000000ull * 1024);

    LinuxHostLoad nothing(fixtures + "absent/proc", fixtures + "absent/sys", fixtures + "absent");
    EXPECT_FALSE(nothing.cpuTicks());
    EXPECT_FALSE(nothing.startupVolume());
    // Even with no files to read the processor count stays at one or more.
    EXPECT_GE(nothing.activeProcessorCount(), 1.0);
}

// The zones and frequency files are listed once in a while, but every reading sees the temperatures
// and caps of now.
TEST(LinuxHostLoadTest, EachReadingSeesTheTemperaturesAndCapsOfNow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString sys = dir.filePath("sys");
    const auto write = [&](const QString& file, const QByteArray& text) {
        QDir().mkpath(QFileInfo(sys + "/" + file).path());
        // Truncating matters when a shorter value follows a longer one: 40000 written over 101000
        // would otherwise keep its last digit.
        QFile f(sys + "/" + file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    write("class/thermal/thermal_zone0/temp", "91000\n");
    write("class/thermal/thermal_zone0/trip_point_0_type", "passive\n");
    write("class/thermal/thermal_zone0/trip_point_0_temp", "90000\n");
    write("class/thermal/thermal_zone0/trip_point_1_type", "hot\n");
    write("class/thermal/thermal_zone0/trip_point_1_temp", "100000\n");
    write("devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "3400000\n");
    write("devices/system/cpu/cpu0/cpufreq/scaling_max_freq", "3400000\n");
    // Built once the files exist and kept through all rounds, so a value remembered from an
    // earlier round shows up as a mismatch.
    LinuxHostLoad host(fixtures + "full/proc", sys);

    // The trips lie at 90000 and 100000: 91000 has passed the passive one (1), 101000 the hot one
    // too (2), 40000 neither (0). The limit is the cap as a percentage of the 3400000 maximum, so
    // 1700000 gives 50 and 2210000 gives 65.
    const struct {
        const char* temperature;
        const char* cap;
        int thermal;
        int limit;
    } rows[] = {
        {"91000", "3400000", 1, 100},
        {"101000", "1700000", 2, 50},
        {"40000", "3400000", 0, 100},
        {"95000", "2210000", 1, 65},
    };
    // Ten times through the four rows. The cap differs from each round to the next, so a stale one
    // cannot pass by chance.
    for (int round = 0; round < 40; ++round) {
        const auto& row = rows[round % std::size(rows)];
        SCOPED_TRACE(round);
        write("class/thermal/thermal_zone0/temp", row.temperature);
        write("devices/system/cpu/cpu0/cpufreq/scaling_max_freq", row.cap);
        EXPECT_EQ(host.thermalState(), row.thermal);
        EXPECT_EQ(host.cpuSpeedLimit(), row.limit);
    }
}

TEST(LinuxHostLoadTest, IntelPstateLimitWinsOverFrequencyCaps)
{
    EXPECT_EQ(hostOn("pstate").cpuSpeedLimit(), 73);
}

TEST(LinuxHostLoadTest, RealMachine)
{
    LinuxHostLoad host;
    const auto volume = host.startupVolume();
    ASSERT_TRUE(volume);
    EXPECT_GT(volume->total, 0);
    // A full disk has nothing available, so zero is allowed here but not for the total.
    EXPECT_GE(volume->available, 0);
    EXPECT_LE(volume->available, volume->total);

    const auto first = host.cpuTicks();
    ASSERT_TRUE(first);
    EXPECT_GT(first->busy + first->idle, 0u);
    const auto pages = host.vmPages();
    ASSERT_TRUE(pages);
    EXPECT_GT(pages->internal, 0u);
    // Internal pages are part of the memory, so in bytes they stay below the whole; a mix-up of
    // pages, kB and bytes would tend to break this.
    EXPECT_LT(pages->internal * host.pageSize(), host.physicalMemory());
    EXPECT_GE(host.activeProcessorCount(), 1.0);
}
