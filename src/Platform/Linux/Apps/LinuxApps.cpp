#include "Platform/Linux/Apps/LinuxApps.h"

#include "Core/LaterTurn.h"
#include "Platform/Linux/Apps/DesktopEntry.h"
#include "Platform/Linux/Apps/GApplicationQuit.h"
#include "Platform/Linux/Apps/GioLauncher.h"
#include "Platform/Linux/Processes/PidfdTerminationWatch.h"
#include "Platform/Linux/Common/RegularFile.h"
#include "Platform/Linux/Windows/X11ActiveWindowWatch.h"
#include "Platform/Linux/Windows/X11AppWindows.h"
#include "Platform/Linux/Windows/WlrToplevels.h"
#include "Platform/ProcessControl.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPixmap>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <unistd.h>

namespace {

// The largest icon file read: app icons are a few hundred kilobytes at most.
constexpr qint64 largestIcon = 8 * 1024 * 1024;

// The core names macOS folders; these are the ones with a counterpart here. "/Applications/Utilities",
// "/System/Applications/Utilities" and the home folder's "Applications" have none: desktop entries
// are not sorted into such folders, and the home folder holds none of its own.
const QString userApplications = QStringLiteral("/Applications");
const QString systemApplications = QStringLiteral("/System/Applications");

// The app whose window is active among those matched.
std::optional<RunningApplication> activeOf(const std::vector<RunningApplication>& apps)
{
    for (const RunningApplication& app : apps) {
        if (app.isActive)
            return app;
    }
    return std::nullopt;
}

QStringList absolutePaths(const QString& list)
{
    QStringList paths;
    for (const QString& path : list.split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(path))
            paths.append(QDir::cleanPath(path));
    }
    return paths;
}

QStringList withoutRepeats(const QStringList& folders, const QStringList& taken = {})
{
    QStringList kept;
    for (const QString& folder : folders) {
        const QString clean = QDir::cleanPath(folder);
        if (!kept.contains(clean) && !taken.contains(clean))
            kept.append(clean);
    }
    return kept;
}

QStringList userFoldersOf(const LinuxApps::Roots& roots)
{
    return withoutRepeats({roots.dataHome + "/applications", roots.dataHome + "/flatpak/exports/share/applications"});
}

QStringList systemFoldersOf(const LinuxApps::Roots& roots)
{
    QStringList folders;
    for (const QString& dir : roots.dataDirs)
        folders.append(dir + "/applications");
    folders.append(roots.varLib + "/flatpak/exports/share/applications");
    folders.append(roots.varLib + "/snapd/desktop/applications");
    return withoutRepeats(folders, userFoldersOf(roots));
}

// The first folder that holds the path, for its desktop-file id.
QString folderHolding(const QString& path, const QStringList& folders)
{
    for (const QString& folder : folders) {
        if (path.startsWith(folder + u'/'))
            return folder;
    }
    return {};
}

} // namespace

LinuxApps::Roots LinuxApps::Roots::fromEnvironment()
{
    Roots roots;
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    roots.dataHome = QDir::isAbsolutePath(dataHome) ? QDir::cleanPath(dataHome) : QDir::homePath() + "/.local/share";
    roots.dataDirs = absolutePaths(qEnvironmentVariable("XDG_DATA_DIRS"));
    if (roots.dataDirs.isEmpty())
        roots.dataDirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    roots.programDirs = absolutePaths(qEnvironmentVariable("PATH"));
    roots.home = QDir::cleanPath(QDir::homePath());
    const auto base = [&roots](const char* name, const QString& fallback) {
        const QString value = qEnvironmentVariable(name);
        return QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : roots.home + fallback;
    };
    roots.keptFolders = {base("XDG_CONFIG_HOME", "/.config"), base("XDG_CACHE_HOME", "/.cache"),
                         base("XDG_STATE_HOME", "/.local/state")};
    for (const QStandardPaths::StandardLocation location :
         {QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation, QStandardPaths::DownloadLocation,
          QStandardPaths::MusicLocation, QStandardPaths::PicturesLocation, QStandardPaths::MoviesLocation,
          QStandardPaths::TemplatesLocation, QStandardPaths::PublicShareLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        if (!folder.isEmpty() && QDir::cleanPath(folder) != roots.home)
            roots.keptFolders.append(folder);
    }
    roots.uid = getuid();
    roots.windowsComplete = qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    roots.readToplevels = !roots.windowsComplete;
    return roots;
}

LinuxApps::Shared::Shared(Roots given)
    : roots(std::move(given))
    , userFolders(userFoldersOf(roots))
    , systemFolders(systemFoldersOf(roots))
    , walk(roots.walk ? roots.walk : std::make_shared<ProcessWalk>(roots.proc, roots.uid))
    , index(userFolders + systemFolders, roots.programDirs, roots.locale)
    , matcher(roots.proc, roots.uid)
    , windowReader(roots.display)
{
}

LinuxApps::LinuxApps(QObject* parent)
    : LinuxApps(Roots::fromEnvironment(), parent)
{
}

LinuxApps::LinuxApps(Roots roots, QObject* parent)
    : Apps(parent)
    , m_shared(std::make_shared<Shared>(std::move(roots)))
    , m_bundles({m_shared->roots.home, m_shared->roots.dataHome, m_shared->roots.keptFolders})
    , m_appWindows(std::make_shared<X11AppWindows>(m_shared->roots.display))
{
    m_canTellFront = m_shared->roots.windowsComplete;
    if (m_shared->roots.readToplevels)
        connectToplevels();
    // A walk that outlives these apps finds nothing more to match, instead of these apps waiting at
    // their end for a match under way.
    m_shared->walk->setAppMatcher([weak = std::weak_ptr<Shared>(m_shared)](const ProcessWalk::Round& round) {
        const std::shared_ptr<Shared> shared = weak.lock();
        return shared ? shared->matchRound(round) : std::vector<ProcessKey>();
    });
    if (m_shared->roots.readWindows) {
        m_watch = new X11ActiveWindowWatch(m_shared->roots.display, this);
        connect(m_watch, &X11ActiveWindowWatch::activeWindowChanged, this, &LinuxApps::onActiveWindowChanged);
        // The app in front before any change: read from the first round of processes matched, by
        // whoever walks first (the sampler does at start), and announced by none. A walk of its own
        // would read every process a second time while the window is being made. A look taken in
        // before that round (the active window changed) is newer, and stays.
        auto first = std::make_shared<QPromise<std::optional<RunningApplication>>>();
        first->start();
        {
            const std::lock_guard lock(m_shared->mutex);
            m_shared->frontAtNextMatch = first;
        }
        takeOnLaterTurn(first->future(), this, [this](std::optional<RunningApplication> front) {
            if (m_frontLookedAt)
                return;
            setCanTellFront(m_shared->roots.windowsComplete || front.has_value() || m_shared->toplevels.load());
            m_front = std::move(front);
        });
    }
}

LinuxApps::~LinuxApps()
{
    const std::lock_guard lock(m_relay->mutex);
    m_relay->target = nullptr;
}

void LinuxApps::connectToplevels()
{
    m_relay->target = this;
    const auto connected = QtConcurrent::run(m_pool.pool(), [shared = m_shared, relay = m_relay] {
        // Called on the list's reading thread: the change is looked into on the main thread.
        std::shared_ptr<WlrToplevels> toplevels(WlrToplevels::connect([relay] {
            const std::lock_guard lock(relay->mutex);
            if (relay->target)
                QMetaObject::invokeMethod(
                    relay->target, [apps = relay->target] { apps->onActiveWindowChanged(); }, Qt::QueuedConnection);
        }));
        shared->toplevels = toplevels;
        return toplevels != nullptr;
    });
    takeOnLaterTurn(connected, this, [this](bool offered) {
        if (offered)
            lookAtFront(false);
    });
}

QStringList LinuxApps::Shared::windowNamesOf(const QString& id) const
{
    // As windows are matched to entries: StartupWMClass, the id, the program's name.
    QStringList names{id};
    if (const DesktopEntryIndex::App* app = index.find(id)) {
        if (!app->windowClass.isEmpty())
            names.append(app->windowClass);
        if (!app->program.isEmpty())
            names.append(QFileInfo(app->program).fileName());
    }
    return names;
}

QStringList LinuxApps::applicationsIn(const QString& folder)
{
    Shared& s = *m_shared;
    const QString clean = QDir::cleanPath(folder);
    const QStringList& folders = clean == userApplications ? s.userFolders
        : clean == systemApplications                      ? s.systemFolders
                                                           : QStringList();
    QStringList paths;
    const std::lock_guard lock(s.mutex);
    s.refreshIndex();
    for (const QString& dir : folders) {
        for (const DesktopEntryIndex::App* app : s.index.in(dir)) {
            // An entry the user deleted or took off the menus hides the system's copy too.
            const DesktopEntryIndex::App* used = s.index.find(app->id);
            if (app->listed() && used && used->listed())
                paths.append(app->path);
        }
    }
    return paths;
}

void LinuxApps::Shared::refreshIndex()
{
    index.refresh();
    if (index.scans() == indexScans)
        return;
    auto names = std::make_shared<QHash<QString, QString>>();
    for (const QString& folder : userFolders + systemFolders) {
        for (const DesktopEntryIndex::App* app : index.in(folder))
            names->insert(app->path, app->icon);
    }
    iconNames.store(std::move(names));
    indexScans = index.scans();
}

std::optional<DesktopEntryIndex::App> LinuxApps::Shared::entryAt(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    if (!clean.endsWith(QLatin1String(".desktop")))
        return std::nullopt;
    refreshIndex();
    if (const DesktopEntryIndex::App* app = index.atPath(clean))
        return *app;
    // Outside the folders (or too deep in one): its id as though it lay at the top of a folder.
    const QString folder = folderHolding(clean, userFolders + systemFolders);
    return index.read(clean, DesktopEntryIndex::desktopId(folder, clean));
}

std::optional<QString> LinuxApps::bundleIdentifier(const QString& path)
{
    const std::lock_guard lock(m_shared->mutex);
    const std::optional<DesktopEntryIndex::App> app = m_shared->entryAt(path);
    if (!app || !app->application || app->hidden)
        return std::nullopt;
    return app->id;
}

QString LinuxApps::displayName(const QString& path)
{
    {
        const std::lock_guard lock(m_shared->mutex);
        const std::optional<DesktopEntryIndex::App> app = m_shared->entryAt(path);
        if (app && !app->name.isEmpty())
            return app->name;
    }
    return QFileInfo(path).fileName();
}

bool LinuxApps::fileExists(const QString& path)
{
    return QFileInfo::exists(path);
}

std::optional<QString> LinuxApps::locate(const QString& bundleID)
{
    const std::lock_guard lock(m_shared->mutex);
    m_shared->refreshIndex();
    const DesktopEntryIndex::App* app = m_shared->index.find(bundleID);
    return app ? std::optional(app->path) : std::nullopt;
}

std::optional<QString> LinuxApps::ownBundleIdentifier()
{
    const QString& own = m_shared->roots.ownID;
    return own.isEmpty() ? std::nullopt : std::optional(own);
}

std::optional<Apps::Bundle> LinuxApps::bundle(const QString& location)
{
    Shared& s = *m_shared;
    const QString clean = QDir::cleanPath(location);
    const std::lock_guard lock(s.mutex);
    s.refreshIndex();
    const DesktopEntryIndex::App* app = s.index.atPath(clean);
    if (!app || !app->application || app->hidden)
        return std::nullopt;
    const QString folder = folderHolding(clean, s.userFolders + s.systemFolders);
    if (folder.isEmpty())
        return std::nullopt;
    if (s.systemFolders.contains(folder)) {
        // Installed for everyone by a package manager: never offered, never moved.
        return Bundle{clean, systemApplications, {}, false, {clean}, {}, app->program};
    }
    if (s.roots.home.isEmpty())
        return std::nullopt;
    const QString flatpakExports = s.roots.dataHome + QStringLiteral("/flatpak/exports/share/applications");
    if (folder == QDir::cleanPath(flatpakExports)) {
        const std::optional<DesktopEntry> entry = DesktopEntry::read(clean);
        const QString flatpakID = entry ? entry->value(QStringLiteral("X-Flatpak")).value_or(QString()) : QString();
        return flatpakID.isEmpty() ? std::nullopt : m_bundles.forFlatpak(*app, flatpakID);
    }
    std::vector<const DesktopEntryIndex::App*> all;
    for (const QString& dir : s.userFolders + s.systemFolders)
        for (const DesktopEntryIndex::App* entry : s.index.in(dir))
            all.push_back(entry);
    return m_bundles.forUserEntry(*app, s.index.in(folder), all);
}

std::optional<QDateTime> LinuxApps::lastUsed(const Bundle& bundle)
{
    return AppBundleRules::lastAccess(bundle.program);
}

std::vector<RunningApplication> LinuxApps::runningApplications()
{
    Shared& s = *m_shared;
    {
        // The match of the walk the process table just made, when nobody took it yet.
        const std::lock_guard lock(s.mutex);
        const std::shared_ptr<const ProcessWalk::Round> latest = s.walk->latest();
        if (s.matched && latest && s.matched->round == latest->number && !s.matched->handedOut) {
            s.matched->handedOut = true;
            return s.matched->apps;
        }
    }
    const std::shared_ptr<const ProcessWalk::Round> round = s.walk->walk(); // matched in there
    const std::lock_guard lock(s.mutex);
    if (!s.matched || s.matched->round < round->number)
        return {};
    s.matched->handedOut = true;
    return s.matched->apps;
}

X11WindowReader::Windows LinuxApps::Shared::readWindows()
{
    const std::lock_guard lock(windowsMutex);
    return windowReader.read();
}

std::vector<ProcessKey> LinuxApps::Shared::matchRound(const ProcessWalk::Round& round)
{
    X11WindowReader::Windows windows;
    if (roots.readWindows)
        windows = readWindows();
    const std::lock_guard lock(mutex);
    refreshIndex();
    AppProcessMatcher::WindowClasses classes;
    for (const X11WindowReader::Window& window : windows.windows) {
        if (window.pid > 0)
            classes[window.pid].push_back({window.instance, window.className});
    }
    const AppProcessMatcher::Pass pass = matcher.scan(round, index, classes);
    struct Shown {
        int windows = 0;
        int hidden = 0;
        int inTaskbar = 0;
        bool active = false;
    };
    std::unordered_map<int32_t, Shown> shown;
    for (const X11WindowReader::Window& window : windows.windows) {
        const auto main = pass.mainOf.find(window.pid);
        if (main == pass.mainOf.end())
            continue;
        Shown& s = shown[main->second];
        ++s.windows;
        s.hidden += window.hidden ? 1 : 0;
        s.inTaskbar += window.inTaskbar ? 1 : 0;
        s.active = s.active || (window.id == windows.active && windows.active != 0);
    }

    if (const std::shared_ptr<WlrToplevels> list = toplevels.load()) {
        for (const WlrToplevels::Toplevel& toplevel : list->list()) {
            const QByteArray name = toplevel.appID.toUtf8();
            const DesktopEntryIndex::App* entry = name.isEmpty() ? nullptr : index.forWindowClass(name, name);
            for (const AppProcessMatcher::Main& main : pass.mains) {
                if (!entry || main.app != entry)
                    continue;
                Shown& s = shown[main.pid];
                ++s.windows;
                ++s.inTaskbar;
                s.active = s.active || toplevel.active;
            }
        }
    }

    const bool windowsKnown = windows.available && roots.windowsComplete;
    std::vector<RunningApplication> apps;
    apps.reserve(pass.mains.size());
    for (const AppProcessMatcher::Main& main : pass.mains) {
        const Shown s = shown.count(main.pid) ? shown.at(main.pid) : Shown();
        RunningApplication app;
        app.pid = main.pid;
        app.startTime = main.startTicks * ProcessWalk::nsPerTick();
        app.bundleID = main.app->id;
        if (!main.app->name.isEmpty())
            app.localizedName = main.app->name;
        app.bundlePath = main.app->path;
        app.iconName = main.app->icon;
        app.launchDate = matcher.launchDate(main.startTicks);
        // Regular: a window in the task bar (a Dock icon's counterpart). Accessory: windows, none in
        // the task bar, or none at all where X11 shows every window (a tray icon, a panel, a
        // daemon of a listed app): the core keeps such apps as menu-bar apps. Prohibited: an entry
        // kept off the menus whose process shows nothing, a helper the core leaves out, and a
        // terminal program, whose only window is the terminal's. An app whose windows cannot be
        // seen (no window manager, Wayland) counts as regular unless its entry is kept off the menus
        // or runs in a terminal.
        using Policy = RunningApplication::ActivationPolicy;
        if (s.inTaskbar > 0)
            app.activationPolicy = Policy::regular;
        else if (s.windows > 0)
            app.activationPolicy = Policy::accessory;
        else if (main.app->noDisplay || main.app->terminal)
            app.activationPolicy = Policy::prohibited;
        else
            app.activationPolicy = windowsKnown ? Policy::accessory : Policy::regular;
        app.isHidden = s.windows > 0 && s.hidden == s.windows;
        app.isActive = s.active;
        apps.push_back(std::move(app));
    }
    std::vector<ProcessKey> mains;
    mains.reserve(pass.mains.size());
    for (const AppProcessMatcher::Main& main : pass.mains)
        mains.push_back({main.pid, main.startTicks});
    if (!matched || matched->round < round.number)
        matched = Matched{round.number, std::move(apps), false};
    if (frontAtNextMatch) {
        frontAtNextMatch->addResult(activeOf(matched->apps));
        frontAtNextMatch->finish();
        frontAtNextMatch.reset();
    }
    return mains;
}

std::optional<RunningApplication> LinuxApps::Shared::lookAtFront()
{
    // A walk of its own, whose match is left for the next caller of runningApplications(): it is
    // as fresh as any.
    const std::shared_ptr<const ProcessWalk::Round> round = walk->walk();
    const std::lock_guard lock(mutex);
    if (!matched || matched->round < round->number)
        return std::nullopt;
    return activeOf(matched->apps);
}

std::optional<RunningApplication> LinuxApps::frontmostApplication()
{
    return m_front;
}

void LinuxApps::onActiveWindowChanged()
{
    lookAtFront(true);
}

void LinuxApps::lookAtFront(bool announce)
{
    // A burst of changes while one is looked into is one more look afterwards: it reads the latest.
    if (m_lookingAtFront) {
        m_frontChangedMeanwhile = m_frontChangedMeanwhile || announce;
        return;
    }
    m_lookingAtFront = true;
    const auto look = QtConcurrent::run(m_pool.pool(), [shared = m_shared] { return shared->lookAtFront(); });
    takeOnLaterTurn(look, this, [this, announce](std::optional<RunningApplication> front) {
        m_lookingAtFront = false;
        m_frontLookedAt = true;
        setCanTellFront(m_shared->roots.windowsComplete || front.has_value() || m_shared->toplevels.load());
        m_front = front;
        if (announce)
            announceFront(front);
        if (std::exchange(m_frontChangedMeanwhile, false))
            lookAtFront(true);
    });
}

void LinuxApps::setCanTellFront(bool can)
{
    if (m_canTellFront == can)
        return;
    m_canTellFront = can;
    Q_EMIT canTellFrontChanged();
}

void LinuxApps::announceFront(const std::optional<RunningApplication>& front)
{
    // No app in front (the window manager passes through no window while focus moves, or the user
    // is on the bare desktop) is not a change of app: coming back to the same app announces nothing.
    if (!front)
        return;
    // The first change is announced even when it stays within the app already in front: before
    // it, which app was in front is not known here.
    const bool changed = !m_activeKnown || front->pid != m_lastActive;
    m_activeKnown = true;
    m_lastActive = front->pid;
    if (changed)
        Q_EMIT applicationActivated(front->pid);
}

QIcon LinuxApps::icon(const QString& iconName)
{
    if (iconName.isEmpty())
        return {};
    const uint64_t scans = m_shared->indexScans;
    {
        const std::lock_guard lock(m_iconsMutex);
        const auto known = m_icons.constFind(iconName);
        if (known != m_icons.cend())
            return *known;
        if (const auto failed = m_failedIcons.constFind(iconName); failed != m_failedIcons.cend() && failed->scans == scans)
            return {};
    }
    // Looked up outside the lock: one caller reading the icon theme holds up no other.
    const QIcon found = lookUpIcon(iconName);
    const std::lock_guard lock(m_iconsMutex);
    if (found.isNull()) {
        m_failedIcons.insert(iconName, {scans});
    } else {
        m_failedIcons.remove(iconName);
        m_icons.insert(iconName, found);
    }
    return found;
}

QIcon LinuxApps::lookUpIcon(const QString& iconName) const
{
    if (QDir::isAbsolutePath(iconName)) {
        // An entry may name any file: read as one of bounded size, never a pipe or a device.
        const std::optional<QByteArray> data = RegularFile::read(iconName, largestIcon);
        if (!data)
            return {};
        QBuffer buffer;
        buffer.setData(*data);
        QImageReader reader(&buffer);
        if (reader.format() == "svg" || reader.format() == "svgz")
            reader.setScaledSize(QSize(256, 256));
        const QImage image = reader.read();
        return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
    }
    QIcon themed = QIcon::fromTheme(iconName);
    // A file name where a theme name belongs ("app.png"): the theme knows it without its extension.
    static const QStringList extensions = {".png", ".svg", ".xpm"};
    for (const QString& extension : extensions) {
        if (themed.isNull() && iconName.endsWith(extension))
            themed = QIcon::fromTheme(iconName.chopped(extension.size()));
    }
    return themed;
}

QIcon LinuxApps::iconForFile(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    if (clean.endsWith(QLatin1String(".desktop"))) {
        // The entries as last scanned, else the entry file alone: never the lock a walk holds.
        const std::shared_ptr<const QHash<QString, QString>> names = m_shared->iconNames.load();
        QString iconName;
        if (const auto known = names ? names->constFind(clean) : QHash<QString, QString>::const_iterator();
            names && known != names->cend())
            iconName = *known;
        else if (const std::optional<DesktopEntry> entry = DesktopEntry::read(clean))
            iconName = entry->value(QStringLiteral("Icon")).value_or(QString());
        return icon(iconName);
    }
    if (!QFileInfo::exists(path))
        return {};
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    QIcon themed = QIcon::fromTheme(type.iconName());
    return themed.isNull() ? QIcon::fromTheme(type.genericIconName()) : themed;
}

void LinuxApps::setProcessControl(ProcessControl* control)
{
    m_control = control;
    delete m_terminations;
    m_terminations = nullptr;
    if (!control)
        return;
    m_terminations = new PidfdTerminationWatch(*control, this);
    connect(m_terminations, &PidfdTerminationWatch::terminated, this, &Apps::applicationTerminated);
}

std::vector<int32_t> LinuxApps::Shared::processesOf(int32_t mainPid)
{
    // A walk of its own: an action is rare, and the app may have started helpers since the last sample.
    const std::shared_ptr<const ProcessWalk::Round> round = walk->walk(false);
    AppProcessMatcher::WindowClasses classes;
    if (roots.readWindows) {
        for (const X11WindowReader::Window& window : readWindows().windows) {
            if (window.pid > 0)
                classes[window.pid].push_back({window.instance, window.className});
        }
    }
    const std::lock_guard lock(mutex);
    refreshIndex();
    const AppProcessMatcher::Pass pass = matcher.scan(*round, index, classes);
    std::vector<int32_t> pids{mainPid};
    for (const auto& [pid, main] : pass.mainOf) {
        if (main == mainPid && pid != mainPid)
            pids.push_back(pid);
    }
    return pids;
}

void LinuxApps::terminate(const RunningApplication& app, const QObject* context, std::function<void(bool)> done)
{
    const ProcessKey key{app.pid, app.startTime};
    QPointer<const QObject> caller(context);
    // The app's processes first: its quit action is asked only of a connection one of them made.
    const auto pids = QtConcurrent::run(m_workers.pool(), [shared = m_shared, key, control = m_control] {
        if (!control || control->hasEnded(key))
            return std::vector<int32_t>();
        return shared->processesOf(key.pid);
    });
    const QString id = app.bundleID.value_or(QString());
    takeOnLaterTurn(pids, this, [this, key, id, caller, done = std::move(done)](std::vector<int32_t> pids) mutable {
        if (pids.empty() || !GApplicationQuit::isApplicationID(id)) {
            closeWindows(key, id, std::move(pids), caller, std::move(done));
            return;
        }
        if (!m_quitActions) {
            const QDBusConnection bus = m_shared->roots.bus.isEmpty()
                ? QDBusConnection::sessionBus()
                : QDBusConnection::connectToBus(m_shared->roots.bus, QStringLiteral("sorvel-apps-quit"));
            m_quitActions = new GApplicationQuit(bus, this);
        }
        m_quitActions->ask(id, pids, [this, key, id, pids, caller, done = std::move(done)](bool asked) mutable {
            if (!asked) {
                closeWindows(key, id, std::move(pids), caller, std::move(done));
                return;
            }
            if (caller && done)
                done(true);
        });
    });
}

void LinuxApps::closeWindows(ProcessKey key, QString id, std::vector<int32_t> pids, QPointer<const QObject> context,
                             std::function<void(bool)> done)
{
    const auto work = QtConcurrent::run(m_workers.pool(), [shared = m_shared, key, id, pids = std::move(pids),
                                                           windows = m_appWindows, control = m_control] {
        if (!control || control->hasEnded(key))
            return control != nullptr; // already gone: nothing to refuse
        X11AppWindows::Closing closing;
        if (shared->roots.readWindows)
            closing = windows->requestClose(pids);
        if (closing.asked > 0)
            return true;
        // The compositor closes the windows it lists under the app's names, as their close buttons would.
        if (const std::shared_ptr<WlrToplevels> toplevels = shared->toplevels.load(); toplevels && !id.isEmpty()) {
            QStringList names;
            {
                const std::lock_guard lock(shared->mutex);
                names = shared->windowNamesOf(id);
            }
            if (toplevels->close(names) > 0)
                return true;
        }
        // Windows may exist where X11 cannot see them (no X server, Wayland beside it): signalling
        // such an app would make it quit without asking to save.
        if (closing.windows == 0 && !(closing.available && shared->roots.windowsComplete))
            return false;
        return control->terminate(key);
    });
    takeOnLaterTurn(work, this, [context, done = std::move(done)](bool accepted) {
        if (context && done)
            done(accepted);
    });
}

bool LinuxApps::forceTerminate(const RunningApplication& app)
{
    return m_control && m_control->kill({app.pid, app.startTime});
}

bool LinuxApps::isTerminated(const RunningApplication& app)
{
    return m_control && m_control->hasEnded({app.pid, app.startTime});
}

void LinuxApps::activate(const RunningApplication& app)
{
    if ((!m_shared->roots.readWindows && !m_shared->roots.readToplevels) || isTerminated(app))
        return;
    const int32_t pid = app.pid;
    const QString id = app.bundleID.value_or(QString());
    (void)QtConcurrent::run(m_workers.pool(), [shared = m_shared, pid, id, windows = m_appWindows] {
        if (const std::shared_ptr<WlrToplevels> toplevels = shared->toplevels.load(); toplevels && !id.isEmpty()) {
            QStringList names;
            {
                const std::lock_guard lock(shared->mutex);
                names = shared->windowNamesOf(id);
            }
            if (toplevels->activate(names))
                return;
        }
        windows->activate(shared->processesOf(pid));
    });
}

void LinuxApps::followTermination(const RunningApplication& app)
{
    if (m_terminations)
        m_terminations->follow({app.pid, app.startTime});
}

bool LinuxApps::Shared::isInstalledEntry(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    if (!QDir::isAbsolutePath(clean) || folderHolding(clean, userFolders + systemFolders).isEmpty())
        return false;
    const std::lock_guard lock(mutex);
    refreshIndex();
    const DesktopEntryIndex::App* app = index.atPath(clean);
    return app && app->application;
}

void LinuxApps::open(const QString& path, const QStringList& urls, const QObject* context, std::function<void(bool)> done)
{
    // The path comes from the journal file: only an application entry of the application folders
    // is started, never an arbitrary file.
    const auto work = QtConcurrent::run(m_workers.pool(), [shared = m_shared, path, urls] {
        return shared->isInstalledEntry(path) && GioLauncher::launch(QDir::cleanPath(path), urls, shared->roots.display);
    });
    if (context)
        takeOnLaterTurn(work, context, std::move(done));
}
