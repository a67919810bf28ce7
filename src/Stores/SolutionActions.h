#pragma once

#include "Core/WorkerPool.h"
#include "System/ProtectedApp.h"

#include <QIcon>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class AppActions;
class Scripting;
class ToastCenter;
struct AppUsage;

// What the solutions screen does to one app beyond the shared quit: quit it, or quit it and open it
// again, without a journal line. Made once for the run, so a run started from a page goes on, and is
// known, after the page is gone: a page built again for the same app sees the run in flight and a
// second press does nothing. Also the look-ups the screen needs off the main thread.
class SolutionActions final : public QObject {
    Q_OBJECT

public:
    static constexpr double relaunchPoll = 0.1;
    static constexpr double relaunchWait = 8;
    static constexpr double refusedSeconds = 4;
    static constexpr double waitingSeconds = 8;
    static constexpr double reopenedSeconds = 3;

    SolutionActions(AppActions& actions, Scripting& scripting, QObject* parent = nullptr);
    ~SolutionActions() override;

    // True while a quit or a quit-and-reopen of the app under that history key runs.
    [[nodiscard]] bool isWorking(const QString& key) const { return m_working.contains(key); }

    // The shared quit with its toasts and journal line; nothing while the app has a run in flight.
    void quit(const AppUsage& usage, ToastCenter& toasts);
    // Asks the app to quit as the user would, waits up to 8 s, then opens it again without bringing it
    // to the front. Nothing for an app without a running handle or an installed location, or while it
    // has a run in flight.
    void relaunch(const AppUsage& usage, ToastCenter& toasts);

    // Opens a browser's memory-saver settings page; whether it worked is not reported.
    void openMemorySaver(const QString& bundleID);
    // The installed app of that identifier as a protected entry; none when it is not installed.
    void lookUpProtected(const QString& bundleID, const QObject* context,
                         std::function<void(std::optional<ProtectedApp>)> done);
    // The installed app's icon; `done` is not called when none is found.
    void lookUpIcon(const QString& bundleID, const QObject* context, std::function<void(QIcon)> done);

Q_SIGNALS:
    void workingChanged(const QString& key);

private:
    void begin(const QString& key);
    void end(const QString& key);

    AppActions& m_actions;
    Scripting& m_scripting;
    QSet<QString> m_working;
    WorkerPool m_workers; // the look-ups and scripts hold the platform's apps and scripting, never this
};
