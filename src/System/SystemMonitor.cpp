/*
 * Runs sampling as a round trip between the main thread and one worker. beginSample copies the
 * main-thread state into an Ask, the worker reads the machine and derives an Answer, and publish
 * moves the result back, emits the signals and ends in finishSample, which answers the waiting
 * callers. The loop keeps going through those callers: its own callback sets the timer for the
 * next step. m_isSampling is raised before the worker starts and lowered in finishSample, so one
 * sample is in flight at a time. State that outlives a sample on the worker's side stays in
 * Derivation.
 */
#include "System/SystemMonitor.h"

#include "Core/LaterTurn.h"
#include "Platform/Apps.h"
#include "Platform/Clock.h"
#include "System/AppHistoryKey.h"
#include "System/AppProtection.h"
#include "System/ProcessAttribution.h"
#include "System/SnapshotDerivation.h"

#include <QCoreApplication>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <unordered_set>

namespace {
// The first sample is left out of the histories, so this wait, shorter than any pauseAfterSample
// gives (1 at least), brings the first recorded one early.
constexpr double firstPause = 0.7;
} // namespace

class SystemMonitor::Derivation {
public:
    Answer derive(Reading reading, Ask ask);

private:
    static void updateLastActive(const Reading& reading, Ask& ask);
    void recordHistory(const RawSnapshot& raw, const SystemSnapshot& snapshot);

    SnapshotDerivation m_snapshots;
    std::vector<HistoryPoint> m_history;
    QHash<QString, std::vector<AppPoint>> m_appHistory;
    int m_samples = 0;
};

SystemMonitor::Answer SystemMonitor::Derivation::derive(Reading reading, Ask ask)
{
    // Comes before attribution, which reads these dates through the pointer set in the context
    // below.
    updateLastActive(reading, ask);
    ProcessAttribution::Context context;
    context.ownPID = ask.ownPID;
    context.ownBundleID = ask.ownBundleID;
    // Points into ask, so the dates may be moved into the answer only once attribute has returned.
    context.lastActive = &ask.lastActive;
    context.startDate = ask.startDate;
    context.isProtected = [&ask](const QString& id) { return ask.protectedIDs.contains(id); };
    Answer answer;
    for (const RunningApplication& app : reading.runningApps) {
        // Collected before the list is moved into the context. The next beginSample checks the
        // protection of exactly these ids.
        if (app.bundleID)
            answer.runningIDs.insert(*app.bundleID);
    }
    context.runningApps = std::move(reading.runningApps);

    const RawSnapshot& raw = reading.raw;
    std::vector<AppUsage> rows =
        ProcessAttribution::attribute(raw.processes, raw.memoryTotal, raw.date, raw.sleepPreventers, context);
    answer.snapshot = m_snapshots.process(raw, std::move(rows));
    // False for the first sample, which sets the baseline. Later answers carry full copies of the
    // histories, so the worker keeps its own to extend while the main thread reads the published
    // ones.
    answer.recorded = ++m_samples > 1;
    if (answer.recorded) {
        recordHistory(raw, answer.snapshot);
        answer.history = m_history;
        answer.appHistory = m_appHistory;
    }
    answer.lastActive = std::move(ask.lastActive);
    answer.activations = std::move(ask.activations);
    answer.frontNoted = ask.frontNoted;
    return answer;
}

void SystemMonitor::Derivation::updateLastActive(const Reading& reading, Ask& ask)
{
    // Runs once, and not at all if an activation was announced before this sample began. The app
    // already in front gets the monitor's start date, since the moment it came forward is unknown.
    if (!ask.frontNoted) {
        ask.frontNoted = true;
        for (const RunningApplication& app : reading.runningApps) {
            if (app.isActive)
                ask.lastActive[{app.pid, app.startTime}] = ask.startDate;
        }
    }
    // An announcement has only a pid; the reading supplies the start time that completes the key.
    // A matched one is spent and removed.
    for (const RunningApplication& app : reading.runningApps) {
        if (const auto activation = ask.activations.constFind(app.pid); activation != ask.activations.cend()) {
            ask.lastActive[{app.pid, app.startTime}] = activation->date;
            ask.activations.erase(activation);
        }
    }
    // What is left matched no running app. If pid 500 is missing from this reading it is marked,
    // and if the next reading lacks it too it is erased, so unmatched announcements cannot pile
    // up.
    for (auto it = ask.activations.begin(); it != ask.activations.end();) {
        if (it->missedOnce) {
            it = ask.activations.erase(it);
        } else {
            it->missedOnce = true;
            ++it;
        }
    }
    // Only processes still running keep their date: a reused pid starts with none.
    const std::vector<ProcessSample>& processes = reading.raw.processes;
    if (processes.empty())
        return; // the list could not be read: nothing is known to have ended
    std::unordered_set<ProcessKey, ProcessKey::Hash> running;
    running.reserve(processes.size());
    for (const ProcessSample& process : processes)
        running.insert({process.pid, process.startTime});
    std::erase_if(ask.lastActive, [&](const auto& entry) { return !running.contains(entry.first); });
}

void SystemMonitor::Derivation::recordHistory(const RawSnapshot& raw, const SystemSnapshot& snapshot)
{
    m_history.push_back({raw.date, snapshot.cpu, raw.memoryUsed});
    // Drops the oldest points: with 41 held and a limit of 40, the first one goes.
    if (m_history.size() > size_t(historyLimit))
        m_history.erase(m_history.begin(), m_history.end() - historyLimit);

    // Rebuilt from the current rows instead of updated, so an app without a row in this sample
    // loses its curve and starts again from one point if it returns.
    QHash<QString, std::vector<AppPoint>> appHistory;
    for (const AppUsage& row : snapshot.apps) {
        const QString key = appHistoryKey(row);
        std::vector<AppPoint> points = m_appHistory.value(key);
        points.push_back({row.cpu, row.memory});
        if (points.size() > size_t(historyLimit))
            points.erase(points.begin(), points.end() - historyLimit);
        appHistory.insert(key, std::move(points));
    }
    m_appHistory = std::move(appHistory);
}

SystemMonitor::SystemMonitor(Reader read, AppProtection& protection, Apps& apps, const Clock& clock, Timers& timers,
                             QObject* parent)
    : QObject(parent)
    , m_read(std::move(read))
    , m_protection(protection)
    , m_apps(apps)
    , m_clock(clock)
    , m_timers(timers)
    , m_derivation(std::make_shared<Derivation>())
    , m_startDate(clock.now())
{
    connect(&protection, &AppProtection::protectedAppsChanged, this, &SystemMonitor::wake);
    // The app in front when the monitor is made is learnt from the first reading, off this thread.
    connect(&apps, &Apps::applicationActivated, this, &SystemMonitor::noteActive);
}

SystemMonitor::~SystemMonitor() = default;

void SystemMonitor::noteActive(int32_t pid)
{
    // Tells the next sample that the front app is known, so it does not date the active app from
    // the start. A second activation of the same pid replaces the first and clears its missed
    // mark.
    m_frontNoted = true;
    const Activation activation{m_clock.now(), false};
    m_activations.insert(pid, activation);
    // The sample under way was handed the activations as they were when it began.
    if (m_isSampling)
        m_lateActivations.insert(pid, activation);
}

void SystemMonitor::setUIVisible(bool visible)
{
    const bool waking = visible && !m_isUIVisible;
    m_isUIVisible = visible;
    // The launch shows its window before it starts the loop, which samples at once once the
    // window's first frame is up: a sample here would be read while the window is being made.
    if (waking && m_started)
        wake();
}

void SystemMonitor::setLiveMode(bool live)
{
    const bool waking = live && !m_isLiveMode;
    m_isLiveMode = live;
    if (waking)
        wake();
}

// Queued, so the sample begins on a later turn of the event loop and not inside the setter or
// signal that asked. Several wakes close together cost little: those that find a sample in flight
// do nothing.
void SystemMonitor::wake()
{
    QMetaObject::invokeMethod(this, [this] { tick(); }, Qt::QueuedConnection);
}

void SystemMonitor::start()
{
    if (m_started)
        return;
    m_started = true;
    // If a wake already has a sample in flight, tick calls back at once and the first pause is
    // counted from now.
    tick([this] { m_loopWait = m_timers.after(firstPause, [this] { loopStep(); }); });
}

// The next wait is set only from the callback, so steps do not stack up, and the pause follows the
// flags and battery state of that moment. Samples begun by a wake or a refresh leave the pending
// wait alone.
void SystemMonitor::loopStep()
{
    tick([this] {
        const double pause = pauseAfterSample(m_isUIVisible, m_isLiveMode, m_snapshot);
        m_loopWait = m_timers.after(pause, [this] { loopStep(); });
    });
}

// Live mode counts only while the interface is visible: hidden and live still gives 10, or 20 on
// battery. With no snapshot, or none with a battery, the machine is taken as plugged in.
double SystemMonitor::pauseAfterSample(bool uiVisible, bool liveMode, const std::optional<SystemSnapshot>& latest)
{
    const bool onBattery = latest && latest->battery && latest->battery->onBattery;
    if (uiVisible && liveMode)
        return 1;
    if (uiVisible)
        return onBattery ? 3 : 2;
    return onBattery ? 20 : 10;
}

void SystemMonitor::tick(std::function<void()> finished)
{
    if (m_isSampling) {
        if (finished)
            finished();
        return;
    }
    if (finished)
        m_onPublished.push_back(std::move(finished));
    beginSample();
}

void SystemMonitor::refresh(const QObject* context, std::function<void()> done)
{
    // The guard is tested when the sample ends, not now: a context destroyed meanwhile, or null
    // from the start, means done is not called.
    auto guarded = [context = QPointer<const QObject>(context), done = std::move(done)] {
        if (context)
            done();
    };
    if (m_isSampling) {
        m_onNextSample.push_back(std::move(guarded));
        return;
    }
    m_onPublished.push_back(std::move(guarded));
    beginSample();
}

void SystemMonitor::beginSample()
{
    m_isSampling = true;
    Ask ask;
    ask.ownPID = int32_t(QCoreApplication::applicationPid());
    ask.ownBundleID = m_apps.ownBundleIdentifier();
    ask.startDate = m_startDate;
    // Copied, not moved: lastActive() must keep answering while the worker runs, and a failed
    // sample leaves these members as they were.
    ask.lastActive = m_lastActive;
    ask.activations = m_activations;
    ask.frontNoted = m_frontNoted;
    // Protection is asked here, on the main thread, for the ids of the last published sample. An
    // app that has just appeared counts as unprotected on the worker until finishRows corrects it;
    // in the first sample that is every app.
    for (const QString& id : std::as_const(m_runningIDs)) {
        if (m_protection.isProtected(id))
            ask.protectedIDs.insert(id);
    }
    // The sample holds a copy of the reader and the derivation's state, never the monitor: the whole
    // of a sample, from the reading to the snapshot, is made on the worker.
    auto sample = [read = m_read, derivation = m_derivation, ask = std::move(ask)]() mutable {
        // read() is evaluated before derive is entered, so a reading that throws leaves the
        // derivation's state untouched.
        return derivation->derive(read(), std::move(ask));
    };
    takeOnLaterTurn(QtConcurrent::run(m_pool.pool(), std::move(sample)), this, [this](std::optional<Answer> answer) {
        if (answer)
            publish(std::move(*answer));
        else
            sampleFailed();
    });
}

void SystemMonitor::sampleFailed()
{
    // Nothing to publish, but those waiting are answered and the loop goes on.
    m_lateActivations.clear();
    finishSample();
}

void SystemMonitor::finishRows(SystemSnapshot& snapshot) const
{
    bool protectionMoved = false;
    // `counted` is true only for the main rows, so a changed flag on a suggestion copy does not
    // trigger a new weighing.
    const auto finish = [&](AppUsage& row, bool counted) {
        if (!row.runningApp)
            return;
        row.icon = m_apps.icon(row.runningApp->iconName);
        const bool isProtected = row.bundleID && m_protection.isProtected(*row.bundleID);
        if (counted && isProtected != row.isProtected)
            protectionMoved = true;
        row.isProtected = isProtected;
    };
    for (AppUsage& row : snapshot.apps)
        finish(row, true);
    // An app first seen running in this reading, or protected while it was read, was weighed with
    // the flag it had when the sample began: its suggestions are weighed again.
    if (protectionMoved) {
        // The new suggestions are built from rows that already have their icons and current flags,
        // so the pass below is skipped.
        snapshot.suggestions = SnapshotDerivation::suggestions(snapshot.apps, snapshot.state, snapshot.memoryTotal);
        return;
    }
    for (AppUsage& row : snapshot.suggestions)
        finish(row, false);
}

// All members are replaced before the signals go out, so a slot finds a snapshot and histories of
// the same sample. Callers waiting on the sample run last, after the slots connected directly.
void SystemMonitor::publish(Answer answer)
{
    m_lastActive = std::move(answer.lastActive);
    m_activations = std::move(answer.activations);
    for (auto it = m_lateActivations.cbegin(); it != m_lateActivations.cend(); ++it)
        m_activations.insert(it.key(), it.value());
    m_lateActivations.clear();
    m_frontNoted = m_frontNoted || answer.frontNoted;
    m_runningIDs = std::move(answer.runningIDs);

    finishRows(answer.snapshot);
    ++m_sampleCount;
    if (answer.recorded) {
        m_history = std::move(answer.history);
        m_appHistory = std::move(answer.appHistory);
    }
    m_snapshot = std::move(answer.snapshot);
    Q_EMIT snapshotChanged();
    if (answer.recorded)
        Q_EMIT historyChanged();
    finishSample();
}

void SystemMonitor::finishSample()
{
    // Lowered before the callers run, so one of them may begin a sample itself. Their list is
    // emptied first for the same reason: callbacks they add belong to the new sample and must not
    // run in this round.
    m_isSampling = false;
    const std::vector<std::function<void()>> callers = std::exchange(m_onPublished, {});
    for (const auto& done : callers)
        done();
    // Those who asked while this sample was being read get the one that follows, begun now unless
    // one of the callers above already began it.
    if (!m_onNextSample.empty()) {
        for (auto& done : std::exchange(m_onNextSample, {}))
            m_onPublished.push_back(std::move(done));
        if (!m_isSampling)
            beginSample();
    }
}
