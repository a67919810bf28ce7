#pragma once

#include "Stores/HistoryEntry.h"
#include "Stores/UndoHandler.h"
#include "Stores/VideoCallMode.h"
#include "Platform/Slowing.h"
#include "Platform/Timers.h"
#include "System/SystemSnapshot.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class Apps;
class AudioActivity;
class BackgroundPauser;
class CallApps;
class CameraWatcher;
class Clock;
class Defaults;
class HistoryStore;
class Preferences;
class SystemMonitor;

// Slows busy apps in the background while the machine is loaded, hot or in a video call (its own
// VideoCallMode), and gives them their speed back when they come to the front, when the user asks, when
// they are protected, when the call ends, or at quit. While the app in front cannot be told, nothing is
// slowed and what was slowed is given back: the app in use could be any of them. What undoes each
// slowing is stored in the user defaults before anything changes, so a crash never leaves an app
// slowed: the next launch gives back what is still as it was.
class AppThrottler final : public QObject, public UndoHandler<HistoryEntry::Undo::RestoreSpeed> {
    Q_OBJECT

public:
    enum class Reason { slowdown, videoCall, heat };

    struct Throttle {
        int32_t pid = 0;
        std::optional<QString> bundleID;
        QString name;
        std::vector<int32_t> pids;
        Reason reason = Reason::slowdown;
        QDateTime date;
        std::optional<QUuid> historyID;
        // The start time of the app's own process (`pid`), who `pids` are (start times, same order),
        // and what gives their speed back (one per group).
        uint64_t start = 0;
        std::vector<uint64_t> starts;
        std::vector<Slowing::Record> slowings;

        bool operator==(const Throttle&) const = default;
    };

    // What a give-back asked for by the user came to.
    enum class Restored { restored, none, failed };

    struct Services {
        Defaults& defaults;
        HistoryStore& history;
        Slowing& slowing;
        const AudioActivity& audio;
        CameraWatcher& camera;
        BackgroundPauser& pauser;
        Apps& apps;
        const CallApps& callApps;
        const Clock& clock;
        Timers& timers;
    };

    static inline const QString throttledKey = QStringLiteral("throttledApps");
    static constexpr double spareSeconds = 3600;
    static constexpr double journalSeconds = 3600;
    static constexpr double quitBound = 0.5;

    [[nodiscard]] static QString reasonText(Reason reason);

    // Gives back what a previous run left slowed (where it is still the same group run) and removes
    // the record. Nothing is slowed when `isActive` is false ("--snapshot").
    AppThrottler(const Services& services, bool isActive = true, QObject* parent = nullptr);

    [[nodiscard]] const std::map<int32_t, Throttle>& throttled() const { return m_throttled; }
    [[nodiscard]] bool isVideoCall() const { return m_call.isOn(); }
    [[nodiscard]] bool isActive() const { return m_isActive; }

    void watch(SystemMonitor& monitor, Preferences& preferences);
    // Each published snapshot; the monitor's arrive here once watched.
    void observe(const SystemSnapshot& snapshot);

    // Gives the app its speed back at the user's request: none when no throttle has that pid and
    // bundle identifier, failed (the throttle stays) when the system did not give it back. The answer
    // comes later, through `context`.
    void restore(int32_t pid, const std::optional<QString>& bundleID, bool byUser, const QObject* context,
                 std::function<void(Restored)> done);
    // The journal's undo of a slowing: restore() by the user. No matching throttle is as good as given
    // back; a failed give-back leaves the entry open.
    void undo(const HistoryEntry::Undo::RestoreSpeed& change, const QObject* context, UndoAnswer answer) override;
    // For the screens: whether such a throttle exists; its give-back is then under way.
    bool restore(int32_t pid, const std::optional<QString>& bundleID, bool byUser);
    // Gives back every matching throttle with the tag "Rétabli"; `answered` runs once every give-back
    // started here has its answer.
    void restoreAll(const std::function<bool(const Throttle&)>& matches = {}, std::function<void()> answered = {});
    // At quit: restoreAll(); `done` once every answer came or the bound passed, whichever is first.
    void restoreAllBeforeQuit(std::function<void()> done);
    // The slowed app ended: its entry is closed with "App quittée" and its group given back (a
    // group can outlive the app's main process).
    void forget(int32_t pid);

    [[nodiscard]] static QByteArray encode(const std::map<int32_t, Throttle>& throttles);
    [[nodiscard]] static std::optional<std::vector<Throttle>> decode(const QByteArray& data);

Q_SIGNALS:
    void throttledChanged();
    void isVideoCallChanged();

private:
    // A slowing on its way: what was prepared, and how many answers are still to come.
    struct Pending {
        AppUsage app;
        Reason reason = Reason::slowdown;
        std::vector<std::pair<ProcessKey, std::optional<Slowing::Record>>> processes;
        int waiting = 0;
        std::set<QString> slowedGroups;
    };

    // What makes the throttler slow apps now, how many at most and from what share of a core.
    struct Trigger {
        Reason reason = Reason::slowdown;
        int limit = 0;
        double threshold = 0;
    };

    void repairAfterCrash();
    [[nodiscard]] bool isEligible(const AppUsage& app) const;
    // The slowed apps that ended or came to the front are given back; those still slowed take in
    // their new processes.
    void followSlowed(const SystemSnapshot& snapshot);
    [[nodiscard]] std::optional<Trigger> triggerOf(const SystemSnapshot& snapshot);
    // The apps over the trigger's threshold in two samples in a row.
    [[nodiscard]] std::vector<AppUsage> candidates(const SystemSnapshot& snapshot, const std::optional<Trigger>& trigger);
    // Leaves out the apps making sound (the probe may wait on the sound server: on a worker), then chooses.
    void chooseOutsideSound(std::vector<AppUsage> candidates, const Trigger& trigger);
    void choose(std::vector<AppUsage> candidates, int limit, Reason reason);
    void throttle(const AppUsage& app, Reason reason);
    void prepared(int32_t id);
    void slowRecorded(int32_t id, const std::vector<Slowing::Record>& groups, bool onRecord);
    void slowed(int32_t id);
    void addProcesses(const AppUsage& app);
    void giveBack(int32_t pid, std::function<void(bool)> done);
    void restore(int32_t pid, const std::optional<QString>& tag);
    void giveBackLeftover(int serial, std::function<void(bool)> done);
    void retryGiveBacks();
    void save();

    Services m_services;
    const bool m_isActive;
    QPointer<SystemMonitor> m_monitor;
    QPointer<Preferences> m_preferences;

    std::map<int32_t, Throttle> m_throttled;
    VideoCallMode m_call;
    QHash<int32_t, int> m_streak;
    QHash<int32_t, QDateTime> m_spared;
    QHash<QString, QDateTime> m_lastLogged;
    std::optional<QDateTime> m_heatSince;
    std::unique_ptr<Timers::Pending> m_quitBoundWork;

    std::map<int32_t, Pending> m_pending;                         // slowings not answered yet
    std::map<int32_t, std::vector<std::function<void(bool)>>> m_givingBack; // give-backs in flight
    std::map<int32_t, std::optional<QString>> m_retry;            // failed give-backs, with their tag
    std::map<int, Throttle> m_leftovers; // ended apps whose group is not back yet
    std::set<int> m_leftoversInFlight;
    int m_leftoverSerial = 0;
    bool m_choosing = false;
};
