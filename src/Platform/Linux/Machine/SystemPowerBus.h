#pragma once

#include "Platform/Linux/Machine/PowerBus.h"

#include <QDBusConnection>

// logind and the power-profiles daemon on a D-Bus connection (the system bus by default). Every call
// blocks its caller for at most the timeout, so callers run it on a worker.
class SystemPowerBus final : public PowerBus {
public:
    // `timeoutMs` bounds the reads, `changeTimeoutMs` a profile change (the user may be answering a
    // password prompt); a brightness change gets at most 2 s of it.
    explicit SystemPowerBus(QDBusConnection connection = QDBusConnection::systemBus(), int timeoutMs = 500,
                            int changeTimeoutMs = 30'000);

    std::optional<QList<Inhibitor>> inhibitors() override;
    std::optional<QStringList> powerProfiles() override;
    bool setBrightness(const QString& backlight, uint32_t level) override;
    // Waits for the user's answer if the system asks for an authorisation, up to 30 s.
    bool setPowerProfile(const QString& profile) override;
    std::optional<QString> activeProfile() override;

private:
    QDBusConnection m_connection;
    int m_timeoutMs;
    int m_changeTimeoutMs;
};
