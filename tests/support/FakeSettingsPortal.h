#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVariant>
#include <QHash>
#include <QObject>

// A settings portal on its own connection to the test's bus, under a name of the test's choosing: it
// answers reads from a table and announces the changes the test makes.
class FakeSettingsPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    QHash<QString, QVariant> values; // "group/key" -> value

    // busAddress: the test's own bus to serve on.
    FakeSettingsPortal(const QString& service, const QString& busAddress)
        : m_connectionName("sorvel-fake-portal-" + service)
        , m_service(service)
        , m_bus(QDBusConnection::connectToBus(busAddress, m_connectionName))
    {
        m_registered = m_bus.isConnected()
            && m_bus.registerObject("/org/freedesktop/portal/desktop", this,
                                    QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)
            && m_bus.registerService(m_service);
    }
    ~FakeSettingsPortal() override
    {
        m_bus.unregisterService(m_service);
        m_bus.unregisterObject("/org/freedesktop/portal/desktop");
        QDBusConnection::disconnectFromBus(m_connectionName);
    }

    bool isRegistered() const { return m_registered; }

    void change(const QString& group, const QString& key, const QVariant& value)
    {
        values[group + '/' + key] = value;
        Q_EMIT SettingChanged(group, key, QDBusVariant(value));
    }

public Q_SLOTS:
    // Answers the way older portals do: the value inside one more variant.
    QDBusVariant Read(const QString& group, const QString& key)
    {
        const QString name = group + '/' + key;
        if (!values.contains(name)) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("no such key"));
            return {};
        }
        return QDBusVariant(QVariant::fromValue(QDBusVariant(values.value(name))));
    }

Q_SIGNALS:
    void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    QString m_connectionName;
    QString m_service;
    QDBusConnection m_bus;
    bool m_registered = false;
};
