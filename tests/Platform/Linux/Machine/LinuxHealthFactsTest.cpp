/*
 * Checks uptime, swap in use and heat sources as read from proc and sys trees, then runs a health
 * checker over such facts. The first tests copy a fixture tree, rewrite or remove single files and
 * ask again, so a row states just what differs from the fixture. The last one starts many passes
 * on a thread pool and takes their answers through the main thread's event loop. That loop has to
 * be turned by the test itself, or no answer would arrive.
 */
#include "TestPaths.h"
#include "Platform/Linux/Machine/LinuxHealthFacts.h"

#include "Core/LaterTurn.h"
#include "Platform/Linux/Services/UDisksClient.h"
#include "System/HealthChecker.h"

#include "FakeClock.h"
#include "FakeTimers.h"
#include "FixtureCopy.h"
#include "WaitUntil.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <functional>

TEST(LinuxHealthFactsTest, UptimeAndSwapFromProc)
{
    FixtureCopy tree("linux-host/bare");
    tree.write(QStringLiteral("proc/uptime"), "350735.47 1371092.13\n");
    tree.write(QStringLiteral("proc/meminfo"), "MemTotal:       16000000 kB\nSwapTotal:       2097148 kB\n"
                                               "SwapFree:        1048572 kB\n");
    LinuxHealthFacts facts(tree.path(QStringLiteral("proc")), tree.path(QStringLiteral("sys")));
    // Uptime is the first figure of the line. The second is idle time summed over the cores, which
    // can be the larger one, as here.
    EXPECT_DOUBLE_EQ(*facts.uptime(), 350735.47);
    // Total less free, turned from kB into bytes: 2097148 − 1048572 = 1048576 kB, which is 1 GiB.
    EXPECT_EQ(facts.swapUsed(), uint64_t(1048576) * 1024);

    // Each row spoils both files at once: an uptime that is no number and one below zero, a
    // meminfo without swap lines and one whose total does not parse although its free line does.
    // The answer has to be empty, since a zero would read as a machine just started or one with no
    // swap in use.
    const struct {
        const char* uptime;
        const char* meminfo;
    } unreadable[] = {
        {"garbage\n", "MemTotal: 1 kB\n"},
        {"-5 1\n", "SwapTotal: x kB\nSwapFree: 1 kB\n"},
    };
    for (const auto& row : unreadable) {
        SCOPED_TRACE(row.uptime);
        // The facts object stays the same while the files change under it, so an answer kept from
        // the first reading would fail here.
        tree.write(QStringLiteral("proc/uptime"), row.uptime);
        tree.write(QStringLiteral("proc/meminfo"), row.meminfo);
        EXPECT_EQ(facts.uptime(), std::nullopt);
        EXPECT_EQ(facts.swapUsed(), std::nullopt);
    }
    tree.remove(QStringLiteral("proc/uptime"));
    tree.remove(QStringLiteral("proc/meminfo"));
    EXPECT_EQ(facts.uptime(), std::nullopt);
    EXPECT_EQ(facts.swapUsed(), std::nullopt);
}

TEST(LinuxHealthFactsTest, HeatSourcesFromZonesAndCaps)
{
    using Sources = HealthFacts::HeatSources;
    // In these rows the first flag follows a working passive trip, and the second a hot or
    // critical trip or a frequency cap. That is why caps alone give {false, true}, and why a row
    // that is about trips removes sys/devices first.
    const struct {
        const char* name;
        std::function<void(const FixtureCopy&)> change;
        Sources sources;
    } rows[] = {
        {"passive and hot trips", [](const FixtureCopy&) {}, Sources{true, true}},
        {"critical only, no caps",
         [](const FixtureCopy& t) {
             t.remove(QStringLiteral("sys/class/thermal/thermal_zone0"));
             t.remove(QStringLiteral("sys/devices"));
             // The zone gets a temperature along with its trip, because trips on a zone that has
             // none do not count, as a later row shows.
             t.write(QStringLiteral("sys/class/thermal/thermal_zone3/temp"), "40000\n");
             t.write(QStringLiteral("sys/class/thermal/thermal_zone3/trip_point_0_type"), "critical\n");
             t.write(QStringLiteral("sys/class/thermal/thermal_zone3/trip_point_0_temp"), "105000\n");
         },
         Sources{false, true}},
        // A passive trip at 0 is switched off, and a disabled zone does not count.
        {"none",
         [](const FixtureCopy& t) {
             // The caps go as well: left in place they would set the second flag whatever the
             // zones say.
             t.remove(QStringLiteral("sys/devices"));
             t.write(QStringLiteral("sys/class/thermal/thermal_zone0/mode"), "disabled\n");
             t.write(QStringLiteral("sys/class/thermal/thermal_zone1/trip_point_0_type"), "passive\n");
             t.write(QStringLiteral("sys/class/thermal/thermal_zone1/trip_point_0_temp"), "0\n");
         },
         Sources{false, false}},
        // zone0 holds the only passive and hot trips; zone2's critical trip is on a disabled zone.
        {"the only trips on a disabled zone",
         [](const FixtureCopy& t) {
             t.remove(QStringLiteral("sys/devices"));
             t.write(QStringLiteral("sys/class/thermal/thermal_zone0/mode"), "disabled\n");
         },
         Sources{false, false}},
        {"a zone that says nothing of its mode is on",
         [](const FixtureCopy& t) {
             t.remove(QStringLiteral("sys/devices"));
             t.remove(QStringLiteral("sys/class/thermal/thermal_zone0/mode"));
         },
         Sources{true, true}},
        {"trips on a zone without a temperature",
         [](const FixtureCopy& t) {
             t.remove(QStringLiteral("sys/devices"));
             t.remove(QStringLiteral("sys/class/thermal/thermal_zone0/temp"));
         },
         Sources{false, false}},
        {"frequency caps only",
         [](const FixtureCopy& t) { t.remove(QStringLiteral("sys/class/thermal/thermal_zone0")); },
         Sources{false, true}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh copy for each row, so that files removed by one row are back for the next.
        FixtureCopy tree("linux-host/full");
        row.change(tree);
        LinuxHealthFacts facts(tree.path(QStringLiteral("proc")), tree.path(QStringLiteral("sys")));
        EXPECT_EQ(facts.heatSources(), row.sources);
    }
    // These two trees are read in place, since nothing here changes them.
    LinuxHealthFacts pstate(QStringLiteral(SORVEL_FIXTURES "/linux-host/pstate/proc"),
                            QStringLiteral(SORVEL_FIXTURES "/linux-host/pstate/sys"));
    EXPECT_EQ(pstate.heatSources(), (Sources{false, true}));
    LinuxHealthFacts bare(QStringLiteral(SORVEL_FIXTURES "/linux-host/bare/proc"),
                          QStringLiteral(SORVEL_FIXTURES "/linux-host/bare/sys"));
    EXPECT_EQ(bare.heatSources(), (Sources{false, false}));
}

// Passes whose disk reads answer at once, as on a machine without disks to list: each pass completes
// once. A worker finishing while its answer was being awaited used to run the continuation twice, the
// second time on a spent promise, and the app crashed in the health pass a while after start.
TEST(LinuxHealthFactsTest, PassesOnQuickWorkersEachCompleteOnce)
{
    FixtureCopy tree("linux-host/bare");
    // Declared before the facts and the checker, which hold its address, so it is destroyed after
    // them.
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    // A connection object made from a name that was never connected is a disconnected one, so
    // there is no service to wait for and the disk answers come at once.
    auto disks = std::make_shared<UDisksClient>(QDBusConnection(QStringLiteral("sorvel-no-bus")));
    LinuxHealthFacts facts(tree.path(QStringLiteral("proc")), tree.path(QStringLiteral("sys")), disks,
                           tree.path(QStringLiteral("dev")), &pool);
    FakeClock clock;
    FakeTimers timers(clock);
    HealthChecker checker(facts, {}, {}, timers, &pool);
    QObject context;
    constexpr int passes = 40'000;
    int completed = 0;
    for (int i = 0; i < passes; ++i) {
        takeOnLaterTurn(checker.read(&context), &context, [&completed](const HealthReadings&) { ++completed; });
        // A turn of the loop on every eighth pass delivers some answers while later passes are
        // still being started, so starting and finishing overlap.
        if (i % 8 == 0)
            QCoreApplication::processEvents();
    }
    // A lost pass leaves the count below 40,000 until the minute is up, and the count is then
    // printed.
    EXPECT_TRUE(waitUntil([&] { return completed == passes; }, 60'000)) << completed;
    // The pool's own destructor waits too, but it runs after those of the checker and the facts,
    // which a task still finishing may be using.
    pool.waitForDone();
}
