#pragma once

#include "Stores/HistoryEntry.h"
#include "Stores/UndoHandler.h"
#include "Platform/RunningApplication.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class Apps;
class Clock;
class HistoryStore;
class Timers;
class ToastCenter;
struct AppUsage;

// What every feature does to one running app: quit it with a toast and a journal entry, open it again
// without bringing it to the front, and follow it until it has quit. Made once at launch; keeps no
// state between calls. Every wait goes through the timers handed in.
class AppActions final : public QObject, public UndoHandler<HistoryEntry::Undo::ReopenApp> {
    Q_OBJECT

public:
    enum class QuitOutcome { quit, stillRunning, failed };
    // Where an app still open 3 s after its quit request goes: the running app, its name, its memory.
    using HandOver = std::function<void(const RunningApplication&, const QString&, int64_t)>;

    static constexpr double quitWindow = 3;
    static constexpr double quitPoll = 0.1;
    static constexpr double watchPoll = 0.5;

    AppActions(Apps& apps, HistoryStore& history, const Clock& clock, Timers& timers, QObject* parent = nullptr);

    // The stuck-app centre, made after this object.
    void setHandOver(HandOver handOver) { m_handOver = std::move(handOver); }

    // Asks the row's app to quit and follows it for 3 s; `done` gets the outcome once, on the main
    // thread, while `context` lives (the quit is followed and journalled even when it does not).
    void quitWithToast(const AppUsage& row, ToastCenter& toasts, const QObject* context,
                       std::function<void(QuitOutcome)> done);
    // Starts the app at `path` again without bringing it to the front; `completion(true)` once the
    // system accepted the launch.
    void reopen(const QString& path, const QObject* context, std::function<void(bool)> completion);
    // The journal's undo of a quit: the app reopened.
    void undo(const HistoryEntry::Undo::ReopenApp& change, const QObject* context, UndoAnswer answer) override;
    // Calls `onQuit` once when the app has quit within `timeout` seconds; nothing after that.
    void watchTermination(const RunningApplication& app, double timeout, const QObject* context,
                          std::function<void()> onQuit);

    // The journal entry of an app that quit and the "Annuler"/"Rouvrir" toast action shared by every
    // quit: reopen, then mark the entry and say how it went.
    [[nodiscard]] std::function<void()> reopenAction(const QString& path, const QUuid& entry, const QString& name,
                                                     QPointer<ToastCenter> toasts);

    [[nodiscard]] Apps& apps() const { return m_apps; }
    [[nodiscard]] HistoryStore& history() const { return m_history; }
    [[nodiscard]] const Clock& clock() const { return m_clock; }
    [[nodiscard]] Timers& timers() const { return m_timers; }

private:
    void recordQuit(const AppUsage& row, const std::optional<QString>& path, const QPointer<ToastCenter>& toasts);

    Apps& m_apps;
    HistoryStore& m_history;
    const Clock& m_clock;
    Timers& m_timers;
    HandOver m_handOver;
};
