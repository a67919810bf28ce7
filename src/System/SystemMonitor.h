#pragma once

#include "Core/WorkerPool.h"
#include "Platform/ProcessKey.h"
#include "Platform/RunningApplication.h"
#include "Platform/Timers.h"
#include "System/RawSnapshot.h"
#include "System/SystemSnapshot.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class AppProtection;
class Apps;
class Clock;

// Samples the machine for the whole app, one sample at a time off the main thread, at the pace the
// interface asks for, and publishes each snapshot with short histories for the curves.
class SystemMonitor final : public QObject {
    Q_OBJECT

public:
    struct HistoryPoint {
        QDateTime date;
        double cpu = 0;
        uint64_t memoryUsed = 0;

        bool operator==(const HistoryPoint&) const = default;
    };
    struct AppPoint {
        double cpu = 0;
        uint64_t memory = 0;

        bool operator==(const AppPoint&) const = default;
    };
    // What one sample reads off the main thread: the machine, and the apps running at that moment.
    struct Reading {
        RawSnapshot raw;
        std::vector<RunningApplication> runningApps;
    };
    using Reader = std::function<Reading()>;
    // When each running app last came to the front, by its process (start in the units of
    // ProcessSample::startTime).
    using LastActive = std::unordered_map<ProcessKey, QDateTime, ProcessKey::Hash>;

    static constexpr int historyLimit = 40;

    // `read` runs on a worker of the monitor's own, never twice at once. A reading that fails (throws)
    // publishes nothing, and sampling goes on.
    SystemMonitor(Reader read, AppProtection& protection, Apps& apps, const Clock& clock, Timers& timers,
                  QObject* parent = nullptr);
    ~SystemMonitor() override;

    [[nodiscard]] const std::optional<SystemSnapshot>& snapshot() const { return m_snapshot; }
    [[nodiscard]] const std::vector<HistoryPoint>& history() const { return m_history; }
    [[nodiscard]] const QHash<QString, std::vector<AppPoint>>& appHistory() const { return m_appHistory; }
    [[nodiscard]] const LastActive& lastActive() const { return m_lastActive; }
    [[nodiscard]] bool isUIVisible() const { return m_isUIVisible; }
    [[nodiscard]] bool isLiveMode() const { return m_isLiveMode; }
    [[nodiscard]] bool isSampling() const { return m_isSampling; }
    [[nodiscard]] int sampleCount() const { return m_sampleCount; }

    // Becoming visible (once the loop has started) or entering live mode samples at once.
    void setUIVisible(bool visible);
    void setLiveMode(bool live);

    // Starts the endless sampling loop; a second call does nothing.
    void start();
    // Samples now; `finished` runs once the snapshot is published, or at once when a sample is
    // already being read (that one will publish soon enough for the loop and the wakes).
    void tick(std::function<void()> finished = {});
    // For a caller that needs a snapshot read after its request (to measure the effect of what it
    // just did): `done` runs, with `context` alive, once the next sample begun after this call is
    // published. A sample already in flight is followed by one more.
    void refresh(const QObject* context, std::function<void()> done);

    // The pause after a sample, from the flags and the latest snapshot.
    [[nodiscard]] static double pauseAfterSample(bool uiVisible, bool liveMode,
                                                 const std::optional<SystemSnapshot>& latest);

Q_SIGNALS:
    void snapshotChanged();
    void historyChanged();

private:
    // Activations announced by pid alone, given their start time by the next reading that shows
    // the app; kept for one more reading when it does not show it yet.
    struct Activation {
        QDateTime date;
        bool missedOnce = false;
    };
    using Activations = QHash<int32_t, Activation>;
    // What a sample's worker is handed of the main thread's state when the sample begins.
    struct Ask {
        int32_t ownPID = 0;
        std::optional<QString> ownBundleID;
        QDateTime startDate;
        LastActive lastActive;
        Activations activations;
        bool frontNoted = false;
        QSet<QString> protectedIDs; // the protected ones among the apps last seen running
    };
    // What it hands back: the snapshot made from the reading, and the state above carried on.
    struct Answer {
        SystemSnapshot snapshot;
        bool recorded = false; // the histories below hold this sample
        std::vector<HistoryPoint> history;
        QHash<QString, std::vector<AppPoint>> appHistory;
        LastActive lastActive;
        Activations activations;
        bool frontNoted = false;
        QSet<QString> runningIDs;
    };
    // The sample's side: what is carried from one reading to the next, read and written only by the
    // monitor's one worker, one sample at a time. Shared with the sample in flight, never the monitor.
    class Derivation;

    void wake();
    void loopStep();
    void beginSample();
    void publish(Answer answer);
    void sampleFailed();
    void finishSample();
    void noteActive(int32_t pid);
    // What only the main thread may ask: the apps' icons and whether they are protected now.
    void finishRows(SystemSnapshot& snapshot) const;

    Reader m_read;
    AppProtection& m_protection;
    Apps& m_apps;
    const Clock& m_clock;
    Timers& m_timers;
    // One worker at background priority: samples never overlap and never compete with the interface.
    WorkerPool m_pool{1, QThread::LowPriority};
    std::shared_ptr<Derivation> m_derivation;

    std::optional<SystemSnapshot> m_snapshot;
    std::vector<HistoryPoint> m_history;
    QHash<QString, std::vector<AppPoint>> m_appHistory;
    LastActive m_lastActive;
    Activations m_activations;
    Activations m_lateActivations; // announced while a sample was being read
    bool m_frontNoted = false;
    QSet<QString> m_runningIDs;    // the bundle ids of the apps the last reading found running
    QDateTime m_startDate;
    bool m_isUIVisible = false;
    bool m_isLiveMode = false;
    bool m_isSampling = false;
    int m_sampleCount = 0;

    bool m_started = false;
    std::unique_ptr<Timers::Pending> m_loopWait;
    std::vector<std::function<void()>> m_onPublished;   // callers of the sample in flight
    std::vector<std::function<void()>> m_onNextSample;  // callers waiting for the sample after it
};
