/*
 * Answers questions about the user's own files from what the file system reports at the moment of
 * the call. Most listings end in listOne(), which hands a Trash folder to listTrash(), and
 * entryFrom() turns each stat result into an Entry; folder() and appFolder() split the places
 * between them. Entries are described without following links, while appFolder() and
 * sharedFolders() resolve links in the folders they give. A failure comes back as an empty or
 * absent result, and a listing also sets `denied` when permission was the cause.
 */
#include "Platform/Linux/Files/LinuxUserFiles.h"

#include "Platform/Linux/Apps/DesktopEntry.h"
#include "Platform/Linux/Apps/DesktopEntryIndex.h"
#include "Platform/Linux/Common/FileName.h"
#include "Platform/Linux/Common/RegularFile.h"
#include "Platform/Linux/Files/TrashInfo.h"
#include "Platform/Linux/Common/UniqueFd.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QUrl>
#include <QUtf8StringView>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QDateTime fromTimespec(const timespec& t)
{
    // Seconds are widened before multiplying so a 32-bit time_t cannot overflow. Nanoseconds are
    // cut down to whole milliseconds: 5 s and 1,999,999 ns give 5001.
    return QDateTime::fromMSecsSinceEpoch(qint64(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000, Qt::UTC);
}

UserFiles::Entry entryFrom(const QString& path, const QString& displayName, const struct stat& st)
{
    UserFiles::Entry entry;
    entry.path = path;
    entry.displayName = displayName;
    // st_blocks counts units of 512 bytes whatever the file system's block size: 8 blocks are 4096
    // bytes. A sparse file therefore shows less than its length.
    entry.allocated = int64_t(st.st_blocks) * 512;
    // The callers stat without following links, so a link is neither a directory nor a regular
    // file here, even when it leads to one.
    entry.isDirectory = S_ISDIR(st.st_mode);
    entry.isRegular = S_ISREG(st.st_mode);
    entry.modified = fromTimespec(st.st_mtim);
    entry.added = fromTimespec(st.st_ctim);
    return entry;
}

bool isText(const char* name)
{
    // A file name on Linux is raw bytes. One that is not valid UTF-8 would not survive the trip
    // through QString, and the path built from it would name nothing.
    return QByteArrayView(name).isValidUtf8();
}

bool isDot(const char* name)
{
    // The tests stop at the first mismatch, so an empty name is never read past its end, and "..."
    // or ".config" is not taken for a dot entry.
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// The original name in a Trash record; none when the record cannot be read or the name is not text.
std::optional<QString> originalName(int infoFd, const QByteArray& record)
{
    const std::optional<QByteArray> text = RegularFile::readAt(infoFd, record, TrashInfo::largestRecord);
    if (!text)
        return std::nullopt;
    const std::optional<QByteArray> path = TrashInfo::originalPath(*text);
    if (!path)
        return std::nullopt;
    // Without a slash, lastIndexOf() gives -1 and the whole path is the name; "/home/u/b.txt"
    // gives "b.txt". A path ending in a slash leaves nothing and counts as having no name.
    const QByteArray last = path->mid(path->lastIndexOf('/') + 1);
    if (last.isEmpty() || !QByteArrayView(last).isValidUtf8())
        return std::nullopt;
    return QString::fromUtf8(last);
}

} // namespace

// m_trash is built from the member, not from `folders`, which has been moved from by then. This
// relies on m_folders being declared before m_trash.
LinuxUserFiles::LinuxUserFiles(UserFolders folders, QString fileManager, QDBusConnection bus)
    : m_folders(std::move(folders))
    , m_trash(m_folders)
    , m_fileManager(std::move(fileManager))
    , m_bus(std::move(bus))
{
}

// Looks exactly one level down, for a `log` or `logs` folder in each app's state folder. An app
// that has both contributes two paths.
QStringList LinuxUserFiles::logFolders() const
{
    QStringList found;
    const QString state = m_folders.ownFolder(m_folders.stateHome);
    if (state.isEmpty())
        return found;
    const QByteArray base = QFile::encodeName(state);
    DIR* dir = ::opendir(base.constData());
    if (!dir)
        return found;
    while (const dirent* app = ::readdir(dir)) {
        // The leading-dot test drops "." and ".." together with hidden folders.
        if (app->d_name[0] == '.' || !isText(app->d_name))
            continue;
        for (const char* sub : {"log", "logs"}) {
            const QByteArray path = base + '/' + app->d_name + '/' + sub;
            struct stat appStat {};
            struct stat st {};
            // Both levels are checked with lstat, so an app folder or a log folder that is a link
            // is left out rather than followed out of the state folder.
            if (::lstat((base + '/' + app->d_name).constData(), &appStat) == 0 && S_ISDIR(appStat.st_mode)
                && ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode))
                found.append(QFile::decodeName(path));
        }
    }
    ::closedir(dir);
    // readdir gives no particular order; sorting keeps the result the same from call to call.
    found.sort();
    return found;
}

UserFiles::Folder LinuxUserFiles::folder(Place place) const
{
    // An empty path becomes a Folder with nothing in it, so list() simply loops zero times over
    // it.
    const auto one = [](const QString& path) {
        return path.isEmpty() ? Folder{} : Folder{{path}, {path}};
    };
    switch (place) {
    case Place::caches: return one(m_folders.ownFolder(m_folders.cacheHome));
    case Place::logs: {
        const QString state = m_folders.ownFolder(m_folders.stateHome);
        return state.isEmpty() ? Folder{} : Folder{logFolders(), {state}};
    }
    case Place::downloads: return one(m_folders.ownFolder(m_folders.downloads));
    case Place::videos: return one(m_folders.ownFolder(m_folders.videos));
    case Place::desktop: return one(m_folders.ownFolder(m_folders.desktop));
    case Place::documents: return one(m_folders.ownFolder(m_folders.documents));
    // Only files/ is listed, but info/ is a root as well, because listTrash() also hands out paths
    // of leftover records that lie there.
    case Place::trash: {
        Folder trash;
        for (const TrashPlaces::Place& found : m_trash.existing()) {
            trash.listed.append(found.files());
            trash.roots.append(found.files());
            trash.roots.append(found.info());
        }
        return trash;
    }
    // These places have no folder to list as a whole; appFolder() describes them one app at a
    // time.
    case Place::appData:
    case Place::settings:
    case Place::sandboxes:
    case Place::startupItems: return {};
    }
    return {};
}

bool LinuxUserFiles::exists(const QString& path) const
{
    struct stat st {};
    // lstat looks at the link itself, so a dangling link exists here while leadsSomewhere() says
    // no.
    return ::lstat(FileName::encode(path).constData(), &st) == 0;
}

std::optional<QString> LinuxUserFiles::ownCacheFolder() const
{
    // The toolkit's cache location may sit deeper (organisation, then app): its first folder under
    // the cache folder is the app's.
    const QString cache = m_folders.ownFolder(m_folders.cacheHome);
    const QString own = QDir::cleanPath(m_folders.ownCache);
    // The slash in the prefix matters: without it "/home/u/.cache2/app" would pass as lying under
    // "/home/u/.cache".
    if (cache.isEmpty() || m_folders.ownCache.isEmpty() || !own.startsWith(cache + QLatin1Char('/')))
        return std::nullopt;
    // With "/home/u/.cache" and "/home/u/.cache/org/app", the rest is "org/app", its first section
    // "org", and the result "/home/u/.cache/org".
    return cache + QLatin1Char('/') + own.mid(cache.size() + 1).section(QLatin1Char('/'), 0, 0);
}

UserFiles::Listing LinuxUserFiles::listOne(const QString& folder, const std::optional<TrashPlaces::Place>& trash) const
{
    if (trash)
        return listTrash(*trash);
    Listing listing;
    const QByteArray base = QFile::encodeName(folder);
    // The folder itself may be a link, such as a Downloads folder kept on another disk, so
    // O_NOFOLLOW is left off here, unlike in listTrash() and walk().
    const int fd = ::open(base.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        // errno has to be read before any other call can change it. A missing folder is an empty
        // listing, not a denied one.
        listing.denied = errno == EACCES || errno == EPERM;
        return listing;
    }
    // On success the stream owns the descriptor and closedir() closes it; on failure it still
    // belongs to this method, which must close it.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return listing;
    }
    // Avoids a double slash when the folder is "/" or was given with a trailing slash.
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    while (const dirent* item = ::readdir(dir)) {
        // Hidden entries are not offered, nor names the rest of the program cannot carry as text:
        // those go only with their folder.
        if (item->d_name[0] == '.' || !isText(item->d_name))
            continue;
        struct stat st {};
        // The lookup is relative to the open folder, so it stays right if the path is renamed
        // meanwhile. An entry that vanished since readdir is skipped.
        if (::fstatat(::dirfd(dir), item->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const QString name = QString::fromUtf8(item->d_name);
        listing.entries.push_back(entryFrom(prefix + name, name, st));
    }
    ::closedir(dir);
    return listing;
}

namespace {

// Every name of a folder but "." and ".."; none when it can't be read.
std::optional<std::vector<QByteArray>> namesIn(int folderFd, bool& denied)
{
    // The caller's descriptor is opened with O_PATH and cannot be read from, so "." is opened
    // again beneath it for reading.
    const int fd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        // Only ever adds a denial, so a success on the second folder does not erase a failure on
        // the first.
        denied = denied || errno == EACCES || errno == EPERM;
        return std::nullopt;
    }
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return std::nullopt;
    }
    std::vector<QByteArray> names;
    while (const dirent* item = ::readdir(dir))
        if (!isDot(item->d_name))
            names.emplace_back(item->d_name);
    ::closedir(dir);
    return names;
}

} // namespace

UserFiles::Listing LinuxUserFiles::listTrash(const TrashPlaces::Place& place) const
{
    // Emptying the Trash is deleting every entry of it, so every entry is listed: hidden ones, names
    // that are not text, items without a record, and records whose item is gone (those are listed
    // from info/, as what is left of an item).
    Listing listing;
    // With O_NOFOLLOW and O_DIRECTORY together, a link standing in for files/ or info/ makes the
    // open fail. Later lookups go through these descriptors and so stay in the folders opened
    // here.
    const UniqueFd files(::open(FileName::encode(place.files()).constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    const UniqueFd info(::open(FileName::encode(place.info()).constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!files.valid() || !info.valid()) {
        listing.denied = errno == EACCES || errno == EPERM;
        return listing;
    }
    const std::optional<std::vector<QByteArray>> items = namesIn(files.get(), listing.denied);
    const std::optional<std::vector<QByteArray>> records = namesIn(info.get(), listing.denied);
    // Both sets of names are needed to tell an item's record from a leftover one, so nothing is
    // listed when either is missing.
    if (!items || !records)
        return listing;

    // The record names that belong to items seen in the first loop; the second loop lists only
    // what is not in here.
    QSet<QByteArray> described;
    for (const QByteArray& name : *items) {
        struct stat st {};
        // An item that vanished is skipped before its record is noted in `described`, so the
        // record, if it remains, is listed below as a leftover.
        if (::fstatat(files.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const QString path = place.files() + QLatin1Char('/') + FileName::decode(name);
        const QByteArray record = name + ".trashinfo";
        described.insert(record);
        // An item may have been renamed on its way into the Trash to avoid a clash, so the name in
        // its record is preferred. The name in files/ serves when the record gives none.
        const QString shown = originalName(info.get(), record).value_or(FileName::readable(FileName::decode(name)));
        listing.entries.push_back(entryFrom(path, shown, st));
    }
    for (const QByteArray& name : *records) {
        struct stat st {};
        if (described.contains(name) || ::fstatat(info.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const QString path = place.info() + QLatin1Char('/') + FileName::decode(name);
        // The suffix is 10 bytes long: "b.txt.trashinfo" becomes "b.txt". Anything else found in
        // info/ keeps its whole name.
        const QByteArray stem = name.endsWith(".trashinfo") ? name.chopped(10) : name;
        const QString shown = originalName(info.get(), name).value_or(FileName::readable(FileName::decode(stem)));
        listing.entries.push_back(entryFrom(path, shown, st));
    }
    return listing;
}

UserFiles::Listing LinuxUserFiles::list(Place place) const
{
    // The Trash does not go through folder(), because listOne() needs the place itself to choose
    // listTrash() over the ordinary listing.
    if (place == Place::trash) {
        Listing all;
        for (const TrashPlaces::Place& found : m_trash.existing()) {
            Listing one = listOne(found.files(), found);
            // One unreadable Trash marks the whole result as denied, yet the entries of the others
            // are kept.
            all.denied = all.denied || one.denied;
            std::move(one.entries.begin(), one.entries.end(), std::back_inserter(all.entries));
        }
        return all;
    }
    if (place == Place::logs) {
        // One entry per app's log folder, named after the app's folder.
        Listing logs;
        for (const QString& path : logFolders()) {
            if (const std::optional<Entry> found = entry(path)) {
                Entry named = *found;
                // The second section from the end is the app: "/home/u/.local/state/app/logs"
                // gives "app". An app with both `log` and `logs` appears twice under the same
                // name, told apart by path.
                named.displayName = QDir(path).absolutePath().section(QLatin1Char('/'), -2, -2);
                logs.entries.push_back(named);
            }
        }
        return logs;
    }
    Listing all;
    for (const QString& path : folder(place).listed) {
        Listing one = listOne(path, std::nullopt);
        all.denied = all.denied || one.denied;
        std::move(one.entries.begin(), one.entries.end(), std::back_inserter(all.entries));
    }
    return all;
}

UserFiles::Listing LinuxUserFiles::list(const QString& folder) const
{
    if (!exists(folder))
        return {};
    // When the folder belongs to a Trash, the listing includes hidden and non-text names, which an
    // ordinary folder's leaves out.
    return listOne(folder, m_trash.owning(folder));
}

std::optional<UserFiles::Entry> LinuxUserFiles::entry(const QString& path) const
{
    struct stat st {};
    if (::lstat(FileName::encode(path).constData(), &st) != 0)
        return std::nullopt;
    // Cleaning drops a trailing slash, which would otherwise leave an empty name: "/a/b/" is shown
    // as "b". The entry's path stays as it was given.
    return entryFrom(path, QDir::cleanPath(path).section(QLatin1Char('/'), -1), st);
}

bool LinuxUserFiles::leadsSomewhere(const QString& path) const
{
    struct stat st {};
    // stat follows the link to its end, so a dangling link or a loop of links fails, as does a
    // target behind a folder that may not be searched.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

namespace {

// A folder given as a root of one app's items: resolved (a ~/.config that is a link to a dotfiles
// folder works), and only when it lies strictly inside the home.
QString resolvedInsideHome(const QString& folder, const QString& home)
{
    if (folder.isEmpty())
        return {};
    // canonicalFilePath() is empty for a path that does not exist. The home is resolved too, since
    // a home that is itself a link would otherwise never be a prefix of the resolved folder.
    const QString resolved = QFileInfo(folder).canonicalFilePath();
    const QString realHome = QFileInfo(home).canonicalFilePath();
    if (resolved.isEmpty() || realHome.isEmpty() || !QFileInfo(resolved).isDir())
        return {};
    // The added slash refuses the home itself and a neighbour such as "/home/u2" when the home is
    // "/home/u".
    if (!resolved.startsWith(realHome + QLatin1Char('/')))
        return {};
    return resolved;
}

QSet<QString> names(std::initializer_list<const char*> list)
{
    QSet<QString> set;
    for (const char* name : list)
        set.insert(QString::fromLatin1(name));
    return set;
}

} // namespace

UserFiles::AppFolder LinuxUserFiles::appFolder(Place place) const
{
    const QString& home = m_folders.home;
    AppFolder folder;
    switch (place) {
    case Place::appData:
        folder.root = resolvedInsideHome(m_folders.dataHome, home);
        // Names in the data folder that belong to the desktop or to several programs rather than
        // to one app.
        folder.denied = names({"applications", "icons", "fonts", "mime", "themes", "sounds", "Trash", "flatpak",
                               "desktop-directories", "keyrings", "systemd", "dbus-1"});
        break;
    case Place::caches:
        folder.root = resolvedInsideHome(m_folders.cacheHome, home);
        folder.denied = names({"fontconfig", "thumbnails"});
        break;
    case Place::logs:
        // An app's state folder, its logs inside.
        folder.root = resolvedInsideHome(m_folders.stateHome, home);
        break;
    case Place::settings:
        // Apps name their settings folder as they name their data: by id, by name or by program.
        folder.root = resolvedInsideHome(m_folders.configHome, home);
        folder.takesNames = true;
        folder.denied = names({"autostart", "systemd", "environment.d", "menus", "fontconfig", "dconf", "gtk-3.0",
                               "gtk-4.0", "mimeapps.list", "user-dirs.dirs"});
        break;
    case Place::sandboxes:
        // An empty home needs no check here: resolvedInsideHome() cannot resolve it and returns an
        // empty root.
        folder.root = resolvedInsideHome(QDir(home).filePath(QStringLiteral(".var/app")), home);
        break;
    case Place::startupItems:
        // An empty configHome would make QDir mean the current directory, and an `autostart`
        // folder there could be taken for the user's.
        if (!m_folders.configHome.isEmpty())
            folder.root = resolvedInsideHome(QDir(m_folders.configHome).filePath(QStringLiteral("autostart")), home);
        folder.itemSuffix = QStringLiteral(".desktop");
        folder.scanSuffix = QStringLiteral(".desktop");
        break;
    // These hold the user's own files or the Trash, not items kept per app, so the AppFolder stays
    // as constructed.
    case Place::downloads:
    case Place::videos:
    case Place::desktop:
    case Place::documents:
    case Place::trash: break;
    }
    return folder;
}

QStringList LinuxUserFiles::sharedFolders() const
{
    QStringList folders;
    const auto add = [&folders](const QString& path) {
        if (path.isEmpty())
            return;
        const QString resolved = QFileInfo(path).canonicalFilePath();
        // Resolved paths let a folder reached through a link be recognised under its real name.
        // One that does not exist yet is kept in cleaned form rather than dropped.
        folders.append(resolved.isEmpty() ? QDir::cleanPath(path) : resolved);
    };
    for (const QString& path : {m_folders.home, m_folders.cacheHome, m_folders.stateHome, m_folders.dataHome,
                                m_folders.configHome, m_folders.downloads, m_folders.videos, m_folders.desktop,
                                m_folders.documents, m_folders.homeTrash()})
        add(path);
    // As in appFolder(), an empty base would turn the joined path into one relative to the current
    // directory.
    if (!m_folders.home.isEmpty())
        add(QDir(m_folders.home).filePath(QStringLiteral(".local")));
    if (!m_folders.dataHome.isEmpty())
        add(QDir(m_folders.dataHome).filePath(QStringLiteral("applications")));
    if (!m_folders.configHome.isEmpty())
        add(QDir(m_folders.configHome).filePath(QStringLiteral("autostart")));
    for (const QStandardPaths::StandardLocation location :
         {QStandardPaths::MusicLocation, QStandardPaths::PicturesLocation, QStandardPaths::TemplatesLocation,
          QStandardPaths::PublicShareLocation})
        add(QStandardPaths::writableLocation(location));
    for (const TrashPlaces::Place& place : m_trash.existing())
        add(place.files());
    // Several locations can resolve to the same folder; the first occurrence is kept.
    folders.removeDuplicates();
    return folders;
}

// Goes depth first, offering a folder to `visit` before its contents and never offering the root
// itself. Each level being walked holds one open descriptor, so the depth reached is bounded by
// the process's limit; a folder that cannot be opened is passed over silently.
void LinuxUserFiles::walk(const QString& root, const std::function<Visit(const Entry&)>& visit) const
{
    struct Level {
        DIR* dir;
        QString path;
    };
    std::vector<Level> stack;
    const auto push = [&stack](int parentFd, const QByteArray& name, const QString& path) {
        // Opening by name beneath the parent's descriptor with O_NOFOLLOW means a folder swapped
        // for a link after its stat is not entered. A root that is a link is not walked either.
        const int fd = ::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return;
        if (DIR* dir = ::fdopendir(fd))
            stack.push_back({dir, path});
        else
            ::close(fd);
    };
    push(AT_FDCWD, QFile::encodeName(root), QDir::cleanPath(root));
    bool stopped = false;
    while (!stack.empty() && !stopped) {
        // push() may reallocate the stack and leave this reference dangling, so `level` must not
        // be used after it.
        Level& level = stack.back();
        const dirent* item = ::readdir(level.dir);
        // The end of a folder and a read error both close the level; the parent's stream then
        // continues where it had stopped.
        if (!item) {
            ::closedir(level.dir);
            stack.pop_back();
            continue;
        }
        // Hidden entries are visited here, unlike in listOne(), so sizes and searches over a tree
        // can include them.
        if (isDot(item->d_name) || !isText(item->d_name))
            continue;
        struct stat st {};
        if (::fstatat(::dirfd(level.dir), item->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const QString name = QString::fromUtf8(item->d_name);
        const QString path = level.path + QLatin1Char('/') + name;
        const Visit next = visit(entryFrom(path, name, st));
        // A request to descend into something that is not a directory, a link included, simply
        // moves on to the next entry.
        if (next == Visit::stop)
            stopped = true;
        else if (next == Visit::descend && S_ISDIR(st.st_mode))
            push(::dirfd(level.dir), QByteArray(item->d_name), path);
    }
    // Levels remain only after a stop; a walk that ran to its end has closed each one already.
    for (Level& level : stack)
        ::closedir(level.dir);
}

void LinuxUserFiles::measure(const QString& path, std::function<bool()> pastDeadline,
                             std::function<void(SizeWalk)> done) const
{
    m_sizes.measure(path, std::move(pastDeadline), std::move(done));
}

void LinuxUserFiles::startMeasures() const
{
    m_sizes.startMeasures();
}

UserFiles::Volume LinuxUserFiles::startVolume() const
{
    const QStorageInfo root = QStorageInfo::root();
    if (!root.isValid())
        return {};
    Volume volume;
    // A volume without a label leaves the name as constructed.
    if (!root.name().isEmpty())
        volume.name = root.name();
    volume.total = root.bytesTotal();
    volume.available = root.bytesAvailable();
    return volume;
}

std::optional<QString> LinuxUserFiles::launchItemProgram(const QString& path) const
{
    // An autostart entry: the program its Exec line starts, found on the PATH as a launcher would.
    const std::optional<DesktopEntry> entry = DesktopEntry::read(path);
    // An unreadable file and an entry without an Exec line end the same way, with no program.
    const std::optional<QString> exec = entry ? entry->value(QStringLiteral("Exec")) : std::nullopt;
    if (!exec)
        return std::nullopt;
    // Empty PATH elements, which a shell reads as the current directory, are dropped:
    // "/usr/bin::/bin" gives two folders.
    const QString program = DesktopEntryIndex::programOf(
        *exec, qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts));
    return program.isEmpty() ? std::nullopt : std::optional(program);
}

QStringList LinuxUserFiles::privacyProbes() const
{
    // No such permission here: the user's Desktop, else Documents, tells whether the app may read
    // the user's own folders at all.
    QStringList probes;
    for (const QString& path : {m_folders.desktop, m_folders.documents}) {
        const QString own = m_folders.ownFolder(path);
        if (!own.isEmpty())
            probes.append(own);
    }
    return probes;
}

bool LinuxUserFiles::canOpenForReading(const QString& path) const
{
    // O_DIRECTORY makes this a test for folders: a regular file gives false, just as a missing or
    // forbidden path does.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

void LinuxUserFiles::openPrivacySettings()
{
}

void LinuxUserFiles::reveal(const QString& path)
{
    const QUrl item = QUrl::fromLocalFile(path);
    // The parent folder is the fallback: "/home/u/a.txt" gives "/home/u/". The added slash also
    // keeps "/a" right, whose parent section is empty.
    const QUrl folder = QUrl::fromLocalFile(QDir::cleanPath(path).section(QLatin1Char('/'), 0, -2) + QLatin1Char('/'));
    QDBusMessage call = QDBusMessage::createMethodCall(m_fileManager, QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs and a startup id, left empty here. Full encoding keeps spaces
    // and non-ASCII characters valid in the URI.
    call << QStringList{item.toString(QUrl::FullyEncoded)} << QString();
    if (!m_bus.isConnected()) {
        QDesktopServices::openUrl(folder);
        return;
    }
    // The call is asynchronous, so a slow file manager does not block the caller; no answer within
    // 3000 ms counts as an error and opens the folder instead. The watcher has no parent and
    // deletes itself once finished, and `folder` is captured by value because reveal() has
    // returned by then.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 3000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [folder](QDBusPendingCallWatcher* w) {
        if (w->isError())
            QDesktopServices::openUrl(folder);
        w->deleteLater();
    });
}
