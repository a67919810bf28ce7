#include "Platform/Linux/Machine/LinuxPowerSource.h"

#include "Platform/Linux/Common/ProcFile.h"
#include "Platform/Linux/Machine/SystemPowerBus.h"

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

std::optional<int64_t> positive(std::optional<int64_t> value)
{
    return value && *value > 0 ? value : std::nullopt;
}

// Two attributes summed over the batteries, from one family: energy (µWh, µW) where every battery
// has both, else charge (µAh, µA); the families are never mixed. `magnitude` sums the second as
// sizes (drivers sign a drain either way). Empty when no family is complete.
std::pair<std::optional<int64_t>, std::optional<int64_t>> sums(const QStringList& batteries,
                                                               std::pair<const char*, const char*> first,
                                                               std::pair<const char*, const char*> second,
                                                               bool magnitude = false)
{
    for (int family = 0; family < 2; ++family) {
        const char* a = family == 0 ? first.first : first.second;
        const char* b = family == 0 ? second.first : second.second;
        int64_t totalA = 0;
        int64_t totalB = 0;
        bool complete = true;
        for (const QString& battery : batteries) {
            const std::optional<int64_t> x = numberAt(battery, a);
            std::optional<int64_t> y = numberAt(battery, b);
            if (!x || !y) {
                complete = false;
                break;
            }
            if (magnitude)
                y = *y == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max() : std::llabs(*y);
            if (__builtin_add_overflow(totalA, *x, &totalA) || __builtin_add_overflow(totalB, *y, &totalB)) {
                complete = false;
                break;
            }
        }
        if (complete)
            return {totalA, totalB};
    }
    return {std::nullopt, std::nullopt};
}

} // namespace

LinuxPowerSource::LinuxPowerSource(QString sysRoot, std::unique_ptr<PowerBus> bus)
    : m_sysRoot(std::move(sysRoot))
    , m_bus(bus ? std::move(bus) : std::make_unique<SystemPowerBus>())
{
}

LinuxPowerSource::~LinuxPowerSource() = default;

QStringList LinuxPowerSource::batteryDirs() const
{
    // The machine's own batteries: not the battery of a mouse or a headset (scope "Device"), and not
    // an empty battery bay.
    QStringList batteries;
    const QDir dir(m_sysRoot + QStringLiteral("/class/power_supply"));
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString supply = dir.filePath(name);
        if (attribute(supply, "type") != QByteArray("Battery") || attribute(supply, "scope") == QByteArray("Device")
            || numberAt(supply, "present") == 0)
            continue;
        batteries.append(supply);
    }
    return batteries;
}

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
    // Several internal batteries (some laptops have two) are shown as the one battery they make.
    const QStringList batteries = batteryDirs();
    if (batteries.isEmpty())
        return std::nullopt;
    bool discharging = false;
    bool charging = false;
    for (const QString& battery : batteries) {
        const QByteArray status = attribute(battery, "status").value_or(QByteArray());
        discharging = discharging || status == "Discharging";
        charging = charging || status == "Charging";
    }

    Battery result;
    result.maxCapacity = 100;
    const std::optional<int64_t> ownPercent = batteries.size() == 1 ? numberAt(batteries.first(), "capacity") : std::nullopt;
    if (ownPercent) {
        result.currentCapacity = int(std::clamp<int64_t>(*ownPercent, 0, 100));
    } else if (const auto [now, full] = sums(batteries, {"energy_now", "charge_now"}, {"energy_full", "charge_full"});
               now && full && *full > 0) {
        result.currentCapacity = int(std::clamp<int64_t>(std::llround(double(*now) * 100.0 / double(*full)), 0, 100));
    } else {
        // The drivers' own percentages, as a last resort.
        int64_t total = 0;
        int count = 0;
        for (const QString& battery : batteries) {
            if (const std::optional<int64_t> percent = numberAt(battery, "capacity")) {
                total += std::clamp<int64_t>(*percent, 0, 100);
                ++count;
            }
        }
        if (count > 0)
            result.currentCapacity = int(std::llround(double(total) / count));
    }
    result.state = !adapterOnline() && discharging ? QStringLiteral("Battery Power") : QStringLiteral("AC Power");
    result.isCharging = charging;

    // Hours left = charge left ÷ rate of drain; some drivers sign the drain negative.
    result.timeToEmpty = -1;
    if (discharging) {
        const auto [left, rate] = sums(batteries, {"energy_now", "charge_now"}, {"power_now", "current_now"}, true);
        if (left && rate && *rate != 0 && *left >= 0) {
            // A driver that reports a tiny drain would give more minutes than an int holds.
            const uint64_t drain = uint64_t(*rate);
            const unsigned __int128 minutes = (static_cast<unsigned __int128>(*left) * 60 + drain / 2) / drain;
            result.timeToEmpty = int(std::min<unsigned __int128>(minutes, std::numeric_limits<int>::max()));
        }
    }
    return result;
}

std::optional<PowerSource::BatteryRegistry> LinuxPowerSource::batteryRegistry()
{
    const QStringList batteries = batteryDirs();
    if (batteries.isEmpty())
        return std::nullopt;
    const auto [full, design] = sums(batteries, {"energy_full", "charge_full"}, {"energy_full_design", "charge_full_design"});
    BatteryRegistry registry;
    registry.designCapacity = positive(design);
    registry.nominalChargeCapacity = positive(full);
    // Many drivers have no cycle counter and show 0 for it; of several batteries, the most worn counts.
    for (const QString& battery : batteries) {
        const std::optional<int64_t> cycles = positive(numberAt(battery, "cycle_count"));
        if (cycles && (!registry.cycleCount || *cycles > *registry.cycleCount))
            registry.cycleCount = cycles;
    }
    return registry;
}

std::optional<PowerSource::BatteryReport> LinuxPowerSource::batteryReport()
{
    const QStringList batteries = batteryDirs();
    if (batteries.isEmpty())
        return std::nullopt;
    // The first battery that is not well speaks for all of them.
    std::optional<QByteArray> health;
    for (const QString& battery : batteries) {
        const std::optional<QByteArray> own = attribute(battery, "health");
        if (own && (!health || (*health == "Good" && *own != "Good")))
            health = own;
    }
    // Only a lasting fault is a condition of the battery. "Hot", "Cold", "Over voltage" and the like
    // pass with the moment, and "Unknown" is a driver that cannot tell: none of them is a report.
    static const QByteArrayList lasting = {"Dead", "Unspecified failure", "Blown fuse", "Cell imbalance"};
    if (!health || (*health != "Good" && !lasting.contains(*health)))
        return std::nullopt;
    BatteryReport report;
    report.health = QString::fromUtf8(*health);
    const auto [full, design] = sums(batteries, {"energy_full", "charge_full"}, {"energy_full_design", "charge_full_design"});
    if (full && design && *design > 0 && *full >= 0) {
        // A new battery may hold a little more than its design; that is full health, not more.
        const int64_t percent = std::min<int64_t>(100, std::llround(double(*full) * 100.0 / double(*design)));
        report.maximumCapacity = QStringLiteral("%1%").arg(percent);
    }
    return report;
}

QMap<int32_t, QStringList> LinuxPowerSource::assertionsFrom(const QList<PowerBus::Inhibitor>& inhibitors)
{
    QMap<int32_t, QStringList> byProcess;
    for (const PowerBus::Inhibitor& inhibitor : inhibitors) {
        if (inhibitor.mode != QLatin1String("block") || inhibitor.pid == 0 || inhibitor.pid > uint32_t(INT32_MAX))
            continue;
        const QStringList what = inhibitor.what.split(QLatin1Char(':'));
        QStringList& types = byProcess[int32_t(inhibitor.pid)];
        const auto add = [&types](const QString& type) {
            if (!types.contains(type))
                types.append(type);
        };
        if (what.contains(QLatin1String("sleep")))
            add(QStringLiteral("PreventSystemSleep"));
        if (what.contains(QLatin1String("idle")))
            add(QStringLiteral("PreventUserIdleSystemSleep"));
        if (types.isEmpty())
            byProcess.remove(int32_t(inhibitor.pid));
    }
    return byProcess;
}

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
    static const QRegularExpression internal(QStringLiteral("^card\\d+-(eDP|LVDS|DSI)-(\\d+)$"));
    const QDir drm(m_sysRoot + QStringLiteral("/class/drm"));
    for (const QString& name : drm.entryList(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        const QRegularExpressionMatch match = internal.match(name);
        if (!match.hasMatch() || attribute(drm.filePath(name), "status") != QByteArray("connected"))
            continue;
        const std::optional<int64_t> id = numberAt(drm.filePath(name), "connector_id");
        if (id && *id >= 0 && *id <= int64_t(UINT32_MAX))
            return uint32_t(*id);
        return match.captured(2).toUInt();
    }
    return std::nullopt;
}

std::optional<LinuxPowerSource::Backlight> LinuxPowerSource::backlight(uint32_t display)
{
    if (builtInDisplay() != display)
        return std::nullopt;
    // The interface desktops use first: firmware (ACPI), then platform, then the raw panel driver.
    const QDir dir(m_sysRoot + QStringLiteral("/class/backlight"));
    for (const char* type : {"firmware", "platform", "raw"}) {
        for (const QString& name : dir.entryList(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
            const QString path = dir.filePath(name);
            if (attribute(path, "type") != QByteArray(type))
                continue;
            const std::optional<int64_t> level = numberAt(path, "brightness");
            const std::optional<int64_t> maximum = numberAt(path, "max_brightness");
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
    if (!light || !std::isfinite(value))
        return false;
    const double level = std::round(double(std::clamp(value, 0.0f, 1.0f)) * double(light->maximum));
    const uint32_t asked = uint32_t(std::min(level, double(UINT32_MAX)));
    if (!m_bus->setBrightness(light->name, asked))
        return false;
    // logind may accept the call and the driver still keep its level (a panel that is off, a driver
    // that rounds to its own steps): only the level read back says it worked.
    const std::optional<int64_t> now = numberAt(QDir(m_sysRoot + QStringLiteral("/class/backlight")).filePath(light->name), "brightness");
    return now && std::llabs(*now - int64_t(asked)) <= 1;
}

bool LinuxPowerSource::setLowPowerMode(bool on)
{
    const QString profile = on ? QStringLiteral("power-saver") : QStringLiteral("balanced");
    // The daemon may accept the change and another program (or its own policy) put the profile back.
    return m_bus->setPowerProfile(profile) && m_bus->activeProfile() == profile;
}

std::optional<bool> LinuxPowerSource::lowPowerModeEnabled()
{
    const std::optional<QString> profile = m_bus->activeProfile();
    if (!profile)
        return std::nullopt;
    return *profile == QLatin1String("power-saver");
}
