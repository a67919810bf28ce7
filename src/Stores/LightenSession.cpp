/*
 * Quits the suggested apps of a snapshot one at a time, or only mimics it in a dry run, and
 * reports states and progress through signals. start builds the steps, then runStep, quit or
 * simulate, and endStep hand over to one another until finish, which takes a second measure after
 * a delay. The callbacks that drive a run carry its number from m_run, so late answers to a
 * cancelled run are dropped. Real quits go into the journal, and the journal's signals lead back
 * to the steps, so that an undo from either side shows in both.
 */
#include "Stores/LightenSession.h"

#include "Stores/AppActions.h"
#include "Stores/HistoryStore.h"
#include "Stores/Poll.h"
#include "Stores/Stopwatch.h"
#include "Platform/Apps.h"
#include "Platform/Clock.h"
#include "System/SystemMonitor.h"

#include <algorithm>
#include <utility>

namespace {

LightenSession::Measure measureOf(const SystemSnapshot& snapshot)
{
    return {snapshot.memoryUsed, snapshot.cpu, snapshot.memoryTotal};
}

} // namespace

LightenSession::LightenSession(SystemMonitor& monitor, AppActions& actions, QObject* parent)
    : QObject(parent)
    , m_monitor(monitor)
    , m_actions(actions)
{
    // The journal can undo a quit of this session too (the history screen): the step follows it.
    connect(&m_actions.history(), &HistoryStore::entriesChanged, this, &LightenSession::followJournal);
    connect(&m_actions.history(), &HistoryStore::undoingChanged, this, &LightenSession::followUndoing);
}

LightenSession::~LightenSession() = default;

// Only steps in the done state count: with 300 MB done, 200 MB waiting and 100 MB reopened, the
// sum is 300 MB.
uint64_t LightenSession::freed() const
{
    uint64_t sum = 0;
    for (const LightenStep& step : m_steps)
        sum += step.state == LightenStep::State::done ? step.memory : 0;
    return sum;
}

// Does nothing while a run is under way, and leaves the previous result in place when no row
// qualifies.
void LightenSession::start(const SystemSnapshot& snapshot, bool dryRun)
{
    if (m_phase == Phase::running)
        return;
    std::vector<LightenStep> steps;
    for (const AppUsage& row : snapshot.suggestions) {
        // A dry run takes each suggestion as it is; a real one needs a running, unprotected app,
        // which is also what lets quit dereference the step's app.
        if (!dryRun && (row.kind != AppUsage::Kind::app || !row.runningApp || row.isProtected))
            continue;
        LightenStep step;
        step.id = row.id;
        step.name = row.name;
        step.icon = row.icon;
        if (row.runningApp && !row.runningApp->bundlePath.isEmpty())
            step.bundleURL = row.runningApp->bundlePath;
        step.memory = row.memory;
        step.idleFor = row.idleFor;
        step.app = row.runningApp;
        steps.push_back(std::move(step));
    }
    if (steps.empty())
        return;

    m_dryRun = dryRun;
    m_steps = std::move(steps);
    Q_EMIT stepsChanged();
    m_before = measureOf(snapshot);
    Q_EMIT beforeChanged();
    if (m_after) {
        m_after.reset();
        Q_EMIT afterChanged();
    }
    setProgress(0);
    // Raised before the first step, so that callbacks captured under an earlier number can be told
    // apart from this run's.
    ++m_run;
    setPhase(Phase::running);
    runStep(0);
}

// Steps run strictly in order: endStep calls back here with the next index, and the index past the
// last ends the run.
void LightenSession::runStep(size_t index)
{
    if (index >= m_steps.size()) {
        finish();
        return;
    }
    setState(index, LightenStep::State::running);
    if (m_dryRun || !m_steps[index].app)
        simulate(index);
    else
        quit(index);
}

// Fills the step's share of the bar over stepDuration without touching any app. With four steps,
// step 1 starts at 1/4 and endStep takes it to 2/4; barCeiling scales what the elapsed time alone
// can show.
void LightenSession::simulate(size_t index)
{
    const Stopwatch since(m_actions.clock());
    const double n = double(m_steps.size());
    Poll::start(m_actions.timers(), tick, this, [this, index, since, n, run = m_run] {
        if (!isCurrent(run))
            return false;
        const double elapsed = since.elapsed();
        if (elapsed < stepDuration) {
            setProgress((elapsed / stepDuration * barCeiling + double(index)) / n);
            return true;
        }
        endStep(index, Outcome::done);
        return false;
    });
}

// Time counts from before the request, so a slow answer uses up part of quitWindow.
void LightenSession::quit(size_t index)
{
    const RunningApplication app = *m_steps[index].app;
    const Stopwatch since(m_actions.clock());
    // An app already gone gets no quit request, but still goes through poll so that its step does
    // not flash past.
    if (m_actions.apps().isTerminated(app)) {
        poll(index, since);
        return;
    }
    m_actions.apps().terminate(app, this, [this, index, since, run = m_run](bool accepted) {
        if (!isCurrent(run))
            return;
        if (accepted)
            poll(index, since);
        else
            endStep(index, Outcome::refused);
    });
}

// Waits for the app to end, up to quitWindow. One that ends early keeps its step running until
// shortestQuit; one still open when the window closes becomes waiting, and the run moves on
// without it.
void LightenSession::poll(size_t index, Stopwatch since)
{
    const RunningApplication app = *m_steps[index].app;
    const double n = double(m_steps.size());
    Poll::start(m_actions.timers(), AppActions::quitPoll, this, [this, index, since, app, n, run = m_run] {
        if (!isCurrent(run))
            return false;
        const double elapsed = since.elapsed();
        // Elapsed time may pass stepDuration here, unlike in simulate, so the ratio is capped: the
        // bar holds at barCeiling until the step ends.
        setProgress((std::min(barCeiling, elapsed / stepDuration) + double(index)) / n);
        const bool ended = m_actions.apps().isTerminated(app);
        if (ended && elapsed >= shortestQuit) {
            endStep(index, Outcome::done);
            return false;
        }
        if (elapsed < AppActions::quitWindow)
            return true;
        endStep(index, ended ? Outcome::done : Outcome::waiting);
        return false;
    });
}

void LightenSession::endStep(size_t index, Outcome outcome)
{
    switch (outcome) {
    case Outcome::done:
        // The state is set first, so recordHistory takes the note of a step already done.
        setState(index, LightenStep::State::done);
        recordHistory(index);
        break;
    case Outcome::waiting:
        setState(index, LightenStep::State::waiting);
        watch(m_steps[index].id);
        break;
    case Outcome::refused:
        setState(index, LightenStep::State::refused);
        break;
    }
    setProgress(double(index + 1) / double(m_steps.size()));
    runStep(index + 1);
}

// Keeps following an app that outlasted its window, even once the run has ended or been cancelled,
// hence no check of m_run. The step is looked up again by id when the app ends, because a later
// start may have replaced the list.
void LightenSession::watch(int32_t stepID)
{
    const LightenStep* step = find(stepID);
    if (!step || !step->app)
        return;
    m_actions.watchTermination(*step->app, waitingWatch, this, [this, stepID] {
        LightenStep* step = find(stepID);
        if (!step || step->state != LightenStep::State::waiting)
            return;
        const size_t index = size_t(step - m_steps.data());
        setState(index, LightenStep::State::done);
        recordHistory(index);
    });
}

// Pending steps are dropped, settled ones stay, and the running one is settled by whether its app
// is gone.
void LightenSession::cancel()
{
    if (m_phase != Phase::running)
        return;
    ++m_run; // the run's pending waits and answers now do nothing
    for (size_t i = 0; i < m_steps.size(); ++i) {
        LightenStep& step = m_steps[i];
        if (step.state != LightenStep::State::running)
            continue;
        // A quit already asked for may still go through, so the step is kept as waiting and
        // watched rather than dropped.
        if (!m_dryRun && (!step.app || !m_actions.apps().isTerminated(*step.app))) {
            setState(i, LightenStep::State::waiting);
            watch(step.id);
        } else {
            setState(i, LightenStep::State::done);
            // An app that quit before the cancel is a quit like any other: it gets its entry.
            recordHistory(i);
        }
    }
    const size_t before = m_steps.size();
    std::erase_if(m_steps, [](const LightenStep& s) { return s.state == LightenStep::State::pending; });
    if (m_steps.size() != before)
        Q_EMIT stepsChanged();
    finish();
}

// Reached from the last step and from cancel, so a shortened run gets its second measure too.
void LightenSession::finish()
{
    setPhase(Phase::finished);
    // After a full run endStep has already set n/n = 1 and this emits nothing; after a cancel it
    // takes the bar to its end.
    setProgress(1);
    QPointer<LightenSession> self(this);
    m_measures.push_back(m_actions.timers().after(settleBeforeMeasure, [self] {
        if (!self)
            return;
        // A sample begun now, after the quits: one already in flight may predate them.
        self->m_monitor.refresh(self, [self] {
            if (!self || !self->m_monitor.snapshot())
                return;
            self->m_after = measureOf(*self->m_monitor.snapshot());
            Q_EMIT self->afterChanged();
        });
    }));
}

// Expects a step already done. Without a bundle path the entry carries no undo, as there is
// nothing to reopen.
void LightenSession::recordHistory(size_t index)
{
    if (m_dryRun)
        return;
    LightenStep& step = m_steps[index];
    HistoryEntry entry;
    entry.date = m_actions.clock().now();
    entry.kind = HistoryEntry::Kind::lighten;
    entry.title = step.name + QStringLiteral(" quitté");
    entry.detail = step.resultNote();
    if (step.bundleURL)
        entry.undo = HistoryEntry::Undo{HistoryEntry::Undo::ReopenApp{*step.bundleURL}};
    entry.memoryFreed = int64_t(step.memory);
    step.historyID = m_actions.history().record(std::move(entry));
    // setState announced the step before its journal id existed; this second signal lets listeners
    // see historyID.
    Q_EMIT stepsChanged();
}

// Finds the step by id, as the caller's copy may be out of date, and allows one launch per step at
// a time. A dry run only changes the state, since no app was quit.
void LightenSession::reopen(const LightenStep& given)
{
    LightenStep* step = find(given.id);
    if (!step || m_reopening.contains(given.id))
        return;
    if (m_dryRun) {
        setState(size_t(step - m_steps.data()), LightenStep::State::reopened);
        return;
    }
    if (!step->bundleURL)
        return;
    const int32_t id = step->id;
    const std::optional<QUuid> entry = step->historyID;
    HistoryStore& history = m_actions.history();
    // The journal's undo of the same entry may be under way: one launch is enough.
    if (entry && !history.beginReversal(*entry))
        return;
    setReopening(id, true);
    QPointer<LightenSession> self(this);
    QPointer<HistoryStore> journal(&history);
    // The journal's hold is released before the check on self, so that a session gone meanwhile
    // does not leave the entry under reversal.
    m_actions.reopen(*step->bundleURL, this, [self, journal, id, entry](bool opened) {
        if (journal && entry)
            journal->endReversal(*entry);
        if (!self)
            return;
        if (LightenStep* step = opened ? self->find(id) : nullptr) {
            // Set before the journal is told: followJournal then finds the step no longer done and
            // has nothing to change. A failed launch leaves the step done.
            self->setState(size_t(step - self->m_steps.data()), LightenStep::State::reopened);
            if (journal)
                journal->markUndone(step->historyID);
        }
        self->setReopening(id, false);
    });
}

void LightenSession::show(const LightenStep& given)
{
    const LightenStep* step = find(given.id);
    if (step && step->app)
        m_actions.apps().activate(*step->app);
}

LightenStep* LightenSession::find(int32_t stepID)
{
    // Casting const away is allowed because this overload is called on a non-const session.
    return const_cast<LightenStep*>(std::as_const(*this).find(stepID));
}

const LightenStep* LightenSession::find(int32_t stepID) const
{
    const auto it = std::find_if(m_steps.begin(), m_steps.end(), [stepID](const LightenStep& s) { return s.id == stepID; });
    return it == m_steps.end() ? nullptr : &*it;
}

// True for a launch of the session's own and for a journal undo of the same entry alike.
bool LightenSession::isReopening(int32_t stepID) const
{
    if (m_reopening.contains(stepID))
        return true;
    const LightenStep* step = find(stepID);
    return step && step->historyID && m_actions.history().isUndoing(*step->historyID);
}

void LightenSession::followJournal()
{
    // A done step whose entry the journal now holds undone was reopened from elsewhere: it leaves the
    // freed memory and its tile stops offering "Rouvrir".
    bool changed = false;
    for (LightenStep& step : m_steps) {
        if (step.state != LightenStep::State::done || !step.historyID)
            continue;
        const std::vector<HistoryEntry>& entries = m_actions.history().entries();
        const auto entry = std::find_if(entries.begin(), entries.end(),
                                        [&step](const HistoryEntry& e) { return e.id == *step.historyID; });
        // An entry no longer in the journal changes nothing: its step stays done.
        if (entry != entries.end() && entry->undone) {
            step.state = LightenStep::State::reopened;
            changed = true;
        }
    }
    if (changed)
        Q_EMIT stepsChanged();
}

void LightenSession::followUndoing(const QUuid& entry)
{
    // A launch of the session's own already counts: only the journal's changes the answer then.
    for (const LightenStep& step : m_steps)
        if (step.historyID == entry && !m_reopening.contains(step.id))
            Q_EMIT reopeningChanged(step.id);
}

void LightenSession::setPhase(Phase phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    Q_EMIT phaseChanged();
}

void LightenSession::setProgress(double progress)
{
    if (m_progress == progress)
        return;
    m_progress = progress;
    Q_EMIT progressChanged();
}

// Signals only when isReopening as a whole changes. For a step with an entry, beginReversal has
// already made it true, so adding the id emits nothing more; removing the id after endReversal
// turns it false and emits once.
void LightenSession::setReopening(int32_t stepID, bool reopening)
{
    if (reopening == m_reopening.contains(stepID))
        return;
    const bool before = isReopening(stepID);
    if (reopening)
        m_reopening.insert(stepID);
    else
        m_reopening.remove(stepID);
    if (isReopening(stepID) != before)
        Q_EMIT reopeningChanged(stepID);
}

void LightenSession::setState(size_t index, LightenStep::State state)
{
    if (m_steps[index].state == state)
        return;
    m_steps[index].state = state;
    Q_EMIT stepsChanged();
}

// A score from 0 to 100 that leans on the worse of processor and memory: the higher weighs 0.7,
// the lower 0.3. With memory 70% used, weighed is 0.1 * 4 * 45 + 30 = 48; with cpu at 20 the
// result is 0.3 * 20 + 0.7 * 48 = 39.6.
double LightenSession::Measure::load() const
{
    double weighed = 0;
    // A total of 0 leaves weighed at 0 and avoids the division: cpu at 50 then gives 0.7 * 50 =
    // 35.
    if (memoryTotal > 0) {
        const double r = double(memory) / double(memoryTotal);
        // Three slopes that meet at their ends: 0 to 30 below a share of 0.6, 30 to 75 up to 0.85,
        // then 75 to 100.
        if (r < 0.6)
            weighed = r / 0.6 * 30;
        else if (r < 0.85)
            weighed = (r - 0.6) * 4 * 45 + 30;
        else
            weighed = std::min(1.0, (r - 0.85) / 0.15) * 25 + 75;
    }
    const double value = 0.3 * std::min(cpu, weighed) + 0.7 * std::max(cpu, weighed);
    return value <= 0 ? 0 : std::min(100.0, value);
}
