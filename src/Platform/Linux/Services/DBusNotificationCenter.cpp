#include "Platform/Linux/Services/DBusNotificationCenter.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPromise>

#include <memory>

namespace {

const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

} // namespace

DBusNotificationCenter::DBusNotificationCenter(QObject* parent)
    : DBusNotificationCenter(QDBusConnection::sessionBus(), QStringLiteral("org.freedesktop.Notifications"), parent)
{
}

DBusNotificationCenter::DBusNotificationCenter(const QDBusConnection& bus, const QString& service, QObject* parent)
    : NotificationCenter(parent)
    , m_bus(bus)
    , m_service(service)
{
}

// The server's signals matter once something was posted: the bus is asked for them then, not while
// the app starts (each match waits for the bus's answer).
void DBusNotificationCenter::listen()
{
    if (m_listening)
        return;
    m_listening = true;
    m_bus.connect(m_service, path, interface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(m_service, path, interface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
}

QDBusMessage DBusNotificationCenter::call(const QString& method) const
{
    return QDBusMessage::createMethodCall(m_service, path, interface, method);
}

QFuture<bool> DBusNotificationCenter::serverAnswers()
{
    if (!m_bus.isConnected())
        return QtFuture::makeReadyFuture(false);
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call(QStringLiteral("GetServerInformation")), timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [promise](QDBusPendingCallWatcher* w) {
        promise->addResult(!w->isError());
        promise->finish();
        w->deleteLater();
    });
    return promise->future();
}

QFuture<NotificationCenter::Authorization> DBusNotificationCenter::authorization()
{
    return serverAnswers().then([](bool answers) { return answers ? Authorization::allowed : Authorization::denied; });
}

QFuture<bool> DBusNotificationCenter::requestAuthorization()
{
    return serverAnswers(); // the desktop never asks the user
}

void DBusNotificationCenter::post(const QString& identifier, const QString& title, const QString& body)
{
    if (!m_bus.isConnected())
        return;
    Posting& posting = m_postings[identifier];
    if (posting.inFlight) {
        posting.next = std::pair(title, body);
        posting.removeWhenKnown = false;
        return;
    }
    send(identifier, title, body);
}

void DBusNotificationCenter::send(const QString& identifier, const QString& title, const QString& body)
{
    listen();
    Posting& posting = m_postings[identifier];
    posting.inFlight = true;

    QDBusMessage message = call(QStringLiteral("Notify"));
    // The "default" action makes a click on the notification itself come back as ActionInvoked.
    message << QStringLiteral("Sorvel") << posting.serverId << QString() << title << body
            << QStringList{QStringLiteral("default"), QString()} << QVariantMap() << int32_t(-1);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, identifier](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<uint> reply = *w;
        const auto it = m_postings.find(identifier);
        if (it == m_postings.end())
            return;
        it->inFlight = false;
        if (!reply.isError())
            it->serverId = reply.value();
        if (it->removeWhenKnown) {
            close(it->serverId);
            m_postings.erase(it);
        } else if (it->next) {
            const auto [title, body] = *it->next;
            it->next.reset();
            send(identifier, title, body);
        } else if (it->serverId == 0) {
            m_postings.erase(it); // nothing is shown
        }
    });
}

void DBusNotificationCenter::close(uint serverId)
{
    if (serverId == 0)
        return;
    QDBusMessage message = call(QStringLiteral("CloseNotification"));
    message << serverId;
    m_bus.send(message); // the reply carries nothing worth waiting for
}

void DBusNotificationCenter::remove(const QString& identifier)
{
    const auto it = m_postings.find(identifier);
    if (it == m_postings.end())
        return;
    if (it->inFlight) {
        it->next.reset();
        it->removeWhenKnown = true;
        return;
    }
    close(it->serverId);
    m_postings.erase(it);
}

bool DBusNotificationCenter::openSettings(const QString& /*address*/)
{
    return false; // the desktop has no settings page of its own for one app's notifications
}

void DBusNotificationCenter::onActionInvoked(uint id, const QString& action)
{
    if (id == 0 || action != QLatin1String("default"))
        return;
    for (auto it = m_postings.cbegin(); it != m_postings.cend(); ++it) {
        if (it->serverId == id) {
            Q_EMIT clicked(it.key());
            return;
        }
    }
}

void DBusNotificationCenter::onNotificationClosed(uint id, uint /*reason*/)
{
    // A closed notification is not replaced: the next post shows a new one. A post on its way keeps
    // the entry, since its answer brings the id it will have.
    for (auto it = m_postings.begin(); it != m_postings.end(); ++it) {
        if (it->serverId == id && !it->inFlight) {
            m_postings.erase(it);
            return;
        }
    }
}
