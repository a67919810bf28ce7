/*
 * Reads battery, adapter and backlight state from sysfs attributes, and goes through the bus
 * object for sleep inhibitors, power profiles and writing the brightness. The battery methods each
 * start from batteryDir() and answer nothing when it finds no battery. Both brightness methods go
 * through backlight(), which first checks the display number against builtInDisplay(). No reading
 * is kept between calls, so each answer reflects the files at that moment.
 */
#include "Platform/Linux/LinuxPowerSource.h"

#include "Platform/Linux/ProcFile.h"
#include "Platform/Linux/SystemPowerBus.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <cmath>
#include <cstdlib>

namespace {

std::optional<QByteArray> attribute(const QString& dir, const char* name)
{
    return ProcFile::firstLine(dir + QLatin1Char('/') + QLatin1String(name));
}

std::optional<int64_t> numberAt(const QString& dir, const char* name)
{
    return ProcFile::number(dir + QLatin1Char('/') + QLatin1String(name));
}

// Full and design capacity from one family of attributes: energy (µWh) where the driver has it,
// else charge (µAh); the two are never mixed.
struct Capacities {
    std::optional<int64_t> full;
    std::optional<int64_t> design;
    std::optional<int64_t> now;
};

// Either energy_full or energy_full_design settles the choice for all three fields: a missing
// energy_now then stays empty even where charge_now exists.
Capacities capacities(const QString& battery)
{
    const bool energy = numberAt(battery, "energy_full").has_value() || numberAt(battery, "energy_full_design").has_value();
    if (energy)
        return {numberAt(battery, "energy_full"), numberAt(battery, "energy_full_design"), numberAt(battery, "energy_now")};
    return {numberAt(battery, "charge_full"), numberAt(battery, "charge_full_design"), numberAt(battery, "charge_now")};
}

// Turns zero and negative readings into no value, so they never reach the registry as a capacity
// or a count.
std::optional<int64_t> positive(std::optional<int64_t> value)
{
    return value && *value > 0 ? value : std::nullopt;
}

} // namespace

// A null bus selects the system one, so the other methods can call m_bus without a check.
LinuxPowerSource::LinuxPowerSource(QString sysRoot, std::unique_ptr<PowerBus> bus)
    : m_sysRoot(std::move(sysRoot))
    , m_bus(bus ? std::move(bus) : std::make_unique<SystemPowerBus>())
{
}

LinuxPowerSource::~LinuxPowerSource() = default;

QString LinuxPowerSource::batteryDir() const
{
    // The machine's own battery: not the battery of a mouse or a headset (scope "Device"), and not an
    // empty battery bay.
    const QDir dir(m_sysRoot + QStringLiteral("/class/power_supply"));
    // Sorting by name keeps the choice stable on a machine with several batteries: BAT0 is taken
    // before BAT1.
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString supply = dir.filePath(name);
        // A supply with no scope or present value still qualifies, because an empty optional
        // equals neither "Device" nor 0. A missing type, on the other hand, rules the supply out.
        if (attribute(supply, "type") != QByteArray("Battery") || attribute(supply, "scope") == QByteArray("Device")
            || numberAt(supply, "present") == 0)
            continue;
        return supply;
    }
    return {};
}

// One supply that is neither a battery nor part of a device is enough, if it is online. A missing
// online value counts as offline, and values above 1 count as online, since USB supplies can
// report 2.
bool LinuxPowerSource::adapterOnline() const
{
    const QDir dir(m_sysRoot + QStringLiteral("/class/power_supply"));
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot)) {
        const QString supply = dir.filePath(name);
        if (attribute(supply, "type") == QByteArray("Battery") || attribute(supply, "scope") == QByteArray("Device"))
            continue;
        if (numberAt(supply, "online").value_or(0) > 0)
            return true;
    }
    return false;
}

std::optional<PowerSource::Battery> LinuxPowerSource::internalBattery()
{
    const QString battery = batteryDir();
    if (battery.isEmpty())
        return std::nullopt;
    // A missing status becomes empty text, which is neither "Discharging" nor "Charging": the
    // battery then shows as on AC power and not charging.
    const QByteArray status = attribute(battery, "status").value_or(QByteArray());
    const bool discharging = status == "Discharging";

    Battery result;
    // The current capacity is a percentage on both paths below, hence the fixed maximum of 100.
    result.maxCapacity = 100;
    if (const std::optional<int64_t> percent = numberAt(battery, "capacity")) {
        result.currentCapacity = int(std::clamp<int64_t>(*percent, 0, 100));
    } else {
        // Without the driver's own percentage it is worked out from the amounts: 30000000 of
        // 48000000 is 62.5, which rounds to 63. The clamp covers a battery that reads above its
        // full capacity.
        const Capacities c = capacities(battery);
        if (c.now && c.full && *c.full > 0)
            result.currentCapacity = int(std::clamp<int64_t>(std::llround(double(*c.now) * 100.0 / double(*c.full)), 0, 100));
    }
    // Battery power needs both conditions. A battery that drains while the adapter is online still
    // counts as AC power, and so does one that is not discharging when no adapter is seen.
    result.state = !adapterOnline() && discharging ? QStringLiteral("Battery Power") : QStringLiteral("AC Power");
    result.isCharging = status == "Charging";

    // Hours left = charge left ÷ rate of drain; some drivers sign the drain negative.
    result.timeToEmpty = -1;
    // The -1 set above stays when the battery is not draining or its readings cannot be used.
    if (discharging) {
        std::optional<int64_t> left = numberAt(battery, "energy_now");
        std::optional<int64_t> rate = numberAt(battery, "power_now");
        // Both values are replaced together, so energy is never divided by a current. µWh over µW
        // and µAh over µA each give hours.
        if (!left || !rate) {
            left = numberAt(battery, "charge_now");
            rate = numberAt(battery, "current_now");
        }
        // A zero rate would divide by zero, and a negative amount would turn huge as an unsigned
        // number. The sign of the rate is dropped in unsigned arithmetic, which also works for the
        // smallest int64_t, whose positive counterpart does not fit the signed type.
        if (left && rate && *rate != 0 && *left >= 0) {
            // A driver that reports a tiny drain would give more minutes than an int holds.
            const uint64_t drain = *rate < 0 ? 0 - uint64_t(*rate) : uint64_t(*rate);
            // The 128-bit type holds the amount times 60 without overflow, and adding half the
            // drain rounds to the nearest minute: 30000000 µWh at -7000000 µW is 257.14 minutes,
            // stored as 257.
            const unsigned __int128 minutes = (static_cast<unsigned __int128>(*left) * 60 + drain / 2) / drain;
            result.timeToEmpty = int(std::min<unsigned __int128>(minutes, std::numeric_limits<int>::max()));
        }
    }
    return result;
}

// With a battery present the registry is returned even if all its fields are empty; only a missing
// battery gives no registry.
std::optional<PowerSource::BatteryRegistry> LinuxPowerSource::batteryRegistry()
{
    const QString battery = batteryDir();
    if (battery.isEmpty())
        return std::nullopt;
    const Capacities c = capacities(battery);
    BatteryRegistry registry;
    registry.designCapacity = positive(c.design);
    registry.nominalChargeCapacity = positive(c.full);
    // Many drivers have no cycle counter and show 0 for it.
    registry.cycleCount = positive(numberAt(battery, "cycle_count"));
    return registry;
}

std::optional<PowerSource::BatteryReport> LinuxPowerSource::batteryReport()
{
    const QString battery = batteryDir();
    if (battery.isEmpty())
        return std::nullopt;
    const std::optional<QByteArray> health = attribute(battery, "health");
    // Only a lasting fault is a condition of the battery. "Hot", "Cold", "Over voltage" and the like
    // pass with the moment, and "Unknown" is a driver that cannot tell: none of them is a report.
    static const QByteArrayList lasting = {"Dead", "Unspecified failure", "Blown fuse", "Cell imbalance"};
    if (!health || (*health != "Good" && !lasting.contains(*health)))
        return std::nullopt;
    BatteryReport report;
    report.health = QString::fromUtf8(*health);
    const Capacities c = capacities(battery);
    // The report keeps its health text when the capacities are missing or unusable; only the
    // percentage is then left out. A full capacity of 45000000 against a design of 50000000 gives
    // "90%".
    if (c.full && c.design && *c.design > 0 && *c.full >= 0) {
        // A new battery may hold a little more than its design; that is full health, not more.
        const int64_t percent = std::min<int64_t>(100, std::llround(double(*c.full) * 100.0 / double(*c.design)));
        report.maximumCapacity = QStringLiteral("%1%").arg(percent);
    }
    return report;
}

// Groups the locks by process and names each kind once. An inhibitor of process 812 with
// "sleep:idle" gives 812 both types, and a second "idle" lock from it adds nothing.
QMap<int32_t, QStringList> LinuxPowerSource::assertionsFrom(const QList<PowerBus::Inhibitor>& inhibitors)
{
    QMap<int32_t, QStringList> byProcess;
    for (const PowerBus::Inhibitor& inhibitor : inhibitors) {
        // A "delay" lock only postpones sleep for a moment, so it is not counted. Process numbers
        // that are zero or too large for the map's signed key are skipped.
        if (inhibitor.mode != QLatin1String("block") || inhibitor.pid == 0 || inhibitor.pid > uint32_t(INT32_MAX))
            continue;
        const QStringList what = inhibitor.what.split(QLatin1Char(':'));
        // The lookup itself creates the entry, even for a lock on something else such as
        // "shutdown". The reference must not be used after the removal below.
        QStringList& types = byProcess[int32_t(inhibitor.pid)];
        const auto add = [&types](const QString& type) {
            if (!types.contains(type))
                types.append(type);
        };
        if (what.contains(QLatin1String("sleep")))
            add(QStringLiteral("PreventSystemSleep"));
        if (what.contains(QLatin1String("idle")))
            add(QStringLiteral("PreventUserIdleSystemSleep"));
        // Keeps processes with no sleep or idle lock out of the result; types added by an earlier
        // inhibitor of the same process keep the entry alive.
        if (types.isEmpty())
            byProcess.remove(int32_t(inhibitor.pid));
    }
    return byProcess;
}

// A bus that gives no answer reads the same as no inhibitors: an empty map.
QMap<int32_t, QStringList> LinuxPowerSource::assertionsByProcess()
{
    const std::optional<QList<PowerBus::Inhibitor>> inhibitors = m_bus->inhibitors();
    return inhibitors ? assertionsFrom(*inhibitors) : QMap<int32_t, QStringList>();
}

bool LinuxPowerSource::lowPowerModeAvailable()
{
    const std::optional<QStringList> profiles = m_bus->powerProfiles();
    return profiles && profiles->contains(QLatin1String("power-saver"));
}

std::optional<uint32_t> LinuxPowerSource::builtInDisplay()
{
    // A panel is built in when it hangs on an internal connector and something drives its backlight.
    const QDir backlights(m_sysRoot + QStringLiteral("/class/backlight"));
    if (backlights.entryList(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot).isEmpty())
        return std::nullopt;
    // Matches card0-eDP-1 and captures its last number, 1; card0-HDMI-A-1 does not match.
    static const QRegularExpression internal(QStringLiteral("^card\\d+-(eDP|LVDS|DSI)-(\\d+)$"));
    const QDir drm(m_sysRoot + QStringLiteral("/class/drm"));
    for (const QString& name : drm.entryList(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        const QRegularExpressionMatch match = internal.match(name);
        if (!match.hasMatch() || attribute(drm.filePath(name), "status") != QByteArray("connected"))
            continue;
        // The kernel's connector id is preferred. Where it is absent or out of range, the number
        // from the connector's name serves instead. Callers have to pass the same number back,
        // since backlight() compares it with a fresh answer.
        const std::optional<int64_t> id = numberAt(drm.filePath(name), "connector_id");
        if (id && *id >= 0 && *id <= int64_t(UINT32_MAX))
            return uint32_t(*id);
        return match.captured(2).toUInt();
    }
    return std::nullopt;
}

std::optional<LinuxPowerSource::Backlight> LinuxPowerSource::backlight(uint32_t display)
{
    // An empty optional differs from every number, so without a built-in panel each display is
    // refused, 0 included.
    if (builtInDisplay() != display)
        return std::nullopt;
    // The interface desktops use first: firmware (ACPI), then platform, then the raw panel driver.
    const QDir dir(m_sysRoot + QStringLiteral("/class/backlight"));
    // The type is the outer loop, so preference beats name order: a firmware interface listed last
    // still wins over a raw one listed first.
    for (const char* type : {"firmware", "platform", "raw"}) {
        for (const QString& name : dir.entryList(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
            const QString path = dir.filePath(name);
            if (attribute(path, "type") != QByteArray(type))
                continue;
            const std::optional<int64_t> level = numberAt(path, "brightness");
            const std::optional<int64_t> maximum = numberAt(path, "max_brightness");
            // Callers divide by the maximum, so it must be positive. An interface without usable
            // numbers is passed over and the search goes on, if need be to the next type.
            if (!level || !maximum || *maximum <= 0)
                continue;
            return Backlight{name, *level, *maximum};
        }
    }
    return std::nullopt;
}

std::optional<float> LinuxPowerSource::brightness(uint32_t display)
{
    const std::optional<Backlight> light = backlight(display);
    if (!light)
        return std::nullopt;
    return std::clamp(float(double(light->level) / double(light->maximum)), 0.0f, 1.0f);
}

bool LinuxPowerSource::setBrightness(uint32_t display, float value)
{
    const std::optional<Backlight> light = backlight(display);
    // NaN has to be refused here: the clamp below would let it through, and converting it to an
    // integer is undefined.
    if (!light || !std::isfinite(value))
        return false;
    // A value of 0.5 with a maximum of 937 gives 468.5, rounded to 469. The limit in the next
    // statement keeps the level within the 32 bits the bus call takes.
    const double level = std::round(double(std::clamp(value, 0.0f, 1.0f)) * double(light->maximum));
    return m_bus->setBrightness(light->name, uint32_t(std::min(level, double(UINT32_MAX))));
}

// Switching off selects "balanced" whatever profile was active before, as the earlier one is not
// remembered.
bool LinuxPowerSource::setLowPowerMode(bool on)
{
    return m_bus->setPowerProfile(on ? QStringLiteral("power-saver") : QStringLiteral("balanced"));
}
