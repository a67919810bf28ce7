#pragma once

#include "Platform/Apps.h"
#include "Core/WorkerPool.h"
#include "Platform/Linux/Apps/AppBundleRules.h"
#include "Platform/Linux/Apps/AppProcessMatcher.h"
#include "Platform/Linux/Apps/DesktopEntryIndex.h"
#include "Platform/Linux/Processes/ProcessWalk.h"
#include "Platform/Linux/Windows/X11WindowReader.h"

#include <QHash>
#include <QPointer>
#include <QPromise>

#include <atomic>
#include <memory>
#include <mutex>

class GApplicationQuit;
class WlrToplevels;
class PidfdTerminationWatch;
class ProcessControl;
class X11ActiveWindowWatch;
class X11AppWindows;

// Apps as the freedesktop desktop knows them. An app is a desktop entry: its identifier is the
// desktop-file id, its location the entry file, its name and icon the entry's. Running apps are the
// user's processes matched to entries (see AppProcessMatcher), with their windows read from X11 when
// there is an X server with a window manager, and from a wlroots compositor's window list where it
// offers one (its windows name no process: an app's are those of its entry's id or StartupWMClass);
// without either the list comes from the processes alone, with no app in front and no activation
// announced.
//
// The processes come from a process walk, which may be shared with the process table: each walk the
// table makes is matched at once (so the table knows each app's main process on that very round),
// and the next runningApplications() hands that match out instead of walking again. A change of the
// window in front is looked into on a worker of its own; the app in front is the one that look found.
//
// runningApplications() may be called from any thread; the lookups by path and id too. Icons are
// made on the main thread and never wait for a walk. The workers share what they use with the apps
// object, which may end while one of them still runs: its end waits for none.
class LinuxApps final : public Apps {
    Q_OBJECT

public:
    struct Roots {
        QString proc = QStringLiteral("/proc");
        QString dataHome;        // $XDG_DATA_HOME
        QString home;            // where the apps the user installed live; empty: none are
        QStringList keptFolders; // the other XDG bases and user folders: never one app's own
        QStringList dataDirs;    // $XDG_DATA_DIRS, first wins
        QString varLib = QStringLiteral("/var/lib"); // where system-wide flatpak and snap export entries
        QStringList programDirs; // $PATH
        uint32_t uid = 0;        // whose processes count
        bool readWindows = true;
        // A wlroots compositor's window list is read where the session's Wayland display offers it.
        bool readToplevels = false;
        QByteArray display;      // the X display; empty for the one the environment names
        // X11 shows every window of the session (no Wayland beside it), so an app without any
        // window really has none.
        bool windowsComplete = true;
        QString locale = QStringLiteral("fr_FR");
        QString ownID = QStringLiteral("sorvel"); // our own desktop entry; empty for none
        QString bus; // the session bus's address, for the apps' own quit actions; empty for the session's
        std::shared_ptr<ProcessWalk> walk; // the walk of proc to share; null for one of our own

        [[nodiscard]] static Roots fromEnvironment();
    };

    explicit LinuxApps(QObject* parent = nullptr);
    explicit LinuxApps(Roots roots, QObject* parent = nullptr);
    ~LinuxApps() override;

    QStringList applicationsIn(const QString& folder) override;
    std::optional<QString> bundleIdentifier(const QString& path) override;
    QString displayName(const QString& path) override;
    bool fileExists(const QString& path) override;
    std::optional<QString> locate(const QString& bundleID) override;
    std::optional<QString> ownBundleIdentifier() override;
    // The user's own entries only (their applications folder, their Flatpak exports); an entry of
    // the system's folders counts as "/System/Applications" and never moves.
    std::optional<Bundle> bundle(const QString& location) override;
    std::optional<QDateTime> lastUsed(const Bundle& bundle) override;

    std::vector<RunningApplication> runningApplications() override;
    // The app the last look at the window in front found: never waits. Main thread.
    std::optional<RunningApplication> frontmostApplication() override;
    // Always on X11. In a Wayland session only while an Xwayland window is in front: any other
    // window there is one of the compositor's own clients, which it shows nobody.
    bool canTellFront() const override { return m_canTellFront; }

    // The running-app handle. Quitting asks the app first to run its own quit action when it is a
    // GApplication on the session bus (no window needed: Wayland hides them), else its windows to
    // close as their close buttons would (WM_DELETE_WINDOW); an app known to have no window at all
    // gets SIGTERM, never more, and an app whose windows may be out of sight is refused: it must be
    // closed by hand. Signals go through the process control handed in; without it nothing is
    // signalled and nothing counts as ended.
    void setProcessControl(ProcessControl* control);
    void terminate(const RunningApplication& app, const QObject* context, std::function<void(bool)> done) override;
    bool forceTerminate(const RunningApplication& app) override;
    bool isTerminated(const RunningApplication& app) override;
    void activate(const RunningApplication& app) override;
    void followTermination(const RunningApplication& app) override;
    // Only desktop entries of the application folders are started.
    void open(const QString& path, const QStringList& urls, const QObject* context,
              std::function<void(bool)> done) override;

    // Null when the theme has no such icon and no such file exists: the views draw the placeholder.
    QIcon icon(const QString& iconName) override;
    QIcon iconForFile(const QString& path) override;

private:
    struct Matched {
        uint64_t round = 0;
        std::vector<RunningApplication> apps;
        bool handedOut = false;
    };
    struct FailedIcon {
        uint64_t scans = 0; // of the index when the lookup failed
    };
    // What the workers use: the entries, the process matcher, the window reader and the latest match.
    // Each job holds it as long as it runs.
    struct Shared {
        explicit Shared(Roots roots);

        // The caller holds mutex.
        void refreshIndex();
        // An entry file, from the index or read on its own; the caller holds mutex.
        [[nodiscard]] std::optional<DesktopEntryIndex::App> entryAt(const QString& path);
        // The windows, on the reader's own lock: a stalled X server holds up only those who read it.
        [[nodiscard]] X11WindowReader::Windows readWindows();
        // Matches one walk's processes to apps and keeps the result; answers the apps' main processes.
        [[nodiscard]] std::vector<ProcessKey> matchRound(const ProcessWalk::Round& round);
        // Walks, and answers the app whose window is active. Worker.
        [[nodiscard]] std::optional<RunningApplication> lookAtFront();
        // Every process of the running app whose main process that is (itself included). Worker.
        [[nodiscard]] std::vector<int32_t> processesOf(int32_t mainPid);
        // Whether the path is an application entry of the application folders.
        [[nodiscard]] bool isInstalledEntry(const QString& path);

        const Roots roots;
        const QStringList userFolders;   // what "/Applications" stands for, first wins
        const QStringList systemFolders; // what "/System/Applications" stands for
        const std::shared_ptr<ProcessWalk> walk;
        std::mutex mutex; // guards the four below
        DesktopEntryIndex index;
        AppProcessMatcher matcher;
        std::optional<Matched> matched;
        // Kept with the app in front at the next match of a round, whoever walked it.
        std::shared_ptr<QPromise<std::optional<RunningApplication>>> frontAtNextMatch;
        std::atomic<uint64_t> indexScans = 0;
        // The compositor's window list, once connected; null where there is none.
        std::atomic<std::shared_ptr<WlrToplevels>> toplevels;
        // The window classes and app ids the app of that entry id shows its windows under. Caller holds mutex.
        [[nodiscard]] QStringList windowNamesOf(const QString& id) const;
        std::mutex windowsMutex;
        X11WindowReader windowReader;
        // Each entry's icon name as of the last scan of the entries: icons are looked up without the
        // lock a walk holds.
        std::atomic<std::shared_ptr<const QHash<QString, QString>>> iconNames;
    };

    void onActiveWindowChanged();
    // The windows' way, then the signal's, on a worker, after the app's own quit action was not there.
    void closeWindows(ProcessKey key, QString id, std::vector<int32_t> pids, QPointer<const QObject> context,
                      std::function<void(bool)> done);
    // The compositor's window list, read on a worker; its changes of the active window come here.
    void connectToplevels();
    // The look at the front, on the worker; `announce`: a change of app is announced.
    void lookAtFront(bool announce);
    void announceFront(const std::optional<RunningApplication>& front);
    void setCanTellFront(bool can);
    [[nodiscard]] QIcon lookUpIcon(const QString& iconName) const;

    std::shared_ptr<Shared> m_shared;
    AppBundleRules m_bundles;
    X11ActiveWindowWatch* m_watch = nullptr;
    std::optional<RunningApplication> m_front; // main thread, as are the six below
    bool m_canTellFront = true;
    bool m_frontLookedAt = false; // a look of its own was taken in
    std::optional<int32_t> m_lastActive;
    bool m_activeKnown = false;
    bool m_lookingAtFront = false;
    bool m_frontChangedMeanwhile = false;
    // The monitor asks for every app's icon at each sample: look each name up once, and a name
    // that found nothing again only once the entries changed.
    std::mutex m_iconsMutex;
    QHash<QString, QIcon> m_icons;
    QHash<QString, FailedIcon> m_failedIcons;
    ProcessControl* m_control = nullptr;
    std::shared_ptr<X11AppWindows> m_appWindows; // shared with the workers that use it
    PidfdTerminationWatch* m_terminations = nullptr;
    GApplicationQuit* m_quitActions = nullptr;
    // Where the compositor's reading thread announces a change: emptied before these apps end.
    struct Relay {
        std::mutex mutex;
        LinuxApps* target = nullptr;
    };
    std::shared_ptr<Relay> m_relay = std::make_shared<Relay>();
    WorkerPool m_workers; // the handle's work
    WorkerPool m_pool{1}; // the looks at the front
};
