/*
 * Quits a running app, polls until it has gone or the window is over, and turns the result into a
 * journal entry, a toast and one outcome for the caller. A confirmed quit passes through
 * recordQuit, whose toast button comes from reopenAction; that button and the journal's undo both
 * end in reopen. Nothing blocks: waits are polls on the timers handed in. Work that runs later
 * reaches the toast centre and the caller through QPointers, since either may have gone by then.
 */
#include "Stores/AppActions.h"

#include "Stores/HistoryStore.h"
#include "Stores/Poll.h"
#include "Stores/Stopwatch.h"
#include "Stores/ToastCenter.h"
#include "Core/Format.h"
#include "Platform/Apps.h"
#include "Platform/Clock.h"
#include "System/AppUsage.h"

#include <memory>

AppActions::AppActions(Apps& apps, HistoryStore& history, const Clock& clock, Timers& timers, QObject* parent)
    : QObject(parent)
    , m_apps(apps)
    , m_history(history)
    , m_clock(clock)
    , m_timers(timers)
{
}

void AppActions::quitWithToast(const AppUsage& row, ToastCenter& toasts, const QObject* context,
                               std::function<void(QuitOutcome)> done)
{
    // A row without a running app fails at once, before this call returns, with no toast and no
    // journal entry.
    if (!row.runningApp) {
        done(QuitOutcome::failed);
        return;
    }
    const RunningApplication app = *row.runningApp;
    // An empty path becomes nullopt, and then neither the entry nor the toast offers an undo, as
    // there would be nothing to reopen.
    const std::optional<QString> path = app.bundlePath.isEmpty() ? std::nullopt : std::optional(app.bundlePath);
    const Stopwatch since(m_clock);
    QPointer<ToastCenter> toastCenter(&toasts);
    QPointer<const QObject> caller(context);
    // Shared, because the lambdas below are copied and all copies must lead to the same callback.
    auto finish = std::make_shared<std::function<void(QuitOutcome)>>(std::move(done));

    auto follow = [this, app, row, path, since, toastCenter, caller, finish] {
        // The caller going away does not stop the quit: it is still followed and journalled.
        Poll::start(m_timers, quitPoll, this, [this, app, row, path, since, toastCenter, caller, finish] {
            // Returning true keeps the poll going: an app still open at 2.9 s is looked at again,
            // at 3.0 s it falls through to the decision.
            bool ended = m_apps.isTerminated(app);
            if (!ended && since.elapsed() < quitWindow)
                return true;
            // The last look, at or past the 3 s mark, decides.
            if (!ended)
                ended = m_apps.isTerminated(app);
            if (ended) {
                recordQuit(row, path, toastCenter);
                if (caller)
                    (*finish)(QuitOutcome::quit);
            } else {
                // The app is handed over even when the caller has gone; only the outcome is
                // withheld then.
                if (m_handOver)
                    m_handOver(app, row.name, int64_t(row.memory));
                if (caller)
                    (*finish)(QuitOutcome::stillRunning);
            }
            return false;
        });
    };

    // An app that has already ended needs no request, but still goes through the poll so that it
    // is journalled like any other quit.
    if (m_apps.isTerminated(app)) {
        follow();
        return;
    }
    // The context is this object and not the caller's, so the answer is still followed up after
    // the caller has gone.
    m_apps.terminate(app, this, [row, toastCenter, caller, finish, follow](bool accepted) {
        if (accepted) {
            follow();
            return;
        }
        if (toastCenter) {
            Toast toast;
            toast.text = row.name + QStringLiteral(" n'a pas pu être quitté · fermez-le à la main");
            toast.duration = 4;
            toastCenter->show(std::move(toast));
        }
        if (caller)
            (*finish)(QuitOutcome::failed);
    });
}

// The entry comes before the toast because the button needs the entry's id. A toast centre that
// has gone costs only the toast.
void AppActions::recordQuit(const AppUsage& row, const std::optional<QString>& path, const QPointer<ToastCenter>& toasts)
{
    HistoryEntry entry;
    entry.date = m_clock.now();
    entry.kind = HistoryEntry::Kind::lighten;
    entry.title = row.name + QStringLiteral(" quitté");
    entry.detail = Format::memory(row.memory) + QStringLiteral(" libérés");
    if (path)
        entry.undo = HistoryEntry::Undo{HistoryEntry::Undo::ReopenApp{*path}};
    entry.memoryFreed = int64_t(row.memory);
    const QUuid id = m_history.record(std::move(entry));
    if (!toasts)
        return;

    Toast toast;
    toast.text = row.name + QStringLiteral(" quitté · ") + Format::memory(row.memory) + QStringLiteral(" libérés");
    toast.duration = 6;
    if (path) {
        toast.actionLabel = QStringLiteral("Annuler");
        toast.action = reopenAction(*path, id, row.name, toasts);
    }
    toasts->show(std::move(toast));
}

std::function<void()> AppActions::reopenAction(const QString& path, const QUuid& entry, const QString& name,
                                               QPointer<ToastCenter> toasts)
{
    return [guard = QPointer<AppActions>(this), path, entry, name, toasts] {
        // A reopen already asked for this entry: a second press would start the app twice.
        if (!guard || !guard->m_history.beginReversal(entry))
            return;
        guard->reopen(path, guard, [guard, entry, name, toasts](bool opened) {
            // The reversal ends whether or not the app opened; only a successful reopen marks the
            // entry as undone.
            guard->m_history.endReversal(entry);
            if (opened)
                guard->m_history.markUndone(entry);
            if (!toasts)
                return;
            Toast toast;
            toast.text = name + (opened ? QStringLiteral(" a été rouvert") : QStringLiteral(" n'a pas pu être rouvert"));
            toast.duration = 3;
            toasts->show(std::move(toast));
        });
    };
}

void AppActions::reopen(const QString& path, const QObject* context, std::function<void(bool)> completion)
{
    m_apps.open(path, {}, context, std::move(completion));
}

void AppActions::undo(const HistoryEntry::Undo::ReopenApp& change, const QObject* context, UndoAnswer answer)
{
    reopen(change.path, context, [answer = std::move(answer)](bool opened) {
        answer(Reversal::worked(opened, QStringLiteral("C'est rouvert"), QStringLiteral("L'app n'a pas pu être rouverte")));
    });
}

void AppActions::watchTermination(const RunningApplication& app, double timeout, const QObject* context,
                                  std::function<void()> onQuit)
{
    const Stopwatch since(m_clock);
    Poll::start(m_timers, watchPoll, context, [this, app, timeout, since, onQuit = std::move(onQuit)] {
        // The deadline is tested before the app, so a quit first seen at or after `timeout` is not
        // reported.
        if (!(since.elapsed() < timeout))
            return false;
        if (m_apps.isTerminated(app)) {
            onQuit();
            return false;
        }
        return true;
    });
}
