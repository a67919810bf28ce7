#pragma once

#include "Stores/AlertSensitivity.h"
#include "System/ProtectedApp.h"

#include <QJsonArray>
#include <QObject>

#include <optional>
#include <vector>

class Apps;
class Defaults;

// The user's options, written to the user defaults the moment they change.
class Preferences final : public QObject {
    Q_OBJECT

public:
    // When the default protected apps are looked up on a first launch: at once, which reads every
    // installed app, or only once lookUpDefaultApps() is called.
    enum class DefaultApps { now, later };

    Preferences(Defaults& defaults, Apps& apps, QObject* parent = nullptr);
    Preferences(Defaults& defaults, Apps& apps, DefaultApps lookUp, QObject* parent = nullptr);

    [[nodiscard]] const std::vector<ProtectedApp>& protectedApps() const { return m_protectedApps; }
    [[nodiscard]] bool showMenuBarIcon() const { return m_showMenuBarIcon; }
    [[nodiscard]] bool showCPUInMenuBar() const { return m_showCPUInMenuBar; }
    [[nodiscard]] bool alertsEnabled() const { return m_alertsEnabled; }
    [[nodiscard]] AlertSensitivity alertSensitivity() const { return m_alertSensitivity; }
    [[nodiscard]] bool autoPauseBackgroundTasks() const { return m_autoPauseBackgroundTasks; }
    [[nodiscard]] bool autoThrottleApps() const { return m_autoThrottleApps; }
    [[nodiscard]] bool videoCallMode() const { return m_videoCallMode; }

    // Each setter writes its key even when the value is unchanged; the signal fires only on a change.
    void setShowMenuBarIcon(bool value);
    void setShowCPUInMenuBar(bool value);
    void setAlertsEnabled(bool value);
    void setAlertSensitivity(AlertSensitivity value);
    void setAutoPauseBackgroundTasks(bool value);
    void setAutoThrottleApps(bool value);
    void setVideoCallMode(bool value);

    // Adds the apps not protected yet, then sorts the whole list by name.
    void protect(const std::vector<ProtectedApp>& apps);
    void unprotect(const QString& bundleID);
    [[nodiscard]] bool isProtected(const std::optional<QString>& bundleID) const;

    // On a first launch made with DefaultApps::later, looks the default apps up on a worker and, on a
    // later turn, publishes and stores them, unless the user changed the list meanwhile. Does nothing
    // otherwise.
    void lookUpDefaultApps();

    // The key a stored list that could not be read at all is copied to, as it stands, before it is
    // first replaced (the next free one when that key is taken).
    static inline const QString unreadableProtectedAppsKey = QStringLiteral("protectedApps.unreadable");

Q_SIGNALS:
    void protectedAppsChanged();
    void showMenuBarIconChanged();
    void showCPUInMenuBarChanged();
    void alertsEnabledChanged();
    void alertSensitivityChanged();
    void autoPauseBackgroundTasksChanged();
    void autoThrottleAppsChanged();
    void videoCallModeChanged();

private:
    void loadProtectedApps(DefaultApps lookUp);
    [[nodiscard]] static std::vector<ProtectedApp> defaultProtectedApps(Apps& apps);
    void publishDefaultApps(std::vector<ProtectedApp> apps);
    void publishProtectedApps(std::vector<ProtectedApp> apps);
    void save();
    void setBool(const QString& key, bool& field, bool value, void (Preferences::*changed)());

    Defaults& m_defaults;
    Apps& m_apps;
    std::vector<ProtectedApp> m_protectedApps;
    bool m_defaultAppsPending = false; // a first launch whose default apps are still to be looked up
    QJsonArray m_unreadableEntries; // stored entries this version cannot read, written back unchanged
    bool m_listUnreadable = false; // the stored list did not read: kept aside before it is replaced
    bool m_showMenuBarIcon = true;
    bool m_showCPUInMenuBar = false;
    bool m_alertsEnabled = true;
    AlertSensitivity m_alertSensitivity = AlertSensitivity::normal;
    bool m_autoPauseBackgroundTasks = false;
    bool m_autoThrottleApps = true;
    bool m_videoCallMode = true;
};
