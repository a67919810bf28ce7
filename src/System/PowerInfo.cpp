/*
 * Merges several readings of the power source into one battery status and answers the smaller
 * power questions straight from it. battery() gathers the battery, its registry figures and the
 * cached health report, then passes them through wearFigures() and status(), two static functions
 * that touch no member. A missing reading turns into an empty value or a default on the way.
 */
#include "System/PowerInfo.h"

#include <cmath>

PowerInfo::PowerInfo(PowerSource& source, const Clock& clock, QThreadPool* pool)
    : m_source(source)
    , m_report(source, clock, pool)
{
}

PowerInfo::WearFigures PowerInfo::wearFigures(const std::optional<PowerSource::BatteryRegistry>& registry)
{
    if (!registry)
        return {};
    // The capacities are tried in order, and the first one present is compared with the design
    // capacity.
    std::optional<int64_t> full = registry->nominalChargeCapacity;
    if (!full)
        full = registry->rawMaxCapacity;
    // A plain "100" here is a percentage, not a capacity.
    if (!full && registry->maxCapacity && *registry->maxCapacity > 100)
        full = registry->maxCapacity;

    WearFigures wear;
    if (registry->cycleCount)
        wear.cycleCount = int(*registry->cycleCount);
    // A capacity above the design counts as 1: 5200 over 5000 gives 1.0, while 4500 over 5000
    // gives 0.9. A design capacity of zero leaves health empty instead of dividing by it.
    const auto design = registry->designCapacity;
    if (design && *design > 0 && full)
        wear.health = std::min(1.0, double(*full) / double(*design));
    return wear;
}

BatteryStatus PowerInfo::status(const PowerSource::Battery& battery, const WearFigures& wear,
                                const std::optional<BatteryHealthReport>& report)
{
    const int current = battery.currentCapacity.value_or(0);
    const int maximum = battery.maxCapacity.value_or(100);
    const int timeToEmpty = battery.timeToEmpty.value_or(-1);

    BatteryStatus status;
    status.onBattery = battery.state == QStringLiteral("Battery Power");
    // 45 of 60 gives 75; with a maximum of zero the current figure is taken as the percentage
    // already.
    status.percent = maximum > 0 ? int(std::round(double(current) / maximum * 100)) : current;
    status.isCharging = battery.isCharging.value_or(false);
    // An unknown time is -1 here, so it is left unset just like zero.
    if (status.onBattery && timeToEmpty > 0)
        status.minutesRemaining = timeToEmpty;
    // The report's own capacity wins over the computed health, which fills in until a report
    // holding one is cached.
    status.health = report && report->maximumCapacity ? report->maximumCapacity : wear.health;
    status.cycleCount = wear.cycleCount;
    if (report)
        status.condition = report->condition;
    return status;
}

std::optional<BatteryStatus> PowerInfo::battery()
{
    const auto source = m_source.internalBattery();
    if (!source)
        return std::nullopt;
    return status(*source, wearFigures(m_source.batteryRegistry()), m_report.cached());
}

QSet<int32_t> PowerInfo::sleepPreventingPIDs()
{
    static const QSet<QString> preventing = {
        QStringLiteral("PreventUserIdleSystemSleep"), QStringLiteral("PreventUserIdleDisplaySleep"),
        QStringLiteral("NoIdleSleepAssertion"),       QStringLiteral("NoDisplaySleepAssertion"),
        QStringLiteral("PreventSystemSleep"),
    };
    QSet<int32_t> pids;
    const auto assertions = m_source.assertionsByProcess();
    for (auto it = assertions.begin(); it != assertions.end(); ++it) {
        for (const QString& type : it.value()) {
            if (preventing.contains(type)) {
                pids.insert(it.key());
                break;
            }
        }
    }
    return pids;
}

bool PowerInfo::lowPowerModeSupported()
{
    return m_source.lowPowerModeAvailable();
}

std::optional<uint32_t> PowerInfo::builtInDisplay()
{
    return m_source.builtInDisplay();
}

std::optional<float> PowerInfo::brightness()
{
    const auto display = builtInDisplay();
    return display ? m_source.brightness(*display) : std::nullopt;
}
