#include "System/SystemMonitor.h"

#include "App/Preferences.h"
#include "Platform/Apps.h"
#include "Platform/Clock.h"
#include "System/AppHistoryKey.h"
#include "System/ProcessAttribution.h"

#include <QCoreApplication>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace {
constexpr double firstPause = 0.7;
} // namespace

SystemMonitor::SystemMonitor(Reader read, Preferences& preferences, Apps& apps, const Clock& clock, Timers& timers,
                             QObject* parent)
    : QObject(parent)
    , m_read(std::move(read))
    , m_preferences(preferences)
    , m_apps(apps)
    , m_clock(clock)
    , m_timers(timers)
    , m_startDate(clock.now())
{
    // One worker at background priority: samples never overlap and never compete with the interface.
    m_pool.setMaxThreadCount(1);
    m_pool.setThreadPriority(QThread::LowPriority);

    connect(&preferences, &Preferences::protectedAppsChanged, this, &SystemMonitor::wake);
    if (std::optional<RunningApplication> front = apps.frontmostApplication())
        noteActive(front->pid);
    connect(&apps, &Apps::applicationActivated, this, &SystemMonitor::noteActive);
}

SystemMonitor::~SystemMonitor()
{
    m_pool.waitForDone();
}

void SystemMonitor::noteActive(int32_t pid)
{
    m_lastActive.insert(pid, m_clock.now());
}

void SystemMonitor::setUIVisible(bool visible)
{
    const bool waking = visible && !m_isUIVisible;
    m_isUIVisible = visible;
    if (waking)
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
    QtConcurrent::run(&m_pool, m_read).then(this, [this](Reading reading) { publish(std::move(reading)); });
}

void SystemMonitor::publish(Reading reading)
{
    ProcessAttribution::Context context;
    context.ownPID = int32_t(QCoreApplication::applicationPid());
    context.ownBundleID = m_apps.ownBundleIdentifier();
    context.runningApps = std::move(reading.runningApps);
    context.lastActive = &m_lastActive;
    context.startDate = m_startDate;
    context.isProtected = [this](const QString& id) { return m_preferences.isProtected(id); };
    context.icon = [this](const RunningApplication& app) { return m_apps.icon(app.iconName); };

    const RawSnapshot& raw = reading.raw;
    std::vector<AppUsage> rows =
        ProcessAttribution::attribute(raw.processes, raw.memoryTotal, raw.date, raw.sleepPreventers, context);
    SystemSnapshot snapshot = m_derivation.process(raw, std::move(rows));

    ++m_sampleCount;
    if (m_sampleCount > 1)
        recordHistory(raw, snapshot);
    m_snapshot = std::move(snapshot);
    Q_EMIT snapshotChanged();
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
    Q_EMIT historyChanged();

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
