#pragma once

#include "Platform/Linux/PowerBus.h"

#include <QDBusConnection>

// logind and the power-profiles daemon on a D-Bus connection (the system bus by default). Every call
// blocks its caller for at most the timeout, so callers run it on a worker.
class SystemPowerBus final : public PowerBus {
public:
    explicit SystemPowerBus(QDBusConnection connection = QDBusConnection::systemBus(), int timeoutMs = 500);

    std::optional<QList<Inhibitor>> inhibitors() override;
    std::optional<QStringList> powerProfiles() override;
    bool setBrightness(const QString& backlight, uint32_t level) override;
    // Waits for the user's answer if the system asks for an authorisation, up to a minute.
    bool setPowerProfile(const QString& profile) override;

private:
    QDBusConnection m_connection;
    int m_timeoutMs;
};
