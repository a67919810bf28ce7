#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

// A file manager on its own connection to the test's bus, under a name of the test's choosing: it
// keeps the items it was asked to show.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList shown;

    FakeFileManager(const QString& service, const QString& busAddress)
        : m_connectionName("sorvel-fake-file-manager-" + service)
        , m_service(service)
        , m_bus(QDBusConnection::connectToBus(busAddress, m_connectionName))
    {
        m_registered = m_bus.isConnected()
            && m_bus.registerObject("/org/freedesktop/FileManager1", this, QDBusConnection::ExportAllSlots)
            && m_bus.registerService(m_service);
    }
    ~FakeFileManager() override
    {
        m_bus.unregisterService(m_service);
        m_bus.unregisterObject("/org/freedesktop/FileManager1");
        QDBusConnection::disconnectFromBus(m_connectionName);
    }

    bool isRegistered() const { return m_registered; }

public Q_SLOTS:
    void ShowItems(const QStringList& uris, const QString& /*startupId*/) { shown += uris; }

private:
    QString m_connectionName;
    QString m_service;
    QDBusConnection m_bus;
    bool m_registered = false;
};
