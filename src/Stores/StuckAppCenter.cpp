/*
 * Tracks how long each app has gone without answering, keeps at most one of them as the stuck app
 * on show, and carries out what the user decides about it. Snapshots enter through checkHangs()
 * and failed quits through appDidNotQuit(); both fill m_current and start a poll that ends by
 * itself once that showing is over. The user's choices, except waiting, copy the shown app, call
 * close() and then work from the copy, because close() empties m_current. Two tables keyed by pid
 * hold the first unresponsive sighting and the end of the quiet period, so they outlive a single
 * showing.
 */
#include "Stores/StuckAppCenter.h"

#include "Stores/AppActions.h"
#include "Stores/HistoryStore.h"
#include "Stores/Poll.h"
#include "Stores/Stopwatch.h"
#include "Stores/ToastCenter.h"
#include "Stores/Preferences.h"
#include "Core/Format.h"
#include "Core/LaterTurn.h"
#include "Platform/Apps.h"
#include "Platform/Clock.h"
#include "Platform/NotificationCenter.h"
#include "System/HangDetector.h"
#include "System/SystemMonitor.h"

#include <QSet>

namespace {

// An app without a bundle path gives nothing, and then its history entry has no undo and its toast
// no button to reopen it.
std::optional<QString> locationOf(const std::optional<RunningApplication>& app)
{
    if (!app || app->bundlePath.isEmpty())
        return std::nullopt;
    return app->bundlePath;
}

} // namespace

StuckAppCenter::StuckAppCenter(AppActions& actions, const HangDetector& hangs, NotificationCenter& notifications,
                               std::function<bool()> isActive, QObject* parent)
    : QObject(parent)
    , m_actions(actions)
    , m_hangs(hangs)
    , m_notifications(notifications)
    , m_isActive(std::move(isActive))
{
}

StuckAppCenter::~StuckAppCenter() = default;

void StuckAppCenter::watch(const SystemMonitor& monitor)
{
    // The connection has this object as its context, so it ends with it; the monitor is captured
    // by reference. A change signalled while the monitor holds no snapshot is ignored.
    connect(&monitor, &SystemMonitor::snapshotChanged, this, [this, &monitor] {
        if (monitor.snapshot())
            checkHangs(*monitor.snapshot());
    });
}

// Runs through the whole snapshot even when an app is already on show, so that the waiting time of
// the others keeps counting. An app first seen hung at 12:00:00 is passed over at 12:01:59 and can
// be shown from 12:02:00.
void StuckAppCenter::checkHangs(const SystemSnapshot& snapshot)
{
    const QDateTime now = m_actions.clock().now();
    Apps& apps = m_actions.apps();
    QSet<int32_t> found;
    for (const AppUsage& row : snapshot.apps) {
        if (row.kind != AppUsage::Kind::app || !row.runningApp || apps.isTerminated(*row.runningApp))
            continue;
        const int32_t pid = row.runningApp->pid;
        if (!m_hangs.isUnresponsive(pid))
            continue;
        // Noted before the delay and quiet checks below: the clean-up at the end drops every pid
        // absent from this set, which would restart the count of an app merely waiting its turn.
        found.insert(pid);
        // The earlier sighting wins over the present time, so inserting it again leaves the start
        // of the hang unchanged.
        const QDateTime first = m_unresponsiveSince.value(pid, now);
        m_unresponsiveSince.insert(pid, first);
        if (first.msecsTo(now) < qint64(hangDelay * 1000) || m_current)
            continue;
        // A quiet period holds back the showing but not the count. An app hung since 12:00 and
        // dismissed at 12:03 is quiet until 12:13; if still hung at the next snapshot after that,
        // it is shown with 12:00 as its start.
        const auto quiet = m_quietUntil.constFind(pid);
        if (quiet != m_quietUntil.cend() && *quiet >= now)
            continue;

        StuckApp app;
        app.reason = StuckApp::Reason::notResponding;
        app.name = row.name;
        app.icon = apps.icon(row.runningApp->iconName);
        app.app = row.runningApp;
        app.since = first;
        // From here m_current is set, so the remaining rows of this snapshot are recorded but not
        // shown.
        setCurrent(app);
        // The dialog alone is enough only when this program is in front and its main window
        // visible; otherwise a system notification is posted too.
        if (!m_isActive() || !m_isMainWindowVisible())
            postNotification(app);
        watchWhileShown(app);
    }
    // An app that answered again, ended or left the snapshot loses its start time, so a later hang
    // has to last the full delay again. The iterator must come from erase() here, as the erased
    // one is no longer valid.
    for (auto it = m_unresponsiveSince.begin(); it != m_unresponsiveSince.end();)
        it = found.contains(it.key()) ? std::next(it) : m_unresponsiveSince.erase(it);
}

void StuckAppCenter::appDidNotQuit(const RunningApplication& running, const QString& name, int64_t memory)
{
    // The app may have ended between the failed quit and this call, and then there is nothing to
    // ask the user.
    if (m_actions.apps().isTerminated(running))
        return;
    StuckApp app;
    // The reason decides what follows: close() starts a quiet period only for an unresponsive app,
    // and the history entries and toasts are worded by it.
    app.reason = m_hangs.isUnresponsive(running.pid) ? StuckApp::Reason::notResponding : StuckApp::Reason::unsavedWork;
    app.name = name;
    app.icon = m_actions.apps().icon(running.iconName);
    app.app = running;
    // A hang already being counted keeps its own start, so the time shown covers the whole hang
    // and not just the part since the quit.
    app.since = m_unresponsiveSince.value(running.pid, m_actions.clock().now());
    app.memory = memory;
    // Replaces any app shown, quiet periods notwithstanding: the user just asked for this one.
    m_recheck.reset();
    setCurrent(app);
    watchWhileShown(app);
}

// Every change of m_current goes through here, so listeners hear of each showing, update and
// closing. It signals even when the new value equals the old one.
void StuckAppCenter::setCurrent(std::optional<StuckApp> app)
{
    m_current = std::move(app);
    Q_EMIT currentChanged();
}

void StuckAppCenter::postNotification(const StuckApp& app)
{
    // Without preferences set, alerts count as enabled.
    if (m_preferences && !m_preferences->alertsEnabled())
        return;
    const QString title = app.name + QStringLiteral(" ne répond plus");
    // The text is composed before permission is asked, so the duration is the one at the time of
    // the showing, however late the answer comes.
    const QString body = QStringLiteral("Il est bloqué depuis ") + duration(app.since)
        + QStringLiteral(". Sorvel peut le forcer à quitter.");
    // The answer arrives on a later turn, when the notification center may be gone; the guarded
    // pointer then turns the post into nothing.
    QPointer<NotificationCenter> notifications(&m_notifications);
    takeOnLaterTurn(m_notifications.requestAuthorization(), this, [notifications, title, body](bool granted) {
        if (granted && notifications)
            notifications->post(notificationID, title, body);
    });
}

// Follows one showing, recognised by its id rather than its pid: the same app shown again has a
// new id and its own poll, while the old poll stops at its next tick. waitMore() keeps the id, so
// the poll goes on during the wait.
void StuckAppCenter::watchWhileShown(const StuckApp& shown)
{
    Poll::start(m_actions.timers(), followPoll, this, [this, shown] {
        if (!m_current || m_current->id != shown.id)
            return false;
        if (!shown.app || !m_actions.apps().isTerminated(*shown.app))
            return true;
        close();
        // Only an app that was asked to quit is journalled with the memory it freed; one that hung
        // and then ended by itself gets just a toast. The figure is clamped at zero before the
        // unsigned cast, which would turn a negative one into a huge number.
        if (shown.reason == StuckApp::Reason::unsavedWork) {
            (void)recordQuit(locationOf(shown.app), shown.name + QStringLiteral(" quitté"),
                             Format::memory(uint64_t(std::max<int64_t>(0, shown.memory))) + QStringLiteral(" libérés"),
                             shown.memory);
            toast(shown.name + QStringLiteral(" quitté"), 3);
        } else {
            toast(shown.name + QStringLiteral(" s'est fermé"), 3);
        }
        return false;
    });
}

void StuckAppCenter::close()
{
    // Read before m_current is emptied below. The later of the two quiet ends is kept, so closing
    // never shortens a quiet period already running.
    if (m_current && m_current->app && m_current->reason == StuckApp::Reason::notResponding) {
        const int32_t pid = m_current->app->pid;
        const QDateTime until = m_actions.clock().now().addMSecs(qint64(quietPeriod * 1000));
        const auto held = m_quietUntil.constFind(pid);
        m_quietUntil.insert(pid, held != m_quietUntil.cend() && *held > until ? *held : until);
    }
    // Dropping the pending recheck keeps it from firing after the showing it belongs to.
    m_recheck.reset();
    setCurrent(std::nullopt);
    m_notifications.remove(notificationID);
}

void StuckAppCenter::toast(const QString& text, double duration, std::optional<QString> label,
                           std::function<void()> action)
{
    if (!m_toasts)
        return;
    Toast t;
    t.text = text;
    t.duration = duration;
    t.actionLabel = std::move(label);
    t.action = std::move(action);
    m_toasts->show(std::move(t));
}

QUuid StuckAppCenter::recordQuit(const std::optional<QString>& path, const QString& title,
                                 const QString& detail, int64_t memory)
{
    HistoryEntry entry;
    entry.date = m_actions.clock().now();
    entry.kind = HistoryEntry::Kind::lighten;
    entry.title = title;
    entry.detail = detail;
    // Without a path the entry is still recorded, but it offers nothing to undo.
    if (path)
        entry.undo = HistoryEntry::Undo{HistoryEntry::Undo::ReopenApp{*path}};
    entry.memoryFreed = memory;
    return m_actions.history().record(std::move(entry));
}

void StuckAppCenter::forceQuit()
{
    if (!m_current)
        return;
    const StuckApp shown = *m_current;
    // Closing first also stops the poll of watchWhileShown(), which would otherwise see the app
    // end and report the same quit a second time.
    close();
    if (!shown.app)
        return;
    const RunningApplication app = *shown.app;
    const std::optional<QString> path = locationOf(shown.app);
    const bool unsaved = shown.reason == StuckApp::Reason::unsavedWork;
    (void)m_actions.apps().forceTerminate(app); // the polls below tell whether it worked
    const Stopwatch since(m_actions.clock());
    Poll::start(m_actions.timers(), AppActions::quitPoll, this, [this, app, path, unsaved, name = shown.name, since] {
        // The end is tested before the time limit, so an app found ended at the last tick still
        // counts as a success.
        const bool ended = m_actions.apps().isTerminated(app);
        if (!ended && since.elapsed() < AppActions::quitWindow)
            return true;
        if (!ended) {
            toast(name + QStringLiteral(" n'a pas pu être fermé"), 4);
            return false;
        }
        // The entry is recorded before the toast because the toast's button needs its id.
        const QUuid id = unsaved
            ? recordQuit(path, name + QStringLiteral(" quitté sans enregistrer"),
                         QStringLiteral("Les modifications non enregistrées sont perdues"), 0)
            : recordQuit(path, name + QStringLiteral(" forcé à quitter"), QStringLiteral("Il ne répondait plus"), 0);
        const QString text = name + (unsaved ? QStringLiteral(" a quitté sans enregistrer") : QStringLiteral(" a été forcé à quitter"));
        if (path)
            toast(text, 6, QStringLiteral("Rouvrir"), m_actions.reopenAction(*path, id, name, m_toasts));
        else
            toast(text, 6);
        return false;
    });
}

void StuckAppCenter::waitMore()
{
    if (!m_current)
        return;
    StuckApp shown = *m_current;
    // The same showing continues with a time for the next check; replacing m_recheck below makes a
    // second request start the wait afresh.
    shown.recheckAt = m_actions.clock().now().addMSecs(qint64(recheckDelay * 1000));
    setCurrent(shown);
    m_recheck = m_actions.timers().after(recheckDelay, [this, id = shown.id] { recheck(id); });
}

void StuckAppCenter::recheck(const QUuid& id)
{
    m_recheck.reset();
    if (!m_current || m_current->id != id)
        return;
    StuckApp shown = *m_current;
    // An app still hung stays on show and only loses its recheck time. One that ended or answers
    // again closes the dialog, and the toast says which of the two happened.
    if (!shown.app || (!m_actions.apps().isTerminated(*shown.app) && m_hangs.isUnresponsive(shown.app->pid))) {
        shown.recheckAt.reset();
        setCurrent(shown);
        return;
    }
    const bool ended = m_actions.apps().isTerminated(*shown.app);
    close();
    toast(shown.name + (ended ? QStringLiteral(" s'est fermé") : QStringLiteral(" répond de nouveau")), 3);
}

void StuckAppCenter::saveThenQuit()
{
    if (!m_current)
        return;
    const StuckApp shown = *m_current;
    close();
    if (!shown.app)
        return;
    const std::optional<QString> path = locationOf(shown.app);
    // The app is brought to the front so that the user can save there; the quit is journalled by
    // the callback given to watchTermination(), with the memory figure handed over earlier.
    m_actions.apps().activate(*shown.app);
    toast(QStringLiteral("Enregistrez dans ") + shown.name + QStringLiteral(" : il quittera ensuite"), 6);
    m_actions.watchTermination(*shown.app, saveWatch, this, [this, shown, path] {
        (void)recordQuit(path, shown.name + QStringLiteral(" quitté"), QStringLiteral("Après enregistrement"),
                         shown.memory);
        toast(shown.name + QStringLiteral(" quitté"), 3);
    });
}

void StuckAppCenter::keepOpen()
{
    if (!m_current)
        return;
    const StuckApp shown = *m_current;
    close();
    if (!shown.app)
        return;
    m_actions.apps().activate(*shown.app);
    toast(QStringLiteral("Dans ") + shown.name + QStringLiteral(", choisissez « Annuler » pour le garder ouvert"), 6);
}

void StuckAppCenter::dismiss()
{
    if (!m_current)
        return;
    // Sets the quiet period for either reason, whereas close() alone sets it only for an
    // unresponsive app.
    if (m_current->app)
        m_quietUntil.insert(m_current->app->pid, m_actions.clock().now().addMSecs(qint64(quietPeriod * 1000)));
    close();
}

QString StuckAppCenter::duration(const QDateTime& since, const QDateTime& now)
{
    // The division drops the remainder: 59 s gives 0 and reads as a few seconds, 119 s gives 1
    // minute, 120 s gives 2 minutes. A start later than now falls in the first case.
    const qint64 minutes = since.secsTo(now) / 60;
    if (minutes < 1)
        return QStringLiteral("quelques secondes");
    if (minutes == 1)
        return QStringLiteral("1 minute");
    return QString::number(minutes) + QStringLiteral(" minutes");
}

QString StuckAppCenter::duration(const QDateTime& since) const
{
    return duration(since, m_actions.clock().now());
}
