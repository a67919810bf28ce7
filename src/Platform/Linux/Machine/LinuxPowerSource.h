#pragma once

#include "Platform/Linux/Machine/PowerBus.h"
#include "Platform/PowerSource.h"

#include <memory>

// Power facts from /sys/class/power_supply, /sys/class/drm and /sys/class/backlight, and from logind
// and the power-profiles daemon through a PowerBus.
class LinuxPowerSource final : public PowerSource {
public:
    explicit LinuxPowerSource(QString sysRoot = QStringLiteral("/sys"), std::unique_ptr<PowerBus> bus = {});
    ~LinuxPowerSource() override;

    std::optional<Battery> internalBattery() override;
    std::optional<BatteryRegistry> batteryRegistry() override;
    std::optional<BatteryReport> batteryReport() override;
    QMap<int32_t, QStringList> assertionsByProcess() override;
    bool lowPowerModeAvailable() override;
    std::optional<uint32_t> builtInDisplay() override;
    std::optional<float> brightness(uint32_t display) override;
    bool setBrightness(uint32_t display, float value) override;
    // Low Power Mode is the daemon's "power-saver" profile; off is "balanced".
    bool setLowPowerMode(bool on) override;
    std::optional<bool> lowPowerModeEnabled() override;

    // The assertion types each process holds, from logind's inhibitors: only blocking locks count,
    // a sleep lock keeps the system up, an idle lock keeps it from idling to sleep.
    [[nodiscard]] static QMap<int32_t, QStringList> assertionsFrom(const QList<PowerBus::Inhibitor>& inhibitors);

private:
    struct Backlight {
        QString name;
        int64_t level = 0;
        int64_t maximum = 0;
    };
    [[nodiscard]] std::optional<Backlight> backlight(uint32_t display);
    [[nodiscard]] QStringList batteryDirs() const;
    [[nodiscard]] bool adapterOnline() const;

    QString m_sysRoot;
    std::unique_ptr<PowerBus> m_bus;
};
