/*
 * Keeps the user's options in memory and writes them back on each setter call. The constructor
 * registers fallbacks, reads the options, then loads the protected apps from stored data or, when
 * none is readable, from a look-up of default apps run at once or deferred. List changes go
 * through publishProtectedApps, then normally through save. Two flags steer that path:
 * m_defaultAppsPending lets a late look-up be dropped after a user change, and m_listUnreadable
 * leaves unreadable data in place until the user changes the list.
 */
#include "Stores/Preferences.h"

#include "Core/LaterTurn.h"
#include "Platform/Apps.h"
#include "Platform/Defaults.h"
#include "System/InstalledApps.h"
#include "System/LocalizedOrder.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {
const QString showMenuBarIconKey = QStringLiteral("showMenuBarIcon");
const QString showCPUInMenuBarKey = QStringLiteral("showCPUInMenuBar");
const QString alertsEnabledKey = QStringLiteral("alertsEnabled");
const QString alertSensitivityKey = QStringLiteral("alertSensitivity");
const QString autoPauseBackgroundTasksKey = QStringLiteral("autoPauseBackgroundTasks");
const QString autoThrottleAppsKey = QStringLiteral("autoThrottleApps");
const QString videoCallModeKey = QStringLiteral("videoCallMode");
const QString protectedAppsKey = QStringLiteral("protectedApps");
} // namespace

Preferences::Preferences(Defaults& defaults, Apps& apps, QObject* parent)
    : Preferences(defaults, apps, DefaultApps::now, parent)
{
}

Preferences::Preferences(Defaults& defaults, Apps& apps, DefaultApps lookUp, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_apps(apps)
{
    // Registered before the reads below, so an option the user never set yields its fallback. The
    // protected apps get no fallback here: a missing list has to stay recognizable as a first
    // launch.
    m_defaults.registerDefaults({
        {showMenuBarIconKey, true},
        {showCPUInMenuBarKey, false},
        {alertsEnabledKey, true},
        {alertSensitivityKey, QStringLiteral("normal")},
        {autoPauseBackgroundTasksKey, false},
        {autoThrottleAppsKey, true},
        {videoCallModeKey, true},
    });
    // The fields are filled directly, not through the setters, which would write each fallback
    // into the defaults as if the user had chosen it.
    m_showMenuBarIcon = m_defaults.boolValue(showMenuBarIconKey);
    m_showCPUInMenuBar = m_defaults.boolValue(showCPUInMenuBarKey);
    m_alertsEnabled = m_defaults.boolValue(alertsEnabledKey);
    m_alertSensitivity = alertSensitivityFromText(m_defaults.stringValue(alertSensitivityKey).value_or(QString()))
                             .value_or(AlertSensitivity::normal);
    m_autoPauseBackgroundTasks = m_defaults.boolValue(autoPauseBackgroundTasksKey);
    m_autoThrottleApps = m_defaults.boolValue(autoThrottleAppsKey);
    m_videoCallMode = m_defaults.boolValue(videoCallModeKey);
    loadProtectedApps(lookUp);
}

void Preferences::loadProtectedApps(DefaultApps lookUp)
{
    if (const std::optional<QByteArray> data = m_defaults.dataValue(protectedAppsKey)) {
        // A list read entry by entry: one entry that does not read must not cost the user the others.
        if (std::optional<ProtectedApp::Decoded> decoded = ProtectedApp::decodeList(*data)) {
            // Returning here skips the default apps even when some entries were unreadable; those
            // are kept for save to write back along with the list.
            m_protectedApps = std::move(decoded->apps);
            m_unreadableEntries = std::move(decoded->unreadable);
            return;
        }
        m_listUnreadable = true;
    } else {
        // A value of another type (a hand-edited line, a list of texts) is as unreadable as bytes
        // that are not JSON, not a missing list.
        m_listUnreadable = m_defaults.isStored(protectedAppsKey);
    }
    if (lookUp == DefaultApps::later) {
        m_defaultAppsPending = true;
        return;
    }
    publishDefaultApps(defaultProtectedApps(m_apps));
}

void Preferences::lookUpDefaultApps()
{
    // Two calls before the first result start two jobs; whichever is delivered first clears the
    // flag and the other is dropped.
    if (!m_defaultAppsPending)
        return;
    // The apps are the platform's, which outlives every job.
    takeOnLaterTurn(QtConcurrent::run([apps = &m_apps] { return defaultProtectedApps(*apps); }), this,
                    [this](std::vector<ProtectedApp> found) {
                        // A list the user made meanwhile is theirs.
                        if (!m_defaultAppsPending)
                            return;
                        // Cleared here because publishDefaultApps skips save when the stored value
                        // was unreadable, and save is the only other place that clears it.
                        m_defaultAppsPending = false;
                        publishDefaultApps(std::move(found));
                    });
}

void Preferences::publishDefaultApps(std::vector<ProtectedApp> apps)
{
    publishProtectedApps(std::move(apps));
    // A stored value that did not read stays as it is until the user changes the list.
    if (!m_listUnreadable)
        save();
}

// Static and given only the platform's apps, so it can run on a worker without touching this
// object's members. An app that is not installed is left out, so the result holds none, one or two
// entries.
std::vector<ProtectedApp> Preferences::defaultProtectedApps(Apps& apps)
{
    std::vector<ProtectedApp> list;
    for (const QString& id : {QStringLiteral("com.apple.mail"), QStringLiteral("com.apple.Music")})
        if (std::optional<ProtectedApp> app = InstalledApps(apps).protectedApp(id))
            list.push_back(std::move(*app));
    return list;
}

void Preferences::publishProtectedApps(std::vector<ProtectedApp> apps)
{
    m_protectedApps = std::move(apps);
    Q_EMIT protectedAppsChanged();
}

void Preferences::save()
{
    // A save settles the list, so a look-up still running finds the flag down and discards its
    // result.
    m_defaultAppsPending = false;
    // The old value is copied aside before setData overwrites the same key; the flag then drops so
    // that later saves do not copy aside the list written here.
    if (m_listUnreadable) {
        (void)m_defaults.keepAside(protectedAppsKey);
        m_listUnreadable = false;
    }
    m_defaults.setData(protectedAppsKey, ProtectedApp::encodeList(m_protectedApps, m_unreadableEntries));
}

void Preferences::protect(const std::vector<ProtectedApp>& apps)
{
    std::vector<ProtectedApp> list = m_protectedApps;
    for (const ProtectedApp& app : apps)
        if (!isProtected(app.bundleID))
            list.push_back(app);
    // Nothing new means no signal and no write, so a pending look-up stays valid and an unreadable
    // value stays put.
    if (list.size() == m_protectedApps.size())
        return;
    std::stable_sort(list.begin(), list.end(),
                     [](const ProtectedApp& a, const ProtectedApp& b) { return localizedLess(a.name, b.name); });
    publishProtectedApps(std::move(list));
    save();
}

void Preferences::unprotect(const QString& bundleID)
{
    // An identifier that is not in the list still publishes and saves, which also ends a pending
    // look-up.
    std::vector<ProtectedApp> list = m_protectedApps;
    std::erase_if(list, [&](const ProtectedApp& app) { return app.bundleID == bundleID; });
    publishProtectedApps(std::move(list));
    save();
}

bool Preferences::isProtected(const std::optional<QString>& bundleID) const
{
    return bundleID && std::any_of(m_protectedApps.begin(), m_protectedApps.end(),
                                   [&](const ProtectedApp& app) { return app.bundleID == *bundleID; });
}

void Preferences::setBool(const QString& key, bool& field, bool value, void (Preferences::*changed)())
{
    // Compared before the assignment, which would hide the change. The signal comes last, when a
    // listener finds both the field and the stored value updated.
    const bool differs = field != value;
    field = value;
    m_defaults.setBool(key, value);
    if (differs)
        Q_EMIT(this->*changed)();
}

void Preferences::setShowMenuBarIcon(bool value)
{
    setBool(showMenuBarIconKey, m_showMenuBarIcon, value, &Preferences::showMenuBarIconChanged);
}

void Preferences::setShowCPUInMenuBar(bool value)
{
    setBool(showCPUInMenuBarKey, m_showCPUInMenuBar, value, &Preferences::showCPUInMenuBarChanged);
}

void Preferences::setAlertsEnabled(bool value)
{
    setBool(alertsEnabledKey, m_alertsEnabled, value, &Preferences::alertsEnabledChanged);
}

void Preferences::setAutoPauseBackgroundTasks(bool value)
{
    setBool(autoPauseBackgroundTasksKey, m_autoPauseBackgroundTasks, value,
            &Preferences::autoPauseBackgroundTasksChanged);
}

void Preferences::setAutoThrottleApps(bool value)
{
    setBool(autoThrottleAppsKey, m_autoThrottleApps, value, &Preferences::autoThrottleAppsChanged);
}

void Preferences::setVideoCallMode(bool value)
{
    setBool(videoCallModeKey, m_videoCallMode, value, &Preferences::videoCallModeChanged);
}

void Preferences::setAlertSensitivity(AlertSensitivity value)
{
    const bool differs = m_alertSensitivity != value;
    m_alertSensitivity = value;
    m_defaults.setString(alertSensitivityKey, alertSensitivityText(value));
    if (differs)
        Q_EMIT alertSensitivityChanged();
}
