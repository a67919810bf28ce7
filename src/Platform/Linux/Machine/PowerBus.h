#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// The power services reached over the system bus, kept behind this seam so what is made of their
// answers can be tested without a bus. An empty answer means the bus or the service is not there.
class PowerBus {
public:
    // One logind inhibitor lock, as ListInhibitors gives it.
    struct Inhibitor {
        QString what; // colon-separated: "sleep:idle:handle-lid-switch"
        QString who;
        QString why;
        QString mode; // "block" or "delay"
        uint32_t uid = 0;
        uint32_t pid = 0;
    };

    virtual ~PowerBus() = default;
    [[nodiscard]] virtual std::optional<QList<Inhibitor>> inhibitors() = 0;
    // The profiles the power-profiles daemon offers ("power-saver", "balanced", ...).
    [[nodiscard]] virtual std::optional<QStringList> powerProfiles() = 0;
    // Sets a backlight (its name under /sys/class/backlight) to a raw level through logind, which lets
    // the user of the session do it; false when refused or absent.
    [[nodiscard]] virtual bool setBrightness(const QString& /*backlight*/, uint32_t /*level*/) { return false; }
    // Makes a profile the active one; the system may ask the user first. False when refused or absent.
    [[nodiscard]] virtual bool setPowerProfile(const QString& /*profile*/) { return false; }
    // The daemon's active profile; empty when the daemon does not answer.
    [[nodiscard]] virtual std::optional<QString> activeProfile() { return std::nullopt; }
};
