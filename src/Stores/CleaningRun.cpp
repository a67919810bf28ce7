/*
 * Runs a cleaning as a chain of callbacks, with one file under way at a time. start() begins the
 * first step; nextItem() and itemDone() then alternate until its files are handled, waitOutStep()
 * holds it to its minimum time, and endStep() begins the next one or finishes the run. m_phase
 * says what the chain is waiting for, which lets stop() end a timer at once but leave a removal to
 * its own answer. A dry run takes the same path with timers in place of removals and writes
 * nothing to the history.
 */
#include "Stores/CleaningRun.h"

#include "Stores/HistoryStore.h"
#include "Core/Format.h"
#include "Core/LaterTurn.h"
#include "Platform/Clock.h"

int64_t CleaningRun::Step::size() const
{
    int64_t sum = 0;
    for (const CleanItem& item : items)
        sum += item.size;
    return sum;
}

CleaningRun::CleaningRun(std::vector<Step> steps, bool dryRun, Remove remove, const Clock& clock, Timers& timers,
                         HistoryStore& history, QObject* parent)
    : QObject(parent)
    , m_steps(std::move(steps))
    , m_dryRun(dryRun)
    , m_remove(std::move(remove))
    , m_clock(clock)
    , m_timers(timers)
    , m_history(history)
{
}

CleaningRun::~CleaningRun()
{
    // Ended before its own end (the app quit mid-run): what was removed is journalled all the same,
    // so that the history shows it and can undo what went to the Trash.
    if (m_phase == Phase::idle || m_phase == Phase::finished || m_dryRun)
        return;
    m_wait.reset();
    // Steps already done or partial keep their state; just those cut short are marked.
    for (Step& step : m_steps)
        if (step.state == Step::State::pending || step.state == Step::State::running)
            step.state = Step::State::stopped;
    // Steps journalled earlier have their entry revised, so this adds no duplicates.
    recordHistory();
}

int64_t CleaningRun::freed() const
{
    int64_t sum = 0;
    for (const Step& step : m_steps)
        sum += step.freed;
    return sum;
}

void CleaningRun::setProgress(double value)
{
    if (value == m_progress)
        return;
    m_progress = value;
    Q_EMIT progressChanged();
}

void CleaningRun::start(std::function<void(int64_t)> onFinish)
{
    // A run is used once: a second start is ignored, and so is its callback.
    if (m_phase != Phase::idle)
        return;
    m_onFinish = std::move(onFinish);
    // Without steps the callback is called with 0 before start() returns.
    if (m_steps.empty() || m_cancelled) {
        finish();
        return;
    }
    beginStep(0);
}

void CleaningRun::stop()
{
    if (m_finished)
        return;
    if (!m_wasStopped) {
        m_wasStopped = true;
        Q_EMIT wasStoppedChanged();
    }
    // A removal under way has no branch below: the flag is read once its answer reaches
    // nextItem().
    m_cancelled = true;
    if (m_phase == Phase::dryWait) {
        // A stopped dry wait ends at once and counts its file, as a real removal under way would.
        m_wait.reset();
        // The flag is already set, so this one call runs through the end of the step to finish()
        // before stop() returns.
        itemDone({true, std::nullopt});
    } else if (m_phase == Phase::minimumWait) {
        m_wait.reset();
        endStep();
    } else if (m_phase == Phase::idle) {
        finish();
    }
}

void CleaningRun::beginStep(size_t index)
{
    m_step = index;
    m_steps[index].state = Step::State::running;
    m_stepStart = m_clock.monotonicTicks();
    Q_EMIT stepsChanged();
    nextItem();
}

void CleaningRun::nextItem()
{
    Step& step = m_steps[m_step];
    // `handled` is also the index of the next item. A step without items goes straight to the wait
    // and still gets its minimum time.
    if (m_cancelled || step.handled >= step.items.size()) {
        waitOutStep();
        return;
    }
    const CleanItem& item = step.items[step.handled];
    if (m_dryRun) {
        m_phase = Phase::dryWait;
        m_wait = m_timers.after(dryRunFileSeconds, [this] { itemDone({true, std::nullopt}); });
        return;
    }
    m_phase = Phase::removing;
    takeOnLaterTurn(m_remove(item, step.category), this, [this](Removed removed) { itemDone(removed); });
}

void CleaningRun::itemDone(const Removed& removed)
{
    m_wait.reset();
    Step& step = m_steps[m_step];
    const CleanItem& item = step.items[step.handled];
    if (removed.ok)
        step.freed += item.size;
    // A file counts as moved exactly when it reached the Trash, and then always with its place there.
    if (removed.ok && removed.trashed)
        step.moves.push_back({item.url, *removed.trashed});
    // A failed file counts as handled too, so the run moves on and the progress does not stall.
    ++step.handled;
    m_handledBytes += item.size;
    // Progress is weighed by bytes over all steps: after a first file of 30 bytes out of 100 it
    // stands at 0.3. If all sizes are 0, the divisor becomes 1.
    int64_t total = 0;
    for (const Step& s : m_steps)
        total += s.size();
    setProgress(double(m_handledBytes) / double(std::max<int64_t>(total, 1)));
    Q_EMIT stepsChanged();
    // Dry runs, failed files and files deleted for good have no place in the Trash to save first,
    // so the next item follows at once.
    if (m_dryRun || !removed.trashed) {
        nextItem();
        return;
    }
    // What went to the Trash is on the disk, in the journal, before the next file moves.
    journal(step);
    // The phase stays at removing during this wait, so a stop only sets the flag and nextItem()
    // obeys it. The result of the write is not looked at: the run goes on either way.
    takeOnLaterTurn(m_history.written(), this, [this](std::optional<bool>) { nextItem(); });
}

void CleaningRun::waitOutStep()
{
    const Clock::Timebase base = m_clock.timebase();
    // Ticks times numer/denom give nanoseconds, and 1e9 turns them into seconds. With a timebase
    // of 125/3, 12,000,000 ticks are 0.5 s, which leaves a wait of 0.3 s.
    const double elapsed =
        double(m_clock.monotonicTicks() - m_stepStart) * double(base.numer) / double(base.denom) / 1e9;
    if (!m_cancelled && elapsed < minimumStepSeconds) {
        m_phase = Phase::minimumWait;
        m_wait = m_timers.after(minimumStepSeconds - elapsed, [this] {
            m_wait.reset();
            endStep();
        });
        return;
    }
    endStep();
}

void CleaningRun::endStep()
{
    m_phase = Phase::idle;
    Step& step = m_steps[m_step];
    // A stopped step is marked so even when its last file had just been handled. Otherwise the
    // bytes decide: files of 10 and 20 with the second one failed give 10 of 30, hence partial.
    if (m_cancelled)
        step.state = Step::State::stopped;
    else
        step.state = step.freed < step.size() ? Step::State::partial : Step::State::done;
    if (!m_dryRun)
        journal(step);
    Q_EMIT stepsChanged();
    if (m_step + 1 < m_steps.size() && !m_cancelled) {
        beginStep(m_step + 1);
        return;
    }
    finish();
}

void CleaningRun::finish()
{
    m_phase = Phase::finished;
    for (Step& step : m_steps)
        if (step.state == Step::State::pending)
            step.state = Step::State::stopped;
    Q_EMIT stepsChanged();
    // The bar is filled after a stop as well, whatever was left untried.
    setProgress(1);
    m_finished = true;
    Q_EMIT isFinishedChanged();
    if (!m_dryRun)
        recordHistory();
    if (m_onFinish) {
        // Moved to a local first, so the callback can run only once and is released afterwards.
        auto done = std::move(m_onFinish);
        done(freed());
    }
}

QString CleaningRun::historyTitle(const Step& step)
{
    const QString& title = step.category.title;
    switch (step.category.removal) {
    case CleanCategory::Removal::deleteNow:
        return title + (step.id() == CleanCategory::ID::mail ? QStringLiteral(" supprimées") : QStringLiteral(" supprimés"));
    case CleanCategory::Removal::moveToTrash:
        return title + QStringLiteral(" mis à la corbeille");
    case CleanCategory::Removal::deleteForever:
        if (step.id() == CleanCategory::ID::trash) {
            // Both tests are needed: an untried item of 0 bytes leaves the freed size equal to the
            // full size and shows only in the count.
            const bool itemsLeft = step.freed < step.size() || step.handled < step.items.size();
            return itemsLeft ? QStringLiteral("Corbeille vidée en partie") : QStringLiteral("Corbeille vidée");
        }
        return title + QStringLiteral(" supprimées");
    }
    return title;
}

// Built anew from the step on each call, so a revision carries all the moves made so far.
HistoryEntry CleaningRun::entryOf(const Step& step) const
{
    const QString size = Format::disk(step.freed);
    HistoryEntry entry;
    entry.date = m_clock.now();
    entry.kind = HistoryEntry::Kind::cleaning;
    entry.title = historyTitle(step);
    entry.diskFreed = step.freed;
    switch (step.category.removal) {
    case CleanCategory::Removal::deleteNow:
        entry.detail = size + QStringLiteral(" libérés · recréés automatiquement si besoin");
        break;
    case CleanCategory::Removal::moveToTrash:
        entry.detail = size + QStringLiteral(" · restaurables tant que la corbeille n'est pas vidée");
        // Without a recorded move there is nothing to put back, so the entry gets no undo.
        if (!step.moves.empty())
            entry.undo = HistoryEntry::Undo{HistoryEntry::Undo::RestoreFiles{step.moves}};
        break;
    case CleanCategory::Removal::deleteForever:
        entry.detail = size + QStringLiteral(" libérés");
        entry.tag = QStringLiteral("Définitif");
        break;
    }
    return entry;
}

void CleaningRun::journal(Step& step)
{
    if (step.freed <= 0)
        return;
    // The first call records the entry and keeps its ID; later calls revise that same entry, which
    // leaves one per step.
    if (step.historyID)
        m_history.revise(*step.historyID, entryOf(step));
    else
        step.historyID = m_history.record(entryOf(step));
}

void CleaningRun::recordHistory()
{
    for (Step& step : m_steps)
        journal(step);
}
