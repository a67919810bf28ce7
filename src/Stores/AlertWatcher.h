#pragma once

#include "Stores/AlertSensitivity.h"
#include "System/AppUsage.h"
#include "Platform/NotificationCenter.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

class Clock;
class HistoryStore;
class InboxStore;
class Preferences;
class SystemMonitor;
struct SystemSnapshot;

// Warns the user when the machine stays loaded for a while and quitting apps would help: a
// notification, an alert line in the journal and a slowdown notice. It waits for the load to last,
// spaces its alerts, and keeps quiet while the user is in the app.
class AlertWatcher final : public QObject {
    Q_OBJECT

public:
    // The notification permission as the settings and the onboarding show it.
    enum class Permission { unknown, allowed, denied };

    // When a sensitivity raises an alert: a load at or above `threshold` held `hold` seconds, at most
    // one alert per `spacing` seconds.
    struct Rule {
        double threshold = 0;
        double hold = 0;
        double spacing = 0;

        bool operator==(const Rule&) const = default;
    };

    static inline const QString notificationID = QStringLiteral("sorvel.slowdown");
    static inline const QString title = QStringLiteral("Votre ordinateur ralentit");
    static inline const QString historyTitle = QStringLiteral("Alerte : votre ordinateur ralentissait");

    // Evaluates every snapshot the monitor publishes, the one it holds now included. `appIsActive`
    // tells whether this app is the one in front.
    AlertWatcher(const SystemMonitor& monitor, const Preferences& preferences, HistoryStore& history,
                 InboxStore& inbox, NotificationCenter& notifications, const Clock& clock,
                 std::function<bool()> appIsActive, QObject* parent = nullptr);

    // One step of the rule; the monitor's snapshots come through here, and so may a test's.
    void evaluate(const SystemSnapshot& snapshot);

    [[nodiscard]] static Rule rule(AlertSensitivity sensitivity);
    // The notification's text, naming the first suggested apps, each app once; needs at least one.
    [[nodiscard]] static QString message(const std::vector<AppUsage>& suggestions);
    // One row per app: rows with the same app identifier become the first of them, their memory
    // summed; rows without an identifier stay apart. The order of first appearance is kept.
    [[nodiscard]] static std::vector<AppUsage> mergedPerApp(const std::vector<AppUsage>& suggestions);

    [[nodiscard]] static Permission permissionOf(NotificationCenter::Authorization authorization);
    // Reads the permission without asking the user; `action` runs later, once, on the main thread,
    // while `context` lives.
    static void permission(NotificationCenter& notifications, QObject* context,
                           std::function<void(Permission)> action);

    // The address of the app's page in the system's notification settings; none when it does not
    // form a valid address.
    [[nodiscard]] static std::optional<QString> settingsAddress(const std::optional<QString>& ownBundleID);
    // Opens that page where the system has one; does nothing otherwise.
    static void openSystemSettings(NotificationCenter& notifications, const std::optional<QString>& ownBundleID);

private:
    void raise(const SystemSnapshot& snapshot);

    const Preferences& m_preferences;
    HistoryStore& m_history;
    InboxStore& m_inbox;
    QPointer<NotificationCenter> m_notifications;
    const Clock& m_clock;
    std::function<bool()> m_appIsActive;
    // Both in memory only: after a relaunch the hold and the spacing start afresh.
    std::optional<QDateTime> m_conditionSince; // snapshot date since which the condition holds unbroken
    std::optional<QDateTime> m_lastAlert;      // snapshot date of the last alert
};
