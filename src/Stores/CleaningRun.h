#pragma once

#include "Stores/HistoryEntry.h"
#include "Platform/Timers.h"
#include "System/CleanCategory.h"

#include <QFuture>
#include <QObject>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Clock;
class HistoryStore;

// Removes the selected files category by category, file by file, each category staying on screen
// 0.8 s at least; can be stopped; journals one entry per category that freed space. Lives on the
// main thread; only each file's removal runs on a worker, one at a time.
//
// The journal keeps up with the files: a file moved to the Trash is in its category's entry, on the
// disk, before the next file moves, so that an end of the app at any moment (a kill, a power cut)
// leaves an entry that puts back what went to the Trash. A category whose files are deleted for good
// is journalled as it ends: nothing of it could be put back.
class CleaningRun final : public QObject {
    Q_OBJECT

public:
    struct Step {
        enum class State { pending, running, done, partial, stopped };

        CleanCategory category;
        std::vector<CleanItem> items;
        State state = State::pending;
        int64_t freed = 0;
        std::vector<HistoryEntry::FileMove> moves;
        size_t handled = 0; // items tried so far
        std::optional<QUuid> historyID; // its journal entry, once it freed something

        [[nodiscard]] CleanCategory::ID id() const { return category.id; }
        [[nodiscard]] int64_t size() const;
    };

    // What became of one file: removed or not, and where it went when it went to the Trash.
    struct Removed {
        bool ok = false;
        std::optional<QString> trashed;
    };
    using Remove = std::function<QFuture<Removed>(const CleanItem&, const CleanCategory&)>;

    static constexpr double minimumStepSeconds = 0.8;
    static constexpr double dryRunFileSeconds = 0.06;

    CleaningRun(std::vector<Step> steps, bool dryRun, Remove remove, const Clock& clock, Timers& timers,
                HistoryStore& history, QObject* parent = nullptr);
    ~CleaningRun() override;

    [[nodiscard]] const std::vector<Step>& steps() const { return m_steps; }
    [[nodiscard]] double progress() const { return m_progress; }
    [[nodiscard]] bool isFinished() const { return m_finished; }
    [[nodiscard]] bool wasStopped() const { return m_wasStopped; }
    [[nodiscard]] bool dryRun() const { return m_dryRun; }
    [[nodiscard]] int64_t freed() const;

    void start(std::function<void(int64_t)> onFinish);
    // The user's stop: no further file is tried, the step's minimum time is cut short, the file
    // being removed is removed to the end.
    void stop();

    // The journal's title of a finished step; a Trash left with items is emptied "en partie".
    [[nodiscard]] static QString historyTitle(const Step& step);

Q_SIGNALS:
    void stepsChanged();
    void progressChanged();
    void isFinishedChanged();
    void wasStoppedChanged();

private:
    enum class Phase { idle, removing, dryWait, minimumWait, finished };

    void beginStep(size_t index);
    void nextItem();
    void itemDone(const Removed& removed);
    void waitOutStep();
    void endStep();
    void finish();
    void recordHistory();
    // The step's entry written or brought up to date; none when it freed nothing.
    void journal(Step& step);
    [[nodiscard]] HistoryEntry entryOf(const Step& step) const;
    void setProgress(double value);

    std::vector<Step> m_steps;
    const bool m_dryRun;
    Remove m_remove;
    const Clock& m_clock;
    Timers& m_timers;
    HistoryStore& m_history;
    std::function<void(int64_t)> m_onFinish;

    double m_progress = 0;
    bool m_finished = false;
    bool m_wasStopped = false;
    bool m_cancelled = false;
    Phase m_phase = Phase::idle;
    size_t m_step = 0;
    int64_t m_handledBytes = 0;
    uint64_t m_stepStart = 0;
    std::unique_ptr<Timers::Pending> m_wait;
};
