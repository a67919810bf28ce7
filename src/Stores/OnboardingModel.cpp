/*
 * Drives the first-run steps and turns the system's readings into summary lines. The constructor
 * reads the current permissions and the menu bar preference; after that, setters change one field
 * and emit its signal only on a real change. The guide watches disk access with a wait that rearms
 * itself, while startAnalysis() hands four phases to an AnalysisRun whose listener updates the
 * states and progress, then moves on to the summary. findings() is computed from the stores at
 * each call. The two closing options stay in memory until finish() applies them.
 */
#include "Stores/OnboardingModel.h"

#include "Stores/DiskStore.h"
#include "Stores/StartupStore.h"
#include "Stores/AlertWatcher.h"
#include "Stores/Preferences.h"
#include "Core/Format.h"
#include "Core/LaterTurn.h"
#include "Platform/Defaults.h"
#include "Platform/NotificationCenter.h"
#include "System/FullDiskAccess.h"
#include "System/LoginItem.h"
#include "System/SystemMonitor.h"


#include <algorithm>
#include <cmath>

namespace {

const QString allGood = QStringLiteral("Tout va bien");
const QString toLighten = QStringLiteral("À alléger");

OnboardingModel::Finding memoryFinding(const SystemSnapshot& snapshot)
{
    const auto meter = std::find_if(snapshot.meters.cbegin(), snapshot.meters.cend(),
                                    [](const Meter& m) { return m.kind == Meter::Kind::memory; });
    // A snapshot without a memory meter reads as not pressed and gets the calm title.
    const bool pressed = meter != snapshot.meters.cend() && meter->tone == Tone::warn;
    const AppUsage* heaviest = nullptr;
    // The strict comparison keeps the first app on a tie. Entries of another kind are skipped, and
    // with no app at all heaviest stays null and the detail names none.
    for (const AppUsage& app : snapshot.apps) {
        if (app.kind == AppUsage::Kind::app && (!heaviest || app.memory > heaviest->memory))
            heaviest = &app;
    }
    // Bytes are divided by 2^30 and rounded to a whole number: 17,179,869,184 bytes show as 16,
    // and 15.6 also shows as 16.
    const double gibibytes = double(snapshot.memoryTotal) / double(1ULL << 30);
    QString detail = Format::memory(snapshot.memoryUsed) + QStringLiteral(" utilisés sur ")
        + QString::number(qint64(std::round(gibibytes))) + Format::nbsp + QStringLiteral("Go");
    if (heaviest)
        detail += QStringLiteral(", surtout par ") + heaviest->name;
    return {QStringLiteral("memory"), QStringLiteral("memorychip"),
            pressed ? QStringLiteral("Mémoire presque pleine") : QStringLiteral("Mémoire confortable"), detail,
            pressed ? toLighten : allGood, pressed ? Tone::warn : Tone::ok};
}

OnboardingModel::Finding startupFinding(const std::vector<StartupEntry>& entries)
{
    // n picks the title, while k alone decides the chip and tone: 3 enabled entries with 1
    // suggested give a title counting 3 apps and a warning. n shapes the detail only when k is 0.
    const auto n = std::count_if(entries.cbegin(), entries.cend(), [](const StartupEntry& e) { return e.enabled; });
    const auto k = std::count_if(entries.cbegin(), entries.cend(), [](const StartupEntry& e) { return e.isSuggested(); });
    OnboardingModel::Finding finding{QStringLiteral("startup"), QStringLiteral("power"), {}, {}, allGood, Tone::ok};
    if (n == 0)
        finding.title = QStringLiteral("Aucune app ne s'ouvre au démarrage");
    else if (n == 1)
        finding.title = QStringLiteral("1 app s'ouvre au démarrage");
    else
        finding.title = QString::number(n) + QStringLiteral(" apps s'ouvrent au démarrage");
    if (k > 0) {
        // French elides "ne" before a vowel and agrees the adjective with the count.
        finding.detail = k == 1 ? QStringLiteral("1 d'entre elles n'est pas nécessaire tout de suite")
                                : QString::number(k) + QStringLiteral(" d'entre elles ne sont pas nécessaires tout de suite");
        finding.chip = toLighten;
        finding.tone = Tone::warn;
    } else {
        finding.detail = n == 0 ? QStringLiteral("Votre ordinateur démarre sans rien ouvrir de plus")
            : n == 1            ? QStringLiteral("Elle semble utile")
                                : QStringLiteral("Elles semblent toutes utiles");
    }
    return finding;
}

OnboardingModel::Finding diskFinding(const std::optional<DiskReport>& report)
{
    // A missing report counts as 0 bytes and so gives the clean line. The threshold itself already
    // warns: 499,999,999 bytes is clean, 500,000,000 is not.
    const int64_t freeable = report ? report->freeable() : 0;
    if (double(freeable) < OnboardingModel::minimumDiskFinding) {
        return {QStringLiteral("disk"), QStringLiteral("internaldrive"), QStringLiteral("Disque déjà propre"),
                QStringLiteral("Rien d'inutile pour l'instant"), allGood, Tone::ok};
    }
    return {QStringLiteral("disk"), QStringLiteral("internaldrive"),
            Format::disk(freeable) + QStringLiteral(" de fichiers inutiles"),
            QStringLiteral("Fichiers temporaires, corbeille, anciens téléchargements"), QStringLiteral("À libérer"),
            Tone::warn};
}

OnboardingModel::Finding heatFinding(const std::optional<SystemSnapshot>& snapshot)
{
    const bool hot = snapshot && (snapshot->thermal == ThermalLevel::serious || snapshot->thermal == ThermalLevel::critical);
    if (hot) {
        return {QStringLiteral("heat"), QStringLiteral("thermometer"), QStringLiteral("L'ordinateur chauffe"),
                QStringLiteral("Une app fait peut-être travailler le processeur"), QStringLiteral("À surveiller"),
                Tone::warn};
    }
    return {QStringLiteral("heat"), QStringLiteral("thermometer"), QStringLiteral("Température normale"),
            QStringLiteral("Rien d'anormal de ce côté"), allGood, Tone::ok};
}

} // namespace

OnboardingModel::OnboardingModel(Services services, QObject* parent)
    : QObject(parent)
    , m_s(std::move(services))
{
    // Fields are set directly, not through the setters, because nothing can be connected to the
    // signals yet.
    m_diskAccess = m_s.diskAccess.isGranted();
    m_showInMenuBar = m_s.preferences.showMenuBarIcon();
    m_offersOpenAtLogin = m_s.loginItem && m_s.loginItem->status() != LoginItem::Status::unsupported;
    refreshNotificationStatus();
}

OnboardingModel::~OnboardingModel() = default;

std::optional<OnboardingModel::Step> OnboardingModel::stepFromRaw(int raw)
{
    // The bounds mirror the enum, welcome = 0 to summary = 5. A step added after summary is
    // rejected here until the upper bound follows.
    if (raw < 0 || raw > 5)
        return std::nullopt;
    return Step(raw);
}

const QStringList& OnboardingModel::analysisLabels()
{
    // The order must match the phases in startAnalysis(), since the same index selects a label, a
    // phase and an entry of m_analysisStates.
    static const QStringList labels{QStringLiteral("Mémoire et processeur"), QStringLiteral("Apps au démarrage"),
                                    QStringLiteral("Espace disque"), QStringLiteral("Température")};
    return labels;
}

void OnboardingModel::setStep(Step step)
{
    if (m_step == step)
        return;
    m_step = step;
    Q_EMIT stepChanged();
}

void OnboardingModel::setShowInMenuBar(bool on)
{
    if (m_showInMenuBar == on)
        return;
    m_showInMenuBar = on;
    Q_EMIT showInMenuBarChanged();
}

void OnboardingModel::setOpenAtLogin(bool on)
{
    if (m_openAtLogin == on)
        return;
    m_openAtLogin = on;
    Q_EMIT openAtLoginChanged();
}

void OnboardingModel::refreshNotificationStatus()
{
    // Any answer other than allowed, including one where the user has not decided, leaves the flag
    // false.
    AlertWatcher::permission(m_s.notifications, this, [this](AlertWatcher::Permission permission) {
        setNotificationsAllowed(permission == AlertWatcher::Permission::allowed);
    });
}

void OnboardingModel::requestNotifications()
{
    takeOnLaterTurn(m_s.notifications.requestAuthorization(), this,
                    [this](bool granted) { setNotificationsAllowed(granted); });
}

void OnboardingModel::openDiskAccessSettings()
{
    m_s.diskAccess.openSettings();
    // The phase becomes waiting even if access is already granted; the first check, 1.5 seconds
    // later, then turns it to done. It is set before the poll because the poll rearms only while
    // waiting.
    setGuidePhase(GuidePhase::waiting);
    schedulePoll();
}

void OnboardingModel::schedulePoll()
{
    // The wait belongs to the model: it ends with it.
    m_poll = m_s.timers.after(pollInterval, [this] {
        // Cleared before the check, so isPolling() is false while its signals are sent and turns
        // true again only if a new wait is armed below.
        m_poll.reset();
        checkDiskAccess();
        if (m_guidePhase == GuidePhase::waiting && !m_diskAccess)
            schedulePoll();
    });
}

void OnboardingModel::checkDiskAccess()
{
    setDiskAccess(m_s.diskAccess.isGranted());
    // Without access the phase is left as it was, so a waiting guide goes on waiting.
    if (m_diskAccess) {
        setGuidePhase(GuidePhase::done);
        m_poll.reset();
    }
}

void OnboardingModel::leaveGuide()
{
    // checkDiskAccess() drops the wait only when access is granted; without this reset, leaving
    // the guide without access would keep the polling going behind the permissions step.
    m_poll.reset();
    checkDiskAccess();
    setStep(Step::permissions);
}

void OnboardingModel::startAnalysis()
{
    m_poll.reset();
    m_run.reset(); // one analysis at a time: the earlier one's wait goes
    // The visible state is put back before the new run starts, because its listener writes to the
    // same progress and states.
    setStep(Step::analyzing);
    setProgress(0);
    for (int i = 0; i < 4; ++i)
        setAnalysisState(i, StepState::pending);

    SystemMonitor& monitor = m_s.monitor;
    StartupStore* startup = m_s.startup;
    DiskStore& disk = m_s.disk;
    // Each phase has an optional action to start it and an optional test that it is done. Without
    // a startup store, nothing is loaded and the test passes at once. The disk test asks for a
    // report as well as the end of the scan, since not scanning alone is also true before a first
    // scan has begun.
    std::vector<AnalysisRun::Phase> phases{
        {{}, [&monitor] { return monitor.snapshot().has_value(); }, 1.6, 6},
        {[startup] {
             if (startup)
                 startup->load();
         },
         [startup] { return !startup || !startup->isLoading(); }, 1.6, 12},
        {[&disk] { disk.scan(); }, [&disk] { return !disk.isScanning() && disk.report().has_value(); }, 2.2, 30},
        {{}, {}, 1.2, 2},
    };
    AnalysisRun::Listener listener;
    listener.phase = [this](int index, bool running) {
        setAnalysisState(index, running ? StepState::running : StepState::done);
    };
    listener.progress = [this](double progress) { setProgress(progress); };
    listener.finished = [this] { setStep(Step::summary); };
    m_run = std::make_unique<AnalysisRun>(std::move(phases), m_s.timers, m_s.clock, std::move(listener));
    m_run->start();
}

void OnboardingModel::finish()
{
    // Only set(true) is called on the login item: with the option off, an existing registration is
    // left as it is. The done key is written before the callback, so code run from m_onFinish
    // already finds it stored.
    m_s.preferences.setShowMenuBarIcon(m_showInMenuBar);
    // The answer is not looked at: a refusal does not hold the user back.
    if (m_openAtLogin && m_s.loginItem && m_offersOpenAtLogin)
        (void)m_s.loginItem->set(true);
    m_s.defaults.setBool(doneKey, true);
    if (m_onFinish)
        m_onFinish();
}

std::vector<OnboardingModel::Finding> OnboardingModel::findings() const
{
    // Stands in for the entries when there is no startup store; startupFinding() then counts zero
    // apps.
    static const std::vector<StartupEntry> none;
    return findings(m_s.monitor.snapshot(), m_s.startup ? m_s.startup->entries() : none, m_s.disk.report());
}

std::vector<OnboardingModel::Finding> OnboardingModel::findings(const std::optional<SystemSnapshot>& snapshot,
                                                                const std::vector<StartupEntry>& entries,
                                                                const std::optional<DiskReport>& report)
{
    // The list has four lines with a snapshot and three without, so a line is better recognised by
    // its id than by its position.
    std::vector<Finding> list;
    if (snapshot)
        list.push_back(memoryFinding(*snapshot));
    list.push_back(startupFinding(entries));
    list.push_back(diskFinding(report));
    list.push_back(heatFinding(snapshot));
    return list;
}

int OnboardingModel::improvableCount(const std::vector<Finding>& findings)
{
    // The tone decides, not the chip's text: a nearly full memory and a warm machine, with the
    // other lines fine, give 2.
    return int(std::count_if(findings.cbegin(), findings.cend(), [](const Finding& f) { return f.tone == Tone::warn; }));
}

void OnboardingModel::setDiskAccess(bool granted)
{
    if (m_diskAccess == granted)
        return;
    m_diskAccess = granted;
    Q_EMIT diskAccessChanged();
}

void OnboardingModel::setNotificationsAllowed(bool allowed)
{
    if (m_notificationsAllowed == allowed)
        return;
    m_notificationsAllowed = allowed;
    Q_EMIT notificationsAllowedChanged();
}

void OnboardingModel::setGuidePhase(GuidePhase phase)
{
    if (m_guidePhase == phase)
        return;
    m_guidePhase = phase;
    Q_EMIT guidePhaseChanged();
}

void OnboardingModel::setProgress(double progress)
{
    if (m_progress == progress)
        return;
    m_progress = progress;
    Q_EMIT progressChanged();
}

void OnboardingModel::setAnalysisState(int index, StepState state)
{
    // index must be 0 to 3, as the array access does no range check. The signal carries no index,
    // so a listener rereads all the states.
    if (m_analysisStates[size_t(index)] == state)
        return;
    m_analysisStates[size_t(index)] = state;
    Q_EMIT analysisStatesChanged();
}
