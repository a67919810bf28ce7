/*
 * Checks what is made of a machine's power supplies, display connectors and backlights under sys,
 * and of what a power bus answers. The batteries and the display come from fixture trees, while
 * sleep locks and power profiles come from a fake bus handed to the power source. Tests that need
 * other battery values rewrite files in a copied tree and build a new source over it. Missing
 * hardware and a bus without an answer are covered next to the ordinary cases, since both have to
 * end in an empty or false result.
 */
#include "TestPaths.h"
#include "Platform/Linux/Machine/LinuxPowerSource.h"

#include "FixtureCopy.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Both fields start out empty, which is how a bus without logind or a profile daemon answers. The
// calls that change something are not overridden, as no test in this file makes them.
class FakePowerBus final : public PowerBus {
public:
    std::optional<QList<Inhibitor>> locks;
    std::optional<QStringList> profiles;
    std::optional<QList<Inhibitor>> inhibitors() override { return locks; }
    std::optional<QStringList> powerProfiles() override { return profiles; }
};

// The bus moves into the power source, so a test fills in its locks or profiles beforehand. The
// default argument is evaluated on each call and gives every source a silent bus of its own.
LinuxPowerSource powerOn(const char* tree, std::unique_ptr<FakePowerBus> bus = std::make_unique<FakePowerBus>())
{
    return LinuxPowerSource(QStringLiteral(SORVEL_FIXTURES "/linux-power/") + tree + "/sys", std::move(bus));
}

} // namespace

TEST(LinuxPowerSourceTest, BatteriesOfEachKind)
{
    struct Row {
        const char* tree;
        std::optional<PowerSource::Battery> battery;
        std::optional<PowerSource::BatteryRegistry> registry;
        std::optional<PowerSource::BatteryReport> report;
    };
    using B = PowerSource::Battery;
    using R = PowerSource::BatteryRegistry;
    using H = PowerSource::BatteryReport;
    // Charge is per cent of 100 and a time of −1 means there is none to tell. Registry figures are
    // in millionths, 50000000 being 50 Wh, or 5000000 being 5 Ah for a battery that counts charge.
    // The report's capacity is full over design, rounded: 60 of 70 is 85.7, so "86%". A full
    // charge above the design, 52 of 50 Wh, is passed on as it is.
    const Row rows[] = {
        // Discharging on energy figures: 28.5 Wh at 9.5 W is three hours; the mouse battery is ignored.
        {"laptop-energy", B{57, 100, "Battery Power", 180, false}, R{50000000, 45000000, {}, {}, 123}, std::nullopt},
        // Charge figures with a negatively signed drain, no capacity file, an empty first bay, a
        // driver that counts no cycles.
        {"laptop-charge", B{50, 100, "Battery Power", 120, false}, R{5000000, 4000000, {}, {}, {}}, H{"Good", "80%"}},
        // On the adapter, charging: no time left. Overheating passes with the moment: no report.
        {"laptop-ac", B{80, 100, "AC Power", -1, true}, R{50000000, 52000000, {}, {}, {}}, std::nullopt},
        // Two batteries as one: 36 of 60 Wh, 36 Wh at 5 W, 60 of 70 Wh of design, the more worn's
        // cycles, the one that is not well.
        {"laptop-two", B{60, 100, "Battery Power", 432, false}, R{70000000, 60000000, {}, {}, 300}, H{"Dead", "86%"}},
        // At 15 %, 9.5 Wh at 6 W, its panel at 800 of 1000.
        {"laptop-battery", B{15, 100, "Battery Power", 95, false}, R{70000000, 63000000, {}, {}, 210}, H{"Good", "90%"}},
        // A desktop with a wireless mouse has no battery of its own.
        {"desktop", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tree);
        LinuxPowerSource power = powerOn(row.tree);
        const auto battery = power.internalBattery();
        // Presence is compared first and ends the test on a mismatch, because the lines below
        // reach into both values. The desktop row relies on this: there both are empty and the
        // block is skipped.
        ASSERT_EQ(battery.has_value(), row.battery.has_value());
        if (battery) {
            EXPECT_EQ(battery->currentCapacity, row.battery->currentCapacity);
            EXPECT_EQ(battery->maxCapacity, row.battery->maxCapacity);
            EXPECT_EQ(battery->state, row.battery->state);
            EXPECT_EQ(battery->timeToEmpty, row.battery->timeToEmpty);
            EXPECT_EQ(battery->isCharging, row.battery->isCharging);
        }
        const auto registry = power.batteryRegistry();
        ASSERT_EQ(registry.has_value(), row.registry.has_value());
        if (registry) {
            // The two fields left empty in the rows are not compared.
            EXPECT_EQ(registry->designCapacity, row.registry->designCapacity);
            EXPECT_EQ(registry->nominalChargeCapacity, row.registry->nominalChargeCapacity);
            EXPECT_EQ(registry->cycleCount, row.registry->cycleCount);
        }
        const auto report = power.batteryReport();
        ASSERT_EQ(report.has_value(), row.report.has_value());
        if (report) {
            EXPECT_EQ(report->health, row.report->health);
            EXPECT_EQ(report->maximumCapacity, row.report->maximumCapacity);
        }
    }
}

// A driver that reports a tiny drain (or a nonsensical one) gives a bounded time, never an overflow.
TEST(LinuxPowerSourceTest, TimeToEmptyIsComputedWideAndClamped)
{
    struct Row {
        const char* energy;
        const char* power;
        int minutes;
    };
    // Minutes are energy × 60 / drain. 50000000 × 60 is already past the int limit of 2147483647,
    // and the largest 64-bit energy times 60 no longer fits in 64 bits. The sign of the drain is
    // dropped, but the lowest 64-bit number has no positive counterpart of the same width; as a
    // drain it is so large that 0 minutes remain.
    const Row rows[] = {
        {"50000000", "1", std::numeric_limits<int>::max()},          // 3,000,000,000 minutes
        {"50000000", "-1", std::numeric_limits<int>::max()},
        {"9223372036854775807", "1", std::numeric_limits<int>::max()},
        {"28500000", "-9223372036854775808", 0},
        {"28500000", "9500000", 180},
    };
    FixtureCopy copy("linux-power");
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.energy << " / " << row.power);
        // Energy and drain are both rewritten, so no row depends on the one before it.
        copy.write("laptop-energy/sys/class/power_supply/BAT0/energy_now", QByteArray(row.energy) + '\n');
        copy.write("laptop-energy/sys/class/power_supply/BAT0/power_now", QByteArray(row.power) + '\n');
        LinuxPowerSource power(copy.path("laptop-energy/sys"), std::make_unique<FakePowerBus>());
        const auto battery = power.internalBattery();
        ASSERT_TRUE(battery);
        EXPECT_EQ(battery->timeToEmpty, row.minutes);
    }
}

TEST(LinuxPowerSourceTest, BuiltInDisplayAndItsBacklight)
{
    LinuxPowerSource laptop = powerOn("laptop-ac");
    ASSERT_EQ(laptop.builtInDisplay(), 77u) << "the eDP panel, not the HDMI screen";
    // The −1 lies outside the range of a brightness, so a missing answer fails the comparison
    // instead of being dereferenced.
    EXPECT_FLOAT_EQ(laptop.brightness(77).value_or(-1), 0.3f) << "the firmware interface before the raw one";
    EXPECT_FALSE(laptop.brightness(81)) << "an external screen has no backlight here";

    LinuxPowerSource dsi = powerOn("laptop-charge");
    ASSERT_EQ(dsi.builtInDisplay(), 2u) << "no connector id: the connector's number";
    EXPECT_FLOAT_EQ(dsi.brightness(2).value_or(-1), 0.5f);

    EXPECT_FALSE(powerOn("desktop").builtInDisplay()) << "internal connector disconnected, no backlight";
    EXPECT_FALSE(powerOn("laptop-energy").builtInDisplay()) << "no connector at all";
}

TEST(LinuxPowerSourceTest, InhibitorsBecomeAssertions)
{
    using I = PowerBus::Inhibitor;
    // The fields stand in logind's order: what, who, why, mode, user, process. A delay lock only
    // postpones sleep, so it is left out; so are locks on the lid, the keys or shutdown, which do
    // not keep a machine awake, and a lock with process 0, which belongs to no process that could
    // be shown.
    const QList<I> locks = {
        {"sleep", "NetworkManager", "Preparing", "delay", 0, 800},
        {"sleep:idle", "Videos", "Playing", "block", 1000, 1200},
        {"sleep", "Videos", "Again", "block", 1000, 1200},
        {"idle", "gnome-session", "Inhibited", "block", 1000, 1300},
        {"handle-lid-switch:handle-power-key", "gsd-power", "Lid", "block", 1000, 1400},
        {"shutdown", "unattended-upgrades", "Upgrading", "block", 0, 1500},
        {"sleep", "nobody", "No process", "block", 0, 0},
    };
    // Process 1200 holds two locks, "sleep:idle" and "sleep". The first is split at the colon into
    // two assertions, and the second adds no duplicate.
    const QMap<int32_t, QStringList> expected = {
        {1200, {"PreventSystemSleep", "PreventUserIdleSystemSleep"}},
        {1300, {"PreventUserIdleSystemSleep"}},
    };
    EXPECT_EQ(LinuxPowerSource::assertionsFrom(locks), expected);

    auto bus = std::make_unique<FakePowerBus>();
    bus->locks = locks;
    // The same locks once more, now fetched from the bus, must give the same map as the direct
    // call above.
    EXPECT_EQ(powerOn("desktop", std::move(bus)).assertionsByProcess(), expected);
    EXPECT_TRUE(powerOn("desktop").assertionsByProcess().isEmpty()) << "no bus or no logind";
}

TEST(LinuxPowerSourceTest, LowPowerModeNeedsThePowerSaverProfile)
{
    struct Row {
        std::optional<QStringList> profiles;
        bool available;
    };
    // What counts is whether the list names power-saver. An empty list and no list at all both
    // mean the mode is not on offer.
    const Row rows[] = {
        {QStringList{"power-saver", "balanced", "performance"}, true},
        {QStringList{"balanced", "performance"}, false},
        {QStringList{}, false},
        {std::nullopt, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.profiles ? row.profiles->join(',').toStdString() : "no daemon");
        auto bus = std::make_unique<FakePowerBus>();
        bus->profiles = row.profiles;
        EXPECT_EQ(powerOn("desktop", std::move(bus)).lowPowerModeAvailable(), row.available);
    }
}

// Only a lasting fault is a condition: a battery that is hot or cold at the moment of reading is not
// one to replace.
TEST(LinuxPowerSourceTest, OnlyLastingFaultsAreAReport)
{
    const struct {
        const char* health;
        bool report;
    } rows[] = {
        {"Good", true},          {"Dead", true},     {"Unspecified failure", true}, {"Blown fuse", true},
        {"Cell imbalance", true}, {"Hot", false},    {"Cold", false},               {"Overheat", false},
        {"Over voltage", false},  {"Unknown", false}, {"", false},
    };
    FixtureCopy tree("linux-power/laptop-ac");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.health);
        // This battery overheats in the fixture, so its health is replaced for every row, the good
        // ones included.
        tree.write(QStringLiteral("sys/class/power_supply/BAT0/health"), QByteArray(row.health) + '\n');
        LinuxPowerSource power(tree.path(QStringLiteral("sys")), std::make_unique<FakePowerBus>());
        const auto report = power.batteryReport();
        ASSERT_EQ(report.has_value(), row.report);
        if (report) {
            // The kernel's own wording is passed on unchanged.
            EXPECT_EQ(report->health, QString::fromLatin1(row.health));
        }
    }
}
