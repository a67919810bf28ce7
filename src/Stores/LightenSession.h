#pragma once

#include "Stores/LightenStep.h"
#include "Stores/Stopwatch.h"
#include "Platform/Timers.h"

#include <QObject>
#include <QSet>

#include <memory>
#include <optional>
#include <vector>

class AppActions;
class SystemMonitor;
struct SystemSnapshot;

// The one-click relief: quits the apps a snapshot suggests one after the other, journals each quit
// with a reopen undo, then measures the machine on a sample taken after the quits. Main thread.
class LightenSession final : public QObject {
    Q_OBJECT

public:
    enum class Phase { idle, running, finished };
    struct Measure {
        uint64_t memory = 0;
        double cpu = 0;
        uint64_t memoryTotal = 0;

        // The global load, 0 to 100: memory use weighed on a curve, blended with the processor's.
        [[nodiscard]] double load() const;

        bool operator==(const Measure&) const = default;
    };

    static constexpr double stepDuration = 1.4;   // a simulated step, and the pace of the bar
    static constexpr double shortestQuit = 1.2;   // a step never ends done sooner
    static constexpr double barCeiling = 0.92;    // of a step's share, before it ends
    static constexpr double tick = 0.05;          // of a simulated step
    static constexpr double waitingWatch = 600;
    static constexpr double settleBeforeMeasure = 2.2;

    LightenSession(SystemMonitor& monitor, AppActions& actions, QObject* parent = nullptr);
    ~LightenSession() override;

    [[nodiscard]] Phase phase() const { return m_phase; }
    [[nodiscard]] const std::vector<LightenStep>& steps() const { return m_steps; }
    [[nodiscard]] double progress() const { return m_progress; }
    [[nodiscard]] const std::optional<Measure>& before() const { return m_before; }
    [[nodiscard]] const std::optional<Measure>& after() const { return m_after; }
    [[nodiscard]] bool dryRun() const { return m_dryRun; }
    // Memory of the steps done.
    [[nodiscard]] uint64_t freed() const;

    void start(const SystemSnapshot& snapshot, bool dryRun);
    void cancel();
    // Starts the step's app again; a second call for the same step while its launch is under way
    // does nothing, so one press too many never starts the app twice.
    void reopen(const LightenStep& step);
    // Whether the step's app is being started again, from here or by the journal's undo of its entry.
    [[nodiscard]] bool isReopening(int32_t stepID) const;
    // Brings the step's app to the front so the user can answer it; nothing when its app is unknown.
    void show(const LightenStep& step);

Q_SIGNALS:
    void phaseChanged();
    void stepsChanged();
    void progressChanged();
    void beforeChanged();
    void afterChanged();
    // A reopen of the step started or ended, here or in the journal; emitted after isReopening changed.
    void reopeningChanged(int32_t stepID);

private:
    enum class Outcome { done, waiting, refused };

    void runStep(size_t index);
    void simulate(size_t index);
    void quit(size_t index);
    void poll(size_t index, Stopwatch since);
    void endStep(size_t index, Outcome outcome);
    void watch(int32_t stepID);
    void finish();
    void recordHistory(size_t index);
    void setPhase(Phase phase);
    void setProgress(double progress);
    void setState(size_t index, LightenStep::State state);
    void setReopening(int32_t stepID, bool reopening);
    void followJournal();
    void followUndoing(const QUuid& entry);
    [[nodiscard]] LightenStep* find(int32_t stepID);
    [[nodiscard]] const LightenStep* find(int32_t stepID) const;
    [[nodiscard]] bool isCurrent(uint64_t run) const { return m_phase == Phase::running && run == m_run; }

    SystemMonitor& m_monitor;
    AppActions& m_actions;
    Phase m_phase = Phase::idle;
    std::vector<LightenStep> m_steps;
    double m_progress = 0;
    std::optional<Measure> m_before;
    std::optional<Measure> m_after;
    bool m_dryRun = false;
    uint64_t m_run = 0; // a new run, or a cancel, changes it: callbacks of an older run do nothing
    std::vector<std::unique_ptr<Timers::Pending>> m_measures; // nothing cancels them
    QSet<int32_t> m_reopening;
};
