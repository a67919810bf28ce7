/*
 * Runs the health passes and holds their latest result. A timer or a caller starts refresh(), the
 * checker's readings come back to apply(), and the list built there is published by signals before
 * one notice at most is chosen from it. The learned heat and cooling checks come from
 * HeatLearning, which watch() feeds with the monitor's snapshots between passes. A checking flag
 * spans the whole pass and keeps two from overlapping. The action methods turn a check's button
 * into a settings page or the battery screen.
 */
#include "Stores/HealthStore.h"

#include "Stores/HealthRules.h"
#include "Stores/InboxStore.h"
#include "Core/LaterTurn.h"
#include "Stores/Router.h"
#include "Platform/Clock.h"
#include "Platform/SystemSettings.h"
#include "System/HealthChecker.h"
#include "System/HealthReadings.h"
#include "System/SystemMonitor.h"
#include "System/SystemSnapshot.h"

#include <algorithm>

using Action = HealthCheck::Action;
using Kind = HealthCheck::Kind;
using Status = HealthCheck::Status;

// m_learning is built from m_services, not from the parameter, which has been moved from by then.
// This relies on m_services being declared before m_learning in the class.
HealthStore::HealthStore(Services services, bool records, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_records(records)
    , m_learning({m_services.defaults, m_services.clock, m_services.inbox, m_services.notifications,
                  m_services.isActive},
                 records)
{
}

HealthStore::~HealthStore() = default;

// Depends on the order of the Status values, with the serious ones above tip. The sort must be
// stable: m_checks is in kind order, and equal severities have to keep it. Returns copies, so the
// result outlives the next pass.
std::vector<HealthCheck> HealthStore::attention() const
{
    std::vector<HealthCheck> serious;
    std::copy_if(m_checks.begin(), m_checks.end(), std::back_inserter(serious),
                 [](const HealthCheck& c) { return c.status > Status::tip; });
    std::stable_sort(serious.begin(), serious.end(),
                     [](const HealthCheck& a, const HealthCheck& b) { return a.status > b.status; });
    return serious;
}

void HealthStore::watch(const SystemMonitor& monitor, const Preferences* preferences)
{
    m_learning.setPreferences(preferences);
    // Preferences are set before this connection so that the first snapshot already sees them.
    // Heat and throttling are recorded separately because each has its own buffer and save time.
    connect(&monitor, &SystemMonitor::snapshotChanged, this, [this, &monitor] {
        if (const std::optional<SystemSnapshot>& snapshot = monitor.snapshot()) {
            m_learning.recordHeat(*snapshot);
            m_learning.recordThrottling(*snapshot);
        }
    });
    m_firstPass = m_services.timers.after(firstPassDelay, [this] { refresh(); });
    scheduleNextPass();
}

void HealthStore::scheduleNextPass()
{
    // Every 6 hours from watch(), whatever the passes in between did.
    m_timer = m_services.timers.after(passInterval, [this] {
        // Re-arms before starting the pass, so the cycle continues even when refresh() drops the
        // request because a pass is running.
        scheduleNextPass();
        refresh();
    });
}

void HealthStore::setChecking(bool checking)
{
    if (m_isChecking == checking)
        return;
    m_isChecking = checking;
    Q_EMIT isCheckingChanged();
}

// The flag goes up before the read starts, so a second call is refused until the readings have
// been applied.
void HealthStore::refresh()
{
    if (m_isChecking)
        return;
    setChecking(true);
    takeOnLaterTurn(m_services.checker.read(this), this, [this](const HealthReadings& readings) {
        // Applies first, then lowers the flag: a listener told that checking ended finds the new
        // checks in place. A refresh() made from checksChanged is therefore dropped.
        apply(readings);
        setChecking(false);
    });
}

// The order of the push_backs is the order in which checks are shown and ties are broken. The list
// is completed aside and moved in whole, so listeners do not see a partial one.
void HealthStore::apply(const HealthReadings& readings)
{
    const QDateTime now = m_services.clock.now();
    std::vector<HealthCheck> list;
    list.push_back(HealthRules::diskCheck(readings));
    list.push_back(HealthRules::backupCheck(readings, now));
    list.push_back(HealthRules::restartCheck(readings));
    // Both learned checks first save what is still buffered, so a pass also writes to the stored
    // days when recording is on.
    list.push_back(m_learning.heatCheck(readings.heatReadable));
    list.push_back(m_learning.coolingCheck(readings.throttlingReadable));
    if (readings.isLaptop) {
        if (std::optional<HealthCheck> battery = HealthRules::batteryCheck(readings))
            list.push_back(std::move(*battery));
    }
    list.push_back(HealthRules::systemCheck(readings));
    if (std::optional<HealthCheck> display = HealthRules::displayCheck(readings))
        list.push_back(std::move(*display));
    if (std::optional<HealthCheck> desktop = HealthRules::desktopCheck(readings))
        list.push_back(std::move(*desktop));

    m_checks = std::move(list);
    Q_EMIT checksChanged();
    m_lastCheck = m_services.clock.now();
    Q_EMIT lastCheckChanged();
    // Has to follow the move into m_checks, since the notice is chosen through attention().
    notifyIfNeeded();
}

// Walks the serious checks from the most severe and stops at the first that may notify. With heat
// and battery both at warn, heat is skipped and the battery is announced. The cooldowns are in
// seconds: 1 day for the disk, 7 for the backup, 3 for a restart and 30 for the battery.
void HealthStore::notifyIfNeeded()
{
    for (const HealthCheck& check : attention()) {
        QString title;
        double cooldown = 0;
        switch (check.kind) {
        case Kind::disk:
            title = QStringLiteral("Votre disque montre des signes de faiblesse");
            cooldown = 86'400;
            break;
        case Kind::backup:
            // Only an old backup is announced. The warning for no backup at all has the same
            // action, so the headline is what tells them apart.
            if (check.action != Action::openBackups || !check.headline.startsWith(QStringLiteral("Dernière sauvegarde")))
                continue;
            title = check.headline;
            cooldown = 604'800;
            break;
        case Kind::restart:
            title = check.headline;
            cooldown = 259'200;
            break;
        case Kind::battery:
            // The repair headline does not mention the battery, which a notice read on its own
            // needs; the worn-capacity headline is used as it is.
            title = check.headline.startsWith(QStringLiteral("Réparation"))
                        ? QStringLiteral("Batterie : réparation recommandée par le système")
                        : check.headline;
            cooldown = 2'592'000;
            break;
        case Kind::heat:
        case Kind::cooling:
        case Kind::system:
        case Kind::display:
        case Kind::desktop:
            continue;
        }
        // All health notices share the inbox's one time for the kind.
        m_services.inbox.add(InboxItem::Kind::health, title, check.message, cooldown);
        return;
    }
}

QStringList HealthStore::settingsAddresses(Action action)
{
    switch (action) {
    case Action::openBackups:
        return {QStringLiteral("x-apple.systempreferences:com.apple.Time-Machine-Settings.extension"),
                QStringLiteral("x-apple.systempreferences:com.apple.prefs.backup")};
    case Action::openSoftwareUpdate:
        return {QStringLiteral("x-apple.systempreferences:com.apple.Software-Update-Settings.extension"),
                QStringLiteral("x-apple.systempreferences:com.apple.preferences.softwareupdate")};
    case Action::openBatterySettings:
        return {QStringLiteral("x-apple.systempreferences:com.apple.Battery-Settings.extension"),
                QStringLiteral("x-apple.systempreferences:com.apple.preference.battery")};
    case Action::openDisplaySettings:
        return {QStringLiteral("x-apple.systempreferences:com.apple.preference.universalaccess?Seeing_Display"),
                QStringLiteral("x-apple.systempreferences:com.apple.preference.universalaccess?Seeing_Display")};
    case Action::batteryScreen:
        return {};
    }
    return {};
}

bool HealthStore::canPerform(Action action) const
{
    if (action == Action::batteryScreen)
        return m_services.hasBatteryScreen;
    // Asks about the first address only, the same one perform() opens, so a button is not offered
    // on the strength of an address that would not be used.
    const QStringList addresses = settingsAddresses(action);
    return m_services.settings && !addresses.isEmpty() && m_services.settings->canOpen(addresses.first());
}

void HealthStore::perform(Action action, Router& router)
{
    // This action stays inside the program and has no address, so it must be handled before the
    // lookup.
    if (action == Action::batteryScreen) {
        router.setScreen(Screen::battery);
        return;
    }
    // No system version picks between the addresses here: the first one applies.
    const QStringList addresses = settingsAddresses(action);
    if (m_services.settings && !addresses.isEmpty())
        (void)m_services.settings->open(addresses.first());
}
