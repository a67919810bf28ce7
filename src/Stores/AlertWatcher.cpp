/*
 * Turns snapshots into alerts: each one goes through `evaluate`, which keeps or drops the running
 * hold and calls `raise` once the hold is long enough, the last alert far enough back and the app
 * not in front. Hold and spacing are measured between snapshot dates, while the journal entry is
 * dated by the clock. The static functions build the text and translate the permission without
 * touching that state.
 */
#include "Stores/AlertWatcher.h"

#include "Stores/HistoryStore.h"
#include "Stores/InboxStore.h"
#include "Stores/Preferences.h"
#include "Core/Format.h"
#include "Core/LaterTurn.h"
#include "Platform/Clock.h"
#include "System/SystemMonitor.h"

#include <QUrl>

#include <algorithm>

namespace {

// Negative when `to` is the earlier date, so a date that steps back fails the hold test and keeps
// the spacing closed.
double secondsBetween(const QDateTime& from, const QDateTime& to)
{
    return double(from.msecsTo(to)) / 1000.0;
}

} // namespace

AlertWatcher::AlertWatcher(const SystemMonitor& monitor, const Preferences& preferences, HistoryStore& history,
                           InboxStore& inbox, NotificationCenter& notifications, const Clock& clock,
                           std::function<bool()> appIsActive, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_history(history)
    , m_inbox(inbox)
    , m_notifications(&notifications)
    , m_clock(clock)
    , m_appIsActive(std::move(appIsActive))
{
    connect(&monitor, &SystemMonitor::snapshotChanged, this, [this, &monitor] {
        if (monitor.snapshot())
            evaluate(*monitor.snapshot());
    });
    // The signal only brings later snapshots; taking the current one here lets a hold begin with
    // it.
    if (monitor.snapshot())
        evaluate(*monitor.snapshot());
}

AlertWatcher::Rule AlertWatcher::rule(AlertSensitivity sensitivity)
{
    switch (sensitivity) {
    case AlertSensitivity::discreet:
        return {80, 180, 3600};
    case AlertSensitivity::attentive:
        return {50, 45, 900};
    case AlertSensitivity::normal:
        break;
    }
    // Shared by `normal` and any value outside the enum, so a rule always comes back.
    return {62, 120, 1800};
}

void AlertWatcher::evaluate(const SystemSnapshot& snapshot)
{
    if (!m_preferences.alertsEnabled()) {
        // Only the hold is dropped: alerts turned off and on again need a full new hold, and the
        // spacing since the last alert still counts.
        m_conditionSince.reset();
        return;
    }
    const Rule r = rule(m_preferences.alertSensitivity());
    // A load equal to the threshold counts as loaded. A single snapshot below it, or one with
    // nothing to suggest, ends the hold, so `raise` always has an app to name.
    if (snapshot.load < r.threshold || snapshot.suggestions.empty()) {
        m_conditionSince.reset();
        return;
    }
    // The first loaded snapshot sets the start and later ones keep it. With the normal rule, a
    // load of 62 from 12:00:00 is still held back at 12:01:59 and passes at 12:02:00.
    const QDateTime start = m_conditionSince.value_or(snapshot.date);
    m_conditionSince = start;

    if (secondsBetween(start, snapshot.date) < r.hold)
        return;
    // The start stays set while the spacing blocks, so a load that lasts alerts on the first
    // snapshot past it: under the normal rule, 1800 seconds after the previous alert, not 120.
    if (m_lastAlert && secondsBetween(*m_lastAlert, snapshot.date) < r.spacing)
        return;
    // The user is looking at the app already; the alert waits for them to leave, without a new hold.
    if (m_appIsActive && m_appIsActive())
        return;
    raise(snapshot);
}

void AlertWatcher::raise(const SystemSnapshot& snapshot)
{
    m_lastAlert = snapshot.date;
    m_conditionSince.reset(); // the next alert needs a new full hold
    const QString text = message(snapshot.suggestions);

    if (m_notifications) {
        // The answer comes on a later turn, when the notification center may be gone; the guarded
        // pointer is therefore tested again. The text is copied because the snapshot need not live
        // that long.
        takeOnLaterTurn(m_notifications->requestAuthorization(), this, [this, text](bool granted) {
            if (granted && m_notifications)
                m_notifications->post(notificationID, title, text);
        });
    }

    // Recorded whatever the permission: the journal and the inbox keep the alert the desktop may not show.
    HistoryEntry entry;
    entry.date = m_clock.now();
    entry.kind = HistoryEntry::Kind::alert;
    entry.title = historyTitle;
    entry.detail = text;
    m_history.record(std::move(entry));
    m_inbox.add(InboxItem::Kind::slowdown, title, text, 0);
}

std::vector<AppUsage> AlertWatcher::mergedPerApp(const std::vector<AppUsage>& suggestions)
{
    // Two separately started instances of one app are two rows; the user knows one app.
    std::vector<AppUsage> apps;
    for (const AppUsage& row : suggestions) {
        const auto same = std::find_if(apps.begin(), apps.end(), [&row](const AppUsage& app) {
            // The identifier is tested first because two absent ones compare equal, which would
            // merge unrelated apps.
            return row.bundleID && app.bundleID == row.bundleID;
        });
        // The first row keeps its name and place and takes the memory: A 2 GB, B 1 GB, A 3 GB
        // become A 5 GB, B 1 GB.
        if (same == apps.end())
            apps.push_back(row);
        else
            same->memory += row.memory;
    }
    return apps;
}

QString AlertWatcher::message(const std::vector<AppUsage>& suggestions)
{
    const std::vector<AppUsage> apps = mergedPerApp(suggestions);
    const QString closing = QStringLiteral(" Sorvel peut alléger votre ordinateur en un clic.");
    const QString heavy = QStringLiteral(" utilisent l'essentiel de la mémoire.");
    // Counted after merging, so three rows of one app give the one-app sentence with their total.
    // Apps past the third are not named.
    switch (apps.size()) {
    case 0:
        return {};
    case 1:
        return apps[0].name + QStringLiteral(" utilise ") + Format::memory(apps[0].memory)
            + QStringLiteral(" de mémoire.") + closing;
    case 2:
        return apps[0].name + QStringLiteral(" et ") + apps[1].name + heavy + closing;
    default:
        return apps[0].name + QStringLiteral(", ") + apps[1].name + QStringLiteral(" et ") + apps[2].name + heavy
            + closing;
    }
}

AlertWatcher::Permission AlertWatcher::permissionOf(NotificationCenter::Authorization authorization)
{
    switch (authorization) {
    case NotificationCenter::Authorization::notDetermined:
        return Permission::unknown;
    case NotificationCenter::Authorization::denied:
        return Permission::denied;
    case NotificationCenter::Authorization::allowed:
        break;
    }
    return Permission::allowed;
}

void AlertWatcher::permission(NotificationCenter& notifications, QObject* context,
                              std::function<void(Permission)> action)
{
    takeOnLaterTurn(notifications.authorization(), context,
                    [action = std::move(action)](NotificationCenter::Authorization a) { action(permissionOf(a)); });
}

std::optional<QString> AlertWatcher::settingsAddress(const std::optional<QString>& ownBundleID)
{
    const QString address = QStringLiteral("x-apple.systempreferences:com.apple.preference.notifications?id=")
        + ownBundleID.value_or(QString());
    // Strict parsing refuses an identifier with characters such as a space, which the tolerant
    // mode would quietly encode.
    if (!QUrl(address, QUrl::StrictMode).isValid())
        return std::nullopt;
    return address;
}

void AlertWatcher::openSystemSettings(NotificationCenter& notifications, const std::optional<QString>& ownBundleID)
{
    if (const auto address = settingsAddress(ownBundleID))
        (void)notifications.openSettings(*address);
}
