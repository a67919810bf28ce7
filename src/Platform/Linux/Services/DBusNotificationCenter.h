#pragma once

#include "Platform/NotificationCenter.h"

#include <QDBusConnection>
#include <QHash>

#include <optional>

class QDBusMessage;

// Notifications through the desktop's org.freedesktop.Notifications server. The permission is the
// server's presence. Every call is asynchronous and bounded, so a silent server never holds the
// main thread.
class DBusNotificationCenter final : public NotificationCenter {
    Q_OBJECT

public:
    static constexpr int timeoutMs = 2000;

    explicit DBusNotificationCenter(QObject* parent = nullptr);
    // bus and service: where the server is looked for (tests run their own).
    DBusNotificationCenter(const QDBusConnection& bus, const QString& service, QObject* parent = nullptr);

    QFuture<Authorization> authorization() override;
    QFuture<bool> requestAuthorization() override;
    void post(const QString& identifier, const QString& title, const QString& body) override;
    void remove(const QString& identifier) override;
    bool openSettings(const QString& address) override;

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& action);
    void onNotificationClosed(uint id, uint reason);

private:
    // What the server shows under one identifier. While a post waits for its id, a newer post and a
    // removal wait for it, so that they reach the right notification.
    struct Posting {
        uint serverId = 0;
        bool inFlight = false;
        std::optional<std::pair<QString, QString>> next; // title, body
        bool removeWhenKnown = false;
    };

    [[nodiscard]] QFuture<bool> serverAnswers();
    void send(const QString& identifier, const QString& title, const QString& body);
    void listen();
    void close(uint serverId);
    [[nodiscard]] QDBusMessage call(const QString& method) const;

    QDBusConnection m_bus;
    QString m_service;
    QHash<QString, Posting> m_postings;
    bool m_listening = false;
};
