/*
 * Checks how battery readings, registry capacities and a slower health report are merged into one
 * status, and how sleep blockers and brightness are filtered. Status and wear are computed by
 * static functions from plain values, so their tables need no fake. The report cache instead works
 * in the background on a thread pool: a call returns what is known and may start a read, and the
 * tests wait for the pool before they look at the result.
 */
#include "FakeClock.h"
#include "FakePowerSource.h"
#include "System/PowerInfo.h"

#include <QThreadPool>
#include <gtest/gtest.h>

namespace {

PowerSource::Battery battery(std::optional<int> current, std::optional<int> max, const char* state = "AC Power",
                             std::optional<int> timeToEmpty = {})
{
    return {current, max, QString(state), timeToEmpty, false};
}

TEST(PowerInfo, PercentAndTimeLeft)
{
    // The percentage is rounded, 1 of 8 being 12.5 and so 13. A maximum of 0 must not be divided
    // by; the current value is then taken as the percentage. Minutes appear only on battery and
    // above zero, since -1 marks an estimate still being made.
    struct Row {
        const char* what;
        PowerSource::Battery source;
        int percent;
        bool onBattery;
        std::optional<int> minutes;
    } rows[] = {
        {"57 of 100", battery(57, 100), 57, false, {}},
        {"1 of 3", battery(1, 3), 33, false, {}},
        {"1 of 8 rounds half up", battery(1, 8), 13, false, {}},
        {"max 0 takes the current", battery(42, 0), 42, false, {}},
        {"missing keys", battery({}, {}), 0, false, {}},
        {"on battery with estimate", battery(80, 100, "Battery Power", 95), 80, true, 95},
        {"on battery still estimating", battery(80, 100, "Battery Power", -1), 80, true, {}},
        {"on battery zero", battery(80, 100, "Battery Power", 0), 80, true, {}},
        {"on adapter ignores estimate", battery(80, 100, "AC Power", 95), 80, false, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const BatteryStatus s = PowerInfo::status(r.source, {}, std::nullopt);
        EXPECT_EQ(s.percent, r.percent);
        EXPECT_EQ(s.onBattery, r.onBattery);
        EXPECT_EQ(s.minutesRemaining, r.minutes);
        EXPECT_FALSE(s.condition.has_value());
    }
}

TEST(PowerInfo, WearFromTheRegistry)
{
    using R = PowerSource::BatteryRegistry;
    // Nominal capacity is preferred, then the raw maximum, then maxCapacity if above 100, because
    // a value of 100 there is a percentage and 100 / 5000 would show a new battery as nearly dead.
    // The result is capped at 1: 5200 / 5000 is not 1.04.
    struct Row {
        const char* what;
        std::optional<R> registry;
        std::optional<double> health;
    } rows[] = {
        {"no registry", std::nullopt, std::nullopt},
        {"nominal against design", R{.designCapacity = 5500, .nominalChargeCapacity = 5000}, 5000.0 / 5500},
        {"raw when no nominal", R{.designCapacity = 5000, .rawMaxCapacity = 4000}, 0.8},
        {"max 100 is a percentage", R{.designCapacity = 5000, .maxCapacity = 100}, std::nullopt},
        {"max above 100 is a capacity", R{.designCapacity = 5000, .maxCapacity = 4500}, 0.9},
        {"above design is capped", R{.designCapacity = 5000, .nominalChargeCapacity = 5200}, 1.0},
        {"zero design", R{.designCapacity = 0, .nominalChargeCapacity = 5200}, std::nullopt},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const auto wear = PowerInfo::wearFigures(r.registry);
        // Stops the test on a mismatch, since the next step dereferences the health value.
        ASSERT_EQ(wear.health.has_value(), r.health.has_value());
        if (r.health) {
            EXPECT_NEAR(*wear.health, *r.health, 1e-9);
        }
    }
    // The cycle count is passed on even when no capacity is known.
    EXPECT_EQ(PowerInfo::wearFigures(R{.cycleCount = 321}).cycleCount, 321);
}

TEST(PowerInfo, ReportWinsOverTheRegistryOnceRead)
{
    const PowerInfo::WearFigures wear{0.8, 12};
    BatteryHealthReport report{BatteryCondition::serviceRecommended, 0.75, "Service Recommended"};
    BatteryStatus s = PowerInfo::status(battery(50, 100), wear, report);
    EXPECT_EQ(s.health, 0.75);
    EXPECT_EQ(s.condition, BatteryCondition::serviceRecommended);
    EXPECT_EQ(s.cycleCount, 12);

    // The merge goes field by field: a report without a capacity lets the registry's 0.8 show
    // again.
    report.maximumCapacity.reset();
    EXPECT_EQ(PowerInfo::status(battery(50, 100), wear, report).health, 0.8);
}

TEST(BatteryHealthReport, ReportTexts)
{
    // Accepted values run from 1 to 100, with an optional space before the sign. 0% is treated as
    // unreadable, not as a dead battery.
    const std::pair<const char*, std::optional<double>> capacities[] = {
        {"87%", 0.87}, {"100%", 1.0}, {"0%", std::nullopt}, {"101%", std::nullopt},
        {"%", std::nullopt}, {"", std::nullopt}, {"87 %", 0.87},
    };
    for (auto [text, expected] : capacities)
        EXPECT_EQ(BatteryHealthReport::parseMaximumCapacity(text), expected) << text;

    EXPECT_EQ(BatteryHealthReport::fromReport({"Good", QString("90%")})->condition, BatteryCondition::normal);
    EXPECT_EQ(BatteryHealthReport::fromReport({"Overheat", {}})->condition, BatteryCondition::serviceRecommended);
    // Without a condition text there is no report at all, even if the capacity could be read.
    EXPECT_FALSE(BatteryHealthReport::fromReport({"", QString("90%")}).has_value());
}

TEST(BatteryHealthReport, CacheRefreshesInTheBackgroundAtMostEvery1800Seconds)
{
    FakePowerSource power;
    FakeClock clock;
    QThreadPool pool;
    BatteryHealthReport::Cache cache(power, clock, &pool);
    power.report = PowerSource::BatteryReport{"Good", QString("91%")};

    EXPECT_FALSE(cache.cached().has_value()) << "the first call never waits";
    // Makes the background read finish, so the next checks do not depend on thread timing.
    pool.waitForDone();
    ASSERT_TRUE(cache.cached().has_value());
    EXPECT_EQ(cache.cached()->maximumCapacity, 0.91);
    EXPECT_EQ(power.reportReads, 1);

    // The pool is idle at this point, so the fake is not changed while a read is using it.
    power.report.reset(); // the next read fails
    clock.advance(1801);
    EXPECT_TRUE(cache.cached().has_value());
    pool.waitForDone();
    EXPECT_EQ(cache.cached()->raw, "Good") << "a failed read keeps the previous report";
    EXPECT_EQ(power.reportReads, 2);

    // This is 1000 s after the failed read but 2801 s after the good one. Timing the wait from the
    // last success would start a third read here.
    clock.advance(1000);
    (void)cache.cached();
    pool.waitForDone();
    EXPECT_EQ(power.reportReads, 2) << "a failed read also waits 1800 s";
}

TEST(PowerInfo, SleepPreventersAndDisplay)
{
    FakePowerSource power;
    FakeClock clock;
    QThreadPool pool;
    PowerInfo info(power, clock, &pool);
    // Process 1 only keeps the disk awake and does not count; process 2 counts through its second
    // assertion.
    power.assertions = {{1, {"PreventDiskIdle"}},
                        {2, {"PreventDiskIdle", "NoDisplaySleepAssertion"}},
                        {3, {"PreventSystemSleep"}},
                        {4, {}}};
    EXPECT_EQ(info.sleepPreventingPIDs(), (QSet<int32_t>{2, 3}));

    power.level = 0.4f;
    EXPECT_FALSE(info.brightness().has_value()) << "no built-in display";
    power.display = 1;
    EXPECT_EQ(info.brightness(), 0.4f);
    EXPECT_FALSE(info.battery().has_value());
    // Lets work started through the pool end while the fakes it may use still exist.
    pool.waitForDone();
}

} // namespace
