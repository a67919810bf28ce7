/*
 * Serves the freedesktop notification interface over D-Bus. Notify() and CloseNotification()
 * arrive as exported slots, log each call and update the table of visible notifications; click()
 * and dismiss() play the user and answer with signals. Check isRegistered() after construction,
 * since connecting or registering may fail.
 */
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <map>
#include <vector>

// A notification server on its own connection to the test's bus, under a name of the test's choosing: it
// keeps what it shows and lets the test click.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Shown {
        QString summary;
        QString body;
        QStringList actions;
    };
    struct Request {
        uint replacesId = 0;
        QString summary;
        QString body;
    };

    std::map<uint, Shown> shown;
    std::vector<Request> requests;
    std::vector<uint> closeRequests;

    // busAddress: the test's own bus to serve on.
    FakeNotificationServer(const QString& service, const QString& busAddress)
        : m_connectionName("sorvel-fake-notifications-" + service)
        , m_service(service)
        , m_bus(QDBusConnection::connectToBus(busAddress, m_connectionName))
    {
        // Each step runs only if the one before succeeded. The name comes last, so a client that
        // sees it appear finds the object already there.
        m_registered = m_bus.isConnected()
            && m_bus.registerObject("/org/freedesktop/Notifications", this,
                                    QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)
            && m_bus.registerService(m_service);
    }
    ~FakeNotificationServer() override
    {
        m_bus.unregisterService(m_service);
        m_bus.unregisterObject("/org/freedesktop/Notifications");
        // Qt keeps named connections in a global list, so dropping m_bus alone would leave this
        // one open.
        QDBusConnection::disconnectFromBus(m_connectionName);
    }

    bool isRegistered() const { return m_registered; }
    // The id is not checked against shown, and the notification stays visible.
    void click(uint id, const QString& action = "default") { Q_EMIT ActionInvoked(id, action); }
    void dismiss(uint id)
    {
        shown.erase(id);
        // Reason 2 means dismissed by the user; it is emitted even for an id that is not shown.
        Q_EMIT NotificationClosed(id, 2);
    }

public Q_SLOTS:
    uint Notify(const QString& /*appName*/, uint replacesId, const QString& /*appIcon*/, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& /*hints*/, int /*timeout*/)
    {
        requests.push_back({replacesId, summary, body});
        // An id is reused only while its notification is visible. The first call gets 1, a call
        // replacing 1 gets 1 again, and after dismiss(1) a call replacing 1 gets 2.
        const uint id = replacesId != 0 && shown.contains(replacesId) ? replacesId : m_nextId++;
        shown[id] = {summary, body, actions};
        return id;
    }
    void CloseNotification(uint id)
    {
        closeRequests.push_back(id);
        // The request is logged in any case, but the signal, with reason 3 for a close by call,
        // goes out only if something was shown.
        if (shown.erase(id))
            Q_EMIT NotificationClosed(id, 3);
    }
    QStringList GetCapabilities() { return {"body", "actions"}; }
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion)
    {
        vendor = "Sorvel tests";
        version = "1";
        specVersion = "1.2";
        return "fake";
    }

Q_SIGNALS:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);

private:
    QString m_connectionName;
    QString m_service;
    QDBusConnection m_bus;
    bool m_registered = false;
    // Starts at 1 because a replacesId of 0 means a new notification.
    uint m_nextId = 1;
};
