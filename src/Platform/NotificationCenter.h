#pragma once

#include <QFuture>
#include <QObject>
#include <QString>

// The desktop's notifications: whether the app may post, posting under a fixed identifier (a new
// post replaces the one delivered under the same identifier), withdrawing, and the user's click.
class NotificationCenter : public QObject {
    Q_OBJECT

public:
    enum class Authorization { notDetermined, denied, allowed };

    using QObject::QObject;

    // The current permission, without asking the user. The future finishes on the main thread.
    [[nodiscard]] virtual QFuture<Authorization> authorization() = 0;
    // Asks for the permission where the system asks the user; true when posting is allowed.
    [[nodiscard]] virtual QFuture<bool> requestAuthorization() = 0;
    // Delivered at once; nothing happens, quietly, when the system cannot show it.
    virtual void post(const QString& identifier, const QString& title, const QString& body) = 0;
    // Withdraws what was delivered under the identifier, if anything.
    virtual void remove(const QString& identifier) = 0;
    // Opens the system's notification settings of the app at the address the core names them by;
    // false when the system has no such page.
    [[nodiscard]] virtual bool openSettings(const QString& address) = 0;

Q_SIGNALS:
    // The user clicked a notification of the app.
    void clicked(const QString& identifier);
};
