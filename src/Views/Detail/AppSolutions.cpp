/*
 * Runs the page of one app: it gathers the app's state from the stores into diagnosis inputs,
 * shows the resulting content in a DetailBody, and turns that body's buttons into calls on the
 * stores. run() never redraws; a store that changes sends a signal, and refresh() then builds the
 * whole content again. Without a usage the page shows the closing content, and going back is the
 * one action it still carries out.
 */
#include "Views/Detail/AppSolutions.h"

#include "Stores/AppThrottler.h"
#include "Stores/BrowserTabsStore.h"
#include "Stores/SolutionActions.h"
#include "Stores/ToastCenter.h"
#include "Stores/Preferences.h"
#include "Stores/Router.h"
#include "Platform/Clock.h"
#include "System/SystemMonitor.h"
#include "Views/Detail/DetailBody.h"

namespace {

constexpr double protectedSeconds = 3;

} // namespace

AppSolutions::AppSolutions(const Needs& stores, const DetailTarget& target, const std::optional<AppUsage>& usage,
                           DetailLayout layout, QWidget* parent)
    : DetailView(stores, target, usage, layout, parent)
{
    // content() reads the target and usage held by the base class, so it can be called this early.
    // The last argument lets the entrance play only for an app that has a usage. The connection
    // below needs m_body, so the body is set first.
    setBody(new DetailBody(stores.router, stores.preferences, content(), target.origin, layout, usage.has_value()));
    connect(m_body, &DetailBody::actionRequested, this, &AppSolutions::run);

    const auto redraw = [this] { refresh(); };
    connect(&m_stores.tabs, &BrowserTabsStore::infoChanged, this, redraw);
    connect(&m_stores.tabs, &BrowserTabsStore::workingChanged, this, redraw);
    connect(&m_stores.throttler, &AppThrottler::throttledChanged, this, redraw);
    connect(&m_stores.preferences, &Preferences::protectedAppsChanged, this, redraw);
    // This signal says which app it concerns, so the pages of other apps skip the redraw.
    connect(&m_stores.solutions, &SolutionActions::workingChanged, this, [this](const QString& key) {
        if (key == m_target.key)
            refresh();
    });
}

bool AppSolutions::working() const
{
    return m_stores.solutions.isWorking(m_target.key);
}

// Gathers all that the diagnosis needs at one moment. What isn't found keeps its default: without
// a throttler entry `slowed` stays empty, and an app without a bundle identifier gets no reading,
// no background tabs and no busy mark, since those are looked up by that identifier.
AppDiagnosis::Inputs AppSolutions::inputs(const AppUsage& usage) const
{
    AppDiagnosis::Inputs in;
    in.usage = usage;
    const SystemMonitor& monitor = m_stores.monitor;
    // Zero means that the monitor has no snapshot, so it must not be taken for a real total.
    in.memoryTotal = monitor.snapshot() ? monitor.snapshot()->memoryTotal : 0;
    if (const auto slowed = m_stores.throttler.throttled().find(usage.id); slowed != m_stores.throttler.throttled().end())
        in.slowed = slowed->second.reason;
    if (usage.bundleID) {
        const QString& id = *usage.bundleID;
        if (const auto reading = m_stores.tabs.info().constFind(id); reading != m_stores.tabs.info().cend())
            in.reading = *reading;
        in.backgroundTabs = qint64(m_stores.tabs.background(id).size());
        in.tabsBusy = m_stores.tabs.working().contains(id);
    }
    in.tabNote = m_stores.tabs.note(usage);
    in.working = working();
    in.now = m_stores.clock.now();
    in.history = subjectHistory();
    in.machineHistory = monitor.history();
    return in;
}

DetailContent AppSolutions::content() const
{
    if (m_usage)
        return AppDiagnosis::make(inputs(*m_usage));
    return AppDiagnosis::gone(m_target.name, screenTitle(m_target.origin), m_installedIcon);
}

void AppSolutions::refresh()
{
    // The icon serves only the closing page and is asked for once: the flag is set before the
    // lookup, so neither a refresh during the wait nor the one that the answer causes asks again.
    if (!m_usage && !m_iconAsked && !m_target.key.startsWith(QStringLiteral("task:"))) {
        m_iconAsked = true;
        m_stores.solutions.lookUpIcon(m_target.key, this, [this](const QIcon& icon) {
            m_installedIcon = icon;
            // The redraw waits for a later turn of the event loop, so an answer given at once
            // can't re-enter the refresh that asked for it.
            QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
        });
    }
    if (m_body)
        m_body->set(content(), m_target.origin, m_layout);
}

void AppSolutions::showEvent(QShowEvent* event)
{
    DetailView::showEvent(event);
    // A page can be shown many times but asks for a tab reading once; the flag is set only when a
    // request is really made.
    if (!m_refreshedTabs && m_usage && m_usage->bundleID) {
        m_refreshedTabs = true;
        m_stores.tabs.refresh(*m_usage->bundleID, false);
    }
}

void AppSolutions::run(DetailAction action)
{
    // Handled before the usage check, because the closing page has no usage and still needs its
    // way back.
    if (action == DetailAction::goBack) {
        m_stores.router.setScreen(m_target.origin);
        return;
    }
    if (!m_usage)
        return;
    // A copy, which `id` then refers to: a store called below may signal a change that reaches
    // this page, and the action keeps working on the same values.
    const AppUsage usage = *m_usage;
    const std::optional<QString>& id = usage.bundleID;
    switch (action) {
    case DetailAction::quit:
        m_stores.solutions.quit(usage, m_stores.toasts);
        break;
    case DetailAction::relaunch:
        m_stores.solutions.relaunch(usage, m_stores.toasts);
        break;
    case DetailAction::protect: {
        if (!id)
            return;
        Preferences* preferences = &m_stores.preferences;
        ToastCenter* toasts = &m_stores.toasts;
        const QString name = usage.name;
        // The lambda holds the stores' addresses and a copied name, not references to locals, so
        // it can run after this call has returned. An empty answer protects nothing and shows no
        // toast.
        m_stores.solutions.lookUpProtected(*id, this, [preferences, toasts, name](std::optional<ProtectedApp> app) {
            if (!app)
                return;
            preferences->protect({*app});
            Toast toast;
            toast.text = name + QStringLiteral(" est protégée");
            toast.duration = protectedSeconds;
            toasts->show(std::move(toast));
        });
        break;
    }
    case DetailAction::unprotect:
        if (id && m_stores.preferences.isProtected(id))
            m_stores.preferences.unprotect(*id);
        break;
    case DetailAction::countTabs:
        if (id)
            m_stores.tabs.requestAccess(*id);
        break;
    case DetailAction::readTabs:
        m_stores.tabs.openAutomationSettings();
        break;
    case DetailAction::closeTabs:
        m_stores.tabs.closeBackground(usage, &m_stores.toasts);
        break;
    case DetailAction::memorySaver:
        if (id)
            m_stores.solutions.openMemorySaver(*id);
        break;
    case DetailAction::restoreSpeed:
        // Looked up again at the click, since the slowing may have ended after the button was
        // drawn; in that case nothing is done.
        if (const auto slowed = m_stores.throttler.throttled().find(usage.id); slowed != m_stores.throttler.throttled().end())
            (void)m_stores.throttler.restore(slowed->second.pid, slowed->second.bundleID, true);
        break;
    default:
        break;
    }
}
