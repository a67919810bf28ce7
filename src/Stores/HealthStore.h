#pragma once

#include "Stores/HealthCheck.h"
#include "Stores/HeatLearning.h"
#include "Platform/Timers.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Clock;
class Defaults;
class HealthChecker;
class InboxStore;
class NotificationCenter;
class Preferences;
class Router;
class SystemMonitor;
class SystemSettings;
struct HealthReadings;

// The machine's health checks: a pass 20 s after watch() and every 6 hours (and when the health
// screen asks), its readings judged into at most nine checks in kind order, the checks that need
// attention, at most one notice per pass, and the checks' buttons. Also learns heat from every
// snapshot. Main thread; one pass at a time.
class HealthStore final : public QObject {
    Q_OBJECT

public:
    static constexpr double firstPassDelay = 20;
    static constexpr double passInterval = 21'600;

    struct Services {
        HealthChecker& checker;
        InboxStore& inbox;
        Defaults& defaults;
        const Clock& clock;
        Timers& timers;
        NotificationCenter& notifications;
        std::function<bool()> isActive; // whether this program is the one in front
        // Where the settings pages open; none: no settings button works.
        SystemSettings* settings = nullptr;
        // Whether the battery screen exists to go to.
        bool hasBatteryScreen = false;
    };

    // `records` false ("--snapshot"): passes run, nothing is learnt.
    HealthStore(Services services, bool records, QObject* parent = nullptr);
    ~HealthStore() override;

    [[nodiscard]] const std::vector<HealthCheck>& checks() const { return m_checks; }
    [[nodiscard]] const std::optional<QDateTime>& lastCheck() const { return m_lastCheck; }
    [[nodiscard]] bool isChecking() const { return m_isChecking; }
    [[nodiscard]] bool records() const { return m_records; }
    // Warn and important checks, most severe first, ties in kind order.
    [[nodiscard]] std::vector<HealthCheck> attention() const;

    // Starts learning from the monitor's snapshots and the timed passes. Called once.
    void watch(const SystemMonitor& monitor, const Preferences* preferences);
    // Starts a pass unless one runs; the request is dropped, not queued.
    void refresh();

    [[nodiscard]] bool canPerform(HealthCheck::Action action) const;
    // A failure to open a page is ignored.
    void perform(HealthCheck::Action action, Router& router);
    // The settings pages of an action, newest system first; the first one applies.
    [[nodiscard]] static QStringList settingsAddresses(HealthCheck::Action action);

    [[nodiscard]] HeatLearning& learning() { return m_learning; }

Q_SIGNALS:
    void checksChanged();
    void lastCheckChanged();
    void isCheckingChanged();

private:
    void apply(const HealthReadings& readings);
    void notifyIfNeeded();
    void scheduleNextPass();
    void setChecking(bool checking);

    Services m_services;
    const bool m_records;
    HeatLearning m_learning;
    std::vector<HealthCheck> m_checks;
    std::optional<QDateTime> m_lastCheck;
    bool m_isChecking = false;
    std::unique_ptr<Timers::Pending> m_firstPass;
    std::unique_ptr<Timers::Pending> m_timer;
};
