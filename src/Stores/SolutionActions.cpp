/*
 * Runs quits and relaunches of apps, at most one at a time per history key, and does look-ups on a
 * worker pool. begin puts the key in m_working, and each way out of a run must reach end, or later
 * presses for that app would be ignored. A relaunch asks the app to quit, polls until it has
 * ended, then asks for it to be opened again; it stops with a toast when the quit is refused or
 * takes too long.
 */
#include "Stores/SolutionActions.h"

#include "Stores/AppActions.h"
#include "Stores/Poll.h"
#include "Stores/Stopwatch.h"
#include "Stores/ToastCenter.h"
#include "Core/LaterTurn.h"
#include "Platform/Apps.h"
#include "System/AppHistoryKey.h"
#include "System/AppUsage.h"
#include "System/BrowserTabs.h"
#include "System/InstalledApps.h"

#include <QPointer>
#include <QtConcurrent>

#include <memory>

namespace {

// A run can outlast the toast center, so the pointer is checked at the time of speaking and the
// text is dropped when it is gone.
void say(const QPointer<ToastCenter>& toasts, const QString& text, double seconds)
{
    if (!toasts)
        return;
    Toast toast;
    toast.text = text;
    toast.duration = seconds;
    toasts->show(std::move(toast));
}

} // namespace

SolutionActions::SolutionActions(AppActions& actions, Scripting& scripting, QObject* parent)
    : QObject(parent)
    , m_actions(actions)
    , m_scripting(scripting)
{
}

SolutionActions::~SolutionActions() = default;

void SolutionActions::begin(const QString& key)
{
    m_working.insert(key);
    Q_EMIT workingChanged(key);
}

void SolutionActions::end(const QString& key)
{
    // remove answers false for a key that is not in the set, so a second end sends no signal.
    if (m_working.remove(key))
        Q_EMIT workingChanged(key);
}

void SolutionActions::quit(const AppUsage& usage, ToastCenter& toasts)
{
    const QString key = appHistoryKey(usage);
    if (isWorking(key))
        return;
    begin(key);
    m_actions.quitWithToast(usage, toasts, this, [this, key](AppActions::QuitOutcome) { end(key); });
}

void SolutionActions::relaunch(const AppUsage& usage, ToastCenter& toasts)
{
    if (!usage.runningApp || usage.runningApp->bundlePath.isEmpty())
        return;
    const QString key = appHistoryKey(usage);
    if (isWorking(key))
        return;
    begin(key);
    // Copied, since usage is only a reference and the callbacks below can run after this call has
    // returned.
    const RunningApplication app = *usage.runningApp;
    const QString name = usage.name;
    const QPointer<ToastCenter> toastCenter(&toasts);
    Apps& apps = m_actions.apps();
    // Started before the quit request, so the time taken to accept it counts toward the 8 seconds.
    const Stopwatch since(m_actions.clock());

    auto reopen = [this, key, name, toastCenter, path = app.bundlePath] {
        m_actions.reopen(path, this, [name, toastCenter](bool opened) {
            say(toastCenter, name + (opened ? QStringLiteral(" a été relancé")
                                            : QStringLiteral(" est fermé, mais n'a pas pu être rouvert")),
                reopenedSeconds);
        });
        // The launch is asked for: the run is over even before the system answers.
        end(key);
    };
    auto follow = [this, key, name, toastCenter, app, since, reopen, &apps] {
        Poll::start(m_actions.timers(), relaunchPoll, this, [this, key, name, toastCenter, app, since, reopen, &apps] {
            bool ended = apps.isTerminated(app);
            // With a poll every 0.1 s, a check at 7.9 s asks for another turn, and one at 8 s or
            // later goes on to the decision below.
            if (!ended && since.elapsed() < relaunchWait)
                return true;
            // The app may have ended between the first look and the reading of the clock; a second
            // look avoids telling the user that it is waiting.
            if (!ended)
                ended = apps.isTerminated(app);
            if (ended) {
                reopen();
                return false;
            }
            // Most likely a save dialog: the user answers it, and the app is not opened again later.
            if (toastCenter) {
                Toast toast;
                toast.text = name + QStringLiteral(" attend votre réponse");
                toast.actionLabel = QStringLiteral("Afficher");
                toast.action = [&apps, app] { apps.activate(app); };
                toast.duration = waitingSeconds;
                toastCenter->show(std::move(toast));
            }
            end(key);
            return false;
        });
    };

    // Already gone: no quit is requested, and the first check, which Poll runs at once, reopens
    // it.
    if (apps.isTerminated(app)) {
        follow();
        return;
    }
    apps.terminate(app, this, [this, key, name, toastCenter, follow](bool accepted) {
        if (accepted) {
            follow();
            return;
        }
        say(toastCenter, name + QStringLiteral(" n'a pas pu être relancé"), refusedSeconds);
        end(key);
    });
}

void SolutionActions::openMemorySaver(const QString& bundleID)
{
    Scripting* scripting = &m_scripting;
    (void)QtConcurrent::run(m_workers.pool(), [scripting, bundleID] { (void)BrowserTabs(*scripting).openMemorySaver(bundleID); });
}

void SolutionActions::lookUpProtected(const QString& bundleID, const QObject* context,
                                      std::function<void(std::optional<ProtectedApp>)> done)
{
    Apps* apps = &m_actions.apps();
    takeOnLaterTurn(QtConcurrent::run(m_workers.pool(), [apps, bundleID] { return InstalledApps(*apps).protectedApp(bundleID); }),
                    context, std::move(done));
}

void SolutionActions::lookUpIcon(const QString& bundleID, const QObject* context, std::function<void(QIcon)> done)
{
    Apps* apps = &m_actions.apps();
    // Only the path is looked up on the worker; the icon is loaded in the continuation, once the
    // path has arrived.
    takeOnLaterTurn(QtConcurrent::run(m_workers.pool(), [apps, bundleID] { return apps->locate(bundleID); }), context,
                    [apps, done = std::move(done)](const std::optional<QString>& path) {
                        if (!path)
                            return;
                        const QIcon icon = apps->iconForFile(*path);
                        if (!icon.isNull())
                            done(icon);
                    });
}
