#pragma once

#include "Platform/Clock.h"
#include "Platform/PowerSource.h"
#include "System/BatteryStatus.h"
#include "System/BatteryHealthReport.h"

#include <QSet>

#include <optional>

// What the app knows about power: the internal battery, the processes that keep the machine awake,
// Low Power Mode and the built-in display. Quiet: what cannot be read is simply absent.
class PowerInfo {
public:
    PowerInfo(PowerSource& source, const Clock& clock, QThreadPool* pool = nullptr);

    // Short; never waits for the system's battery report. Safe on any thread.
    [[nodiscard]] std::optional<BatteryStatus> battery();
    [[nodiscard]] QSet<int32_t> sleepPreventingPIDs();
    // Waits for the system: call from a worker.
    [[nodiscard]] bool lowPowerModeSupported();
    [[nodiscard]] std::optional<uint32_t> builtInDisplay();
    [[nodiscard]] std::optional<float> brightness();

    [[nodiscard]] BatteryHealthReport::Cache& batteryReport() { return m_report; }

    struct WearFigures {
        std::optional<double> health;
        std::optional<int> cycleCount;
    };
    [[nodiscard]] static WearFigures wearFigures(const std::optional<PowerSource::BatteryRegistry>& registry);
    [[nodiscard]] static BatteryStatus status(const PowerSource::Battery& battery, const WearFigures& wear,
                                              const std::optional<BatteryHealthReport>& report);

private:
    PowerSource& m_source;
    BatteryHealthReport::Cache m_report;
};
