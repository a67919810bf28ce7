#pragma once

#include "Stores/HistoryEntry.h"
#include "Stores/UndoHandler.h"
#include "Platform/ProcessKey.h"
#include "Platform/Timers.h"
#include "System/SystemSnapshot.h"

#include <QDateTime>
#include <QFuture>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUuid>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class Clock;
class Defaults;
class HistoryStore;
class Preferences;
class ProcessControl;
class SystemMonitor;

// Stops named background tasks for a while (the stop signal to each of their processes) and lets them
// run again when the pause ends, by hand, on expiry, or at quit. The paused processes are kept in the
// user defaults with their start times, so a crash never leaves a task stopped: the next launch
// continues the ones still running.
class BackgroundPauser final : public QObject, public UndoHandler<HistoryEntry::Undo::ResumeTask> {
    Q_OBJECT

public:
    struct Pause {
        QString task;
        std::vector<int32_t> pids;
        QDateTime until;
        bool automatic = false;
        std::vector<uint64_t> starts; // the start time of each of `pids`, in the same order

        bool operator==(const Pause&) const = default;
    };

    static inline const QString pausesKey = QStringLiteral("backgroundPauses");
    static constexpr double expiryInterval = 30;
    static constexpr double automaticPause = 3600;
    static constexpr double automaticThreshold = 10;

    // Task display name → the process names it covers.
    [[nodiscard]] static const QMap<QString, QStringList>& pausable();

    // Continues the processes of the pauses a previous run left stored (those still the same
    // processes) and removes the record.
    BackgroundPauser(Defaults& defaults, HistoryStore& history, ProcessControl& processes, const Clock& clock,
                     Timers& timers, bool isActive = true, QObject* parent = nullptr);

    [[nodiscard]] const std::map<QString, Pause>& pauses() const { return m_pauses; }

    // True on a later turn once the task's processes are stopped. False, changing nothing, for a task
    // that is not pausable, already paused or being paused, none of whose processes (in the latest
    // snapshot) could be stopped, or whose record could not be written to the disk before the stop.
    [[nodiscard]] QFuture<bool> pause(const QString& task, const QDateTime& until, bool automatic);
    void resume(const QString& task);
    void resumeAll();
    // The journal's undo of a pause: resume() at once.
    void undo(const HistoryEntry::Undo::ResumeTask& change, const QObject* context, UndoAnswer answer) override;

    // Pauses busy tasks automatically while the machine is under stress, when the user allows it.
    // Does nothing with "--snapshot".
    void watch(SystemMonitor& monitor, Preferences& preferences);
    // Each published snapshot: the processes a pause stops are those of its latest rows.
    void observe(const SystemSnapshot& snapshot);

    // Today at 22:00 in the user's time zone, when that is more than an hour after `now`.
    [[nodiscard]] static std::optional<QDateTime> tonight(const QDateTime& now);
    [[nodiscard]] static QString time(const QDateTime& date);

    // The stored form, and its reading (none when any part does not read).
    [[nodiscard]] static QByteArray encode(const std::map<QString, Pause>& pauses);
    [[nodiscard]] static std::optional<std::map<QString, Pause>> decode(const QByteArray& data);

Q_SIGNALS:
    void pausesChanged();

private:
    void repairAfterCrash();
    bool stopPlanned(const QString& task, bool onRecord);
    void save();
    void startTimer();
    void resumeExpired();

    Defaults& m_defaults;
    HistoryStore& m_history;
    ProcessControl& m_processes;
    const Clock& m_clock;
    Timers& m_timers;
    const bool m_isActive;
    QPointer<Preferences> m_preferences;
    std::optional<SystemSnapshot> m_latest;
    std::map<QString, Pause> m_pauses;
    std::map<QString, Pause> m_planned; // on their way to the disk; nothing stopped yet
    std::map<QString, QUuid> m_historyIDs;
    std::unique_ptr<Timers::Pending> m_timer;
};
