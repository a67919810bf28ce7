#pragma once

#include "Platform/RunningApplication.h"

#include <QDateTime>
#include <QIcon>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// The user's applications as the desktop knows them: where installed apps live, what each one is
// called and looks like, which of them run now and which one is in front. The object lives on the
// main thread; applicationActivated arrives there each time another app comes to the front.
class Apps : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The applications placed directly in one of the system's application folders (named as the
    // core names them, for example "/Applications" or "~/Applications"), in the order the folder
    // lists them, hidden items left out; empty when the folder cannot be read or has no counterpart.
    [[nodiscard]] virtual QStringList applicationsIn(const QString& folder) = 0;
    // The identifier of the application found at that location; none when it is not one.
    [[nodiscard]] virtual std::optional<QString> bundleIdentifier(const QString& path) = 0;
    // The name the file manager shows for that location.
    [[nodiscard]] virtual QString displayName(const QString& path) = 0;
    [[nodiscard]] virtual bool fileExists(const QString& path) = 0;
    // Where the system would start the application with that identifier from; none when unknown.
    [[nodiscard]] virtual std::optional<QString> locate(const QString& bundleID) = 0;
    // This program's own identifier; none when it has none.
    [[nodiscard]] virtual std::optional<QString> ownBundleIdentifier() = 0;

    // What an installed app is made of on disk, as the uninstaller measures, shows and moves it.
    struct Bundle {
        QString path;         // the app itself: a file or a folder
        QString folder;       // the core's folder it counts as ("/Applications", "/System/Applications")
        QString root;         // the folder beneath which it may be moved
        bool movable = false; // whether it may go to the Trash (and come back from it)
        QStringList entries;  // the launchers that start it, the one asked about first; they go with it
        QString otherName;    // the other name its files go by (its program's); empty when none
        QString program;      // what starts: its last use is this file's

        bool operator==(const Bundle&) const = default;
    };
    // The bundle of the app at that location (a location applicationsIn gives); none when the
    // location is no app the user could have installed. Reads the disk: call it from a worker.
    [[nodiscard]] virtual std::optional<Bundle> bundle(const QString& location)
    {
        (void)location;
        return std::nullopt;
    }
    // When the app was last started, to a day; none when the system keeps no such date for it.
    // Looking never counts as a use. Reads the disk: call it from a worker.
    [[nodiscard]] virtual std::optional<QDateTime> lastUsed(const Bundle& bundle)
    {
        (void)bundle;
        return std::nullopt;
    }

    // The running applications, in the order the system lists them. Right after a walk of the
    // process table (ProcessTable::read), as of that walk's look at the processes.
    // Looks through every process: call it from a worker thread (the sampler does, on every sample).
    [[nodiscard]] virtual std::vector<RunningApplication> runningApplications() = 0;
    // The application in front, as last seen come to the front; none when there is none or it cannot
    // be told. A lookup that never waits. Main thread.
    [[nodiscard]] virtual std::optional<RunningApplication> frontmostApplication() = 0;
    // Whether the app in front can be told at all now: false where the desktop keeps it from
    // ordinary programs and a window it does not show them is in front (a Wayland desktop that
    // tells nobody). The app in front is then unknown, which is not the same as none: nothing that
    // depends on it guesses. Main thread; canTellFrontChanged() when it changes.
    [[nodiscard]] virtual bool canTellFront() const { return true; }

    // An icon by the name a running application carries; a null icon when there is none, for
    // which the views draw their placeholder. Main thread.
    [[nodiscard]] virtual QIcon icon(const QString& iconName) = 0;
    // The icon of the application or file at that location; a null icon when there is none.
    // Main thread.
    [[nodiscard]] virtual QIcon iconForFile(const QString& path) = 0;

    // Acting on one running application, named by its main process (pid and start time): an app
    // whose pid now names another process counts as terminated and is never acted on. Main thread;
    // answers that need the window system or a walk of the processes come back later, on the main
    // thread, and only while `context` lives.

    // Asks the app to quit the way the user would, by its own Quit or its windows' close buttons;
    // never escalated. `done(false)` when the request was refused: the system has no polite way to
    // ask this app, which must then be closed by hand.
    virtual void terminate(const RunningApplication& app, const QObject* context,
                           std::function<void(bool)> done) = 0;
    // Ends the app at once; false when it could not be signalled.
    [[nodiscard]] virtual bool forceTerminate(const RunningApplication& app) = 0;
    // True once the app's main process has ended.
    [[nodiscard]] virtual bool isTerminated(const RunningApplication& app) = 0;
    // Brings the app's window to the front; nothing when it shows none the system can raise.
    virtual void activate(const RunningApplication& app) = 0;
    // From now on applicationTerminated(pid) is emitted, once, when the app's main process ends.
    virtual void followTermination(const RunningApplication& app) = 0;
    // Starts the application at `path` (a location applicationsIn and locate give), handing it the
    // addresses, if any, without asking for the front. `done(true)` once the system accepted the
    // launch; false for a location that is not an installed application.
    virtual void open(const QString& path, const QStringList& urls, const QObject* context,
                      std::function<void(bool)> done) = 0;

Q_SIGNALS:
    // Another application came to the front.
    void applicationActivated(qint32 pid);
    // A followed application ended.
    void applicationTerminated(qint32 pid);
    void canTellFrontChanged();
};
