#pragma once

#include "Platform/AppInstance.h"

#include <QDBusConnection>

// The single instance on the session bus: the first launch owns a well-known name without queueing
// for it and answers org.freedesktop.Application.Activate; a later launch finds the name taken and
// calls Activate on its owner, waiting a bounded time.
class DBusAppInstance final : public AppInstance {
    Q_OBJECT

public:
    static inline const QString serviceName = QStringLiteral("app.sorvel.Sorvel");
    static inline const QString objectPath = QStringLiteral("/app/sorvel/Sorvel");
    static constexpr int activateTimeoutMs = 3000;

    explicit DBusAppInstance(const QDBusConnection& bus, QObject* parent = nullptr);
    ~DBusAppInstance() override;

    Role claim() override;
    bool activateFirst() override;

private:
    QDBusConnection m_bus;
    bool m_owner = false;
};
