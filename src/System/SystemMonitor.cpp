#include "System/SystemMonitor.h"

#include "Core/LaterTurn.h"
#include "Platform/Apps.h"
#include "Platform/Clock.h"
#include "System/AppHistoryKey.h"
#include "System/AppProtection.h"
#include "System/ProcessAttribution.h"

#include <QCoreApplication>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <unordered_set>

namespace {
constexpr double firstPause = 0.7;
} // namespace

SystemMonitor::SystemMonitor(Reader read, AppProtection& protection, Apps& apps, const Clock& clock, Timers& timers,
                             QObject* parent)
    : QObject(parent)
    , m_read(std::move(read))
    , m_protection(protection)
    , m_apps(apps)
    , m_clock(clock)
    , m_timers(timers)
    , m_startDate(clock.now())
{
    connect(&protection, &AppProtection::protectedAppsChanged, this, &SystemMonitor::wake);
    // The app in front when the monitor is made is learnt from the first reading, off this thread.
    connect(&apps, &Apps::applicationActivated, this, &SystemMonitor::noteActive);
}

SystemMonitor::~SystemMonitor() = default;

void SystemMonitor::noteActive(int32_t pid)
{
    m_frontNoted = true;
    m_activations.insert(pid, {m_clock.now(), false});
}

void SystemMonitor::updateLastActive(const Reading& reading)
{
    if (!m_frontNoted) {
        m_frontNoted = true;
        for (const RunningApplication& app : reading.runningApps) {
            if (app.isActive)
                m_lastActive[{app.pid, app.startTime}] = m_startDate;
        }
    }
    for (const RunningApplication& app : reading.runningApps) {
        if (const auto activation = m_activations.constFind(app.pid); activation != m_activations.cend()) {
            m_lastActive[{app.pid, app.startTime}] = activation->date;
            m_activations.erase(activation);
        }
    }
    for (auto it = m_activations.begin(); it != m_activations.end();) {
        if (it->missedOnce) {
            it = m_activations.erase(it);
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
    std::erase_if(m_lastActive, [&](const auto& entry) { return !running.contains(entry.first); });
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

void SystemMonitor::wake()
{
    QMetaObject::invokeMethod(this, [this] { tick(); }, Qt::QueuedConnection);
}

void SystemMonitor::start()
{
    if (m_started)
        return;
    m_started = true;
    tick([this] { m_loopWait = m_timers.after(firstPause, [this] { loopStep(); }); });
}

void SystemMonitor::loopStep()
{
    tick([this] {
        const double pause = pauseAfterSample(m_isUIVisible, m_isLiveMode, m_snapshot);
        m_loopWait = m_timers.after(pause, [this] { loopStep(); });
    });
}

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
    // The sample holds a copy of the reader, never the monitor.
    takeOnLaterTurn(QtConcurrent::run(m_pool.pool(), m_read), this, [this](std::optional<Reading> reading) {
        if (reading)
            publish(std::move(*reading));
        else
            sampleFailed();
    });
}

void SystemMonitor::sampleFailed()
{
    // Nothing to publish, but those waiting are answered and the loop goes on.
    finishSample();
}

void SystemMonitor::publish(Reading reading)
{
    ProcessAttribution::Context context;
    context.ownPID = int32_t(QCoreApplication::applicationPid());
    context.ownBundleID = m_apps.ownBundleIdentifier();
    updateLastActive(reading);
    context.runningApps = std::move(reading.runningApps);
    context.lastActive = &m_lastActive;
    context.startDate = m_startDate;
    context.isProtected = [this](const QString& id) { return m_protection.isProtected(id); };
    context.icon = [this](const RunningApplication& app) { return m_apps.icon(app.iconName); };

    const RawSnapshot& raw = reading.raw;
    std::vector<AppUsage> rows =
        ProcessAttribution::attribute(raw.processes, raw.memoryTotal, raw.date, raw.sleepPreventers, context);
    SystemSnapshot snapshot = m_derivation.process(raw, std::move(rows));

    ++m_sampleCount;
    const bool recorded = m_sampleCount > 1;
    if (recorded)
        recordHistory(raw, snapshot);
    m_snapshot = std::move(snapshot);
    Q_EMIT snapshotChanged();
    if (recorded)
        Q_EMIT historyChanged();
    finishSample();
}

void SystemMonitor::finishSample()
{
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

void SystemMonitor::recordHistory(const RawSnapshot& raw, const SystemSnapshot& snapshot)
{
    m_history.push_back({raw.date, snapshot.cpu, raw.memoryUsed});
    if (m_history.size() > size_t(historyLimit))
        m_history.erase(m_history.begin(), m_history.end() - historyLimit);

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
