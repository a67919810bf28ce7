/*
 * Decides which file or folder in the user's home stands for a desktop entry, and whether it can
 * be moved as one piece. forUserEntry() resolves the entry's program, turns away what is not a
 * regular file below the home, then tries an AppImage, a folder named after the app and a lone
 * program, in that order. Names are compared through keys taken from the entry's id, name and
 * program file. forFlatpak() builds its path from the id alone and does not look at the disk.
 */
#include "Platform/Linux/Apps/AppBundleRules.h"

#include "Platform/Linux/Common/UniqueFd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

const QString userApplications = QStringLiteral("/Applications");
const QString appImageSuffix = QStringLiteral(".AppImage");

QString resolved(const QString& path)
{
    // canonicalFilePath() is empty for a path that does not exist. The cleaned text then stands
    // in, so a protected folder not made yet still has a path to compare.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

bool within(const QString& path, const QString& folder)
{
    // The added slash keeps "/home/a/outil2" from counting as inside "/home/a/outil".
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

QString parentOf(const QString& path)
{
    return QFileInfo(path).path();
}

QString nameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

QString normalized(const QString& name)
{
    QString out = name.toLower();
    // Separators are swapped one for one and not merged, so "Outil 4.1" becomes "outil-4-1".
    for (QChar& c : out)
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('_') || c == QLatin1Char('.'))
            c = QLatin1Char('-');
    return out;
}

QStringList keysOf(const DesktopEntryIndex::App& app)
{
    QStringList keys;
    for (const QString& key : {app.id, app.name, nameOf(app.program)})
        if (AppBundleRules::usableKey(key) && !keys.contains(key))
            keys.append(key);
    return keys;
}

bool namedByAny(const QString& name, const QStringList& keys)
{
    for (const QString& key : keys)
        if (AppBundleRules::namedBy(name, key))
            return true;
    return false;
}

// An entry belongs with a folder when the folder is named after it, or it after the folder (a
// helper "Outil Helper" in the folder "Outil").
bool belongsWith(const QString& folderName, const QStringList& keys)
{
    for (const QString& key : keys)
        if (AppBundleRules::namedBy(folderName, key) || AppBundleRules::namedBy(key, folderName))
            return true;
    return false;
}

} // namespace

AppBundleRules::AppBundleRules(Places places)
    : m_places(std::move(places))
    , m_home(resolved(m_places.home))
{
}

bool AppBundleRules::usableKey(const QString& key)
{
    // The dot test refuses "." and ".." along with hidden names; with the slash refused below, a
    // key joined to a folder names something directly in it.
    if (key.isEmpty() || key.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : key)
        if (c == QLatin1Char('/') || c.unicode() == 0 || c.category() == QChar::Other_Control)
            return false;
    return true;
}

bool AppBundleRules::namedBy(const QString& name, const QString& key)
{
    if (!usableKey(key) || name.isEmpty())
        return false;
    const QString n = normalized(name);
    const QString k = normalized(key);
    // at() stays in range: n starts with k and is not equal to it, so it is longer. For the key
    // "outil", "outil-4-1" has '-' at 5 and matches, while "outils" has 's' there and does not.
    return n == k || (n.startsWith(k) && n.at(k.size()) == QLatin1Char('-'));
}

bool AppBundleRules::isAppImage(const QString& path)
{
    if (path.endsWith(appImageSuffix, Qt::CaseInsensitive))
        return true;
    // Looking is not a use: without O_NOATIME (a file of another owner) the file is not read.
    const UniqueFd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOATIME | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid())
        return false;
    char mark[3] = {};
    // Reads bytes 8 to 10. A file shorter than eleven bytes gives a short read and is not taken
    // for an AppImage.
    if (::pread(fd.get(), mark, sizeof mark, 8) != ssize_t(sizeof mark))
        return false;
    return mark[0] == 'A' && mark[1] == 'I' && (mark[2] == 1 || mark[2] == 2);
}

std::optional<QDateTime> AppBundleRules::lastAccess(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    const QByteArray name = QFile::encodeName(path);
    struct statvfs volume {};
    // On a volume mounted read-only or without access times, the recorded time does not move with
    // use, so it would be misleading; none is answered instead.
    if (::statvfs(name.constData(), &volume) != 0 || (volume.f_flag & (ST_NOATIME | ST_RDONLY)) != 0)
        return std::nullopt;
    struct statx st {};
    // The call can succeed without the file system supplying the time, so the returned mask is
    // checked as well. For a symbolic link the time is the link's own.
    if (::statx(AT_FDCWD, name.constData(), AT_SYMLINK_NOFOLLOW, STATX_ATIME, &st) != 0 || !(st.stx_mask & STATX_ATIME))
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(st.stx_atime.tv_sec) * 1000 + st.stx_atime.tv_nsec / 1'000'000,
                                          Qt::UTC);
}

QStringList AppBundleRules::protectedFolders() const
{
    QStringList folders{m_home};
    const auto add = [&](const QString& path) {
        if (!path.isEmpty())
            folders.append(resolved(path));
    };
    add(m_places.home + QStringLiteral("/.local"));
    add(m_places.home + QStringLiteral("/.local/bin"));
    add(m_places.home + QStringLiteral("/bin"));
    add(m_places.dataHome);
    if (!m_places.dataHome.isEmpty()) {
        add(m_places.dataHome + QStringLiteral("/applications"));
        add(m_places.dataHome + QStringLiteral("/Trash"));
        add(m_places.dataHome + QStringLiteral("/flatpak"));
    }
    for (const QString& folder : m_places.keptFolders)
        add(folder);
    return folders;
}

bool AppBundleRules::folderIsApps(const QString& folder, const QStringList& keys,
                                  const std::vector<const DesktopEntryIndex::App*>& allEntries) const
{
    // The slash leaves out the home itself: just folders below it can be an app's.
    if (!folder.startsWith(m_home + QLatin1Char('/')) || !namedByAny(nameOf(folder), keys))
        return false;
    for (const QString& kept : protectedFolders())
        if (within(kept, folder))
            return false;
    // A folder that also starts another app (one its name does not stand for) is shared.
    for (const DesktopEntryIndex::App* other : allEntries)
        if (!other->program.isEmpty() && within(other->program, folder)
            && !belongsWith(nameOf(folder), keysOf(*other)))
            return false;
    return true;
}

std::optional<Apps::Bundle> AppBundleRules::forUserEntry(const DesktopEntryIndex::App& app,
                                                         const std::vector<const DesktopEntryIndex::App*>& userEntries,
                                                         const std::vector<const DesktopEntryIndex::App*>& allEntries) const
{
    if (app.program.isEmpty() || m_home.isEmpty())
        return std::nullopt;
    const QString program = resolved(app.program);
    struct stat st {};
    // The path is already resolved, so a link has been followed to its target. A missing program
    // or a folder fails here.
    if (::lstat(QFile::encodeName(program).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    // Programs outside the home are the system's (packages, copies of system entries, launchers).
    if (!program.startsWith(m_home + QLatin1Char('/')))
        return std::nullopt;

    Apps::Bundle bundle;
    bundle.folder = userApplications;
    bundle.root = m_home;
    bundle.program = program;
    bundle.otherName = nameOf(program);
    const QStringList keys = keysOf(app);

    // Comes first because an AppImage is one whole file: it is movable wherever it lies in the
    // home, whatever its name or folder.
    if (isAppImage(program)) {
        bundle.path = program;
        bundle.movable = true;
        // "Outil.AppImage" leaves "Outil"; a file known by its type mark alone keeps its full
        // name.
        if (bundle.otherName.endsWith(appImageSuffix, Qt::CaseInsensitive))
            bundle.otherName.chop(appImageSuffix.size());
    } else {
        QString folder = parentOf(program);
        // Climbs from the program to the top of an unpacked tree: "outil/bin/outil" and
        // "outil/usr/bin/outil" both lead to "outil". A "usr" folder is skipped only when it holds
        // that "bin".
        if (nameOf(folder) == QLatin1String("bin")) {
            folder = parentOf(folder);
            if (nameOf(folder) == QLatin1String("usr"))
                folder = parentOf(folder);
        }
        const QString programFolder = parentOf(program);
        const bool inProgramFolder = programFolder == resolved(m_places.home + QStringLiteral("/.local/bin"))
            || programFolder == resolved(m_places.home + QStringLiteral("/bin"));
        // The folder is tried before the lone program. For "~/.local/bin/outil" the climb ends at
        // "~/.local", which is refused as a protected folder, and the file alone is taken below.
        if (folderIsApps(folder, keys, allEntries)) {
            bundle.path = folder;
            bundle.movable = true;
        } else if (inProgramFolder && namedByAny(nameOf(program), keys)) {
            bundle.path = program;
            bundle.movable = true;
        } else {
            // The program is still named, but it sits in a folder that cannot be claimed or bears
            // another name, so it is not offered as movable.
            bundle.path = program;
            bundle.movable = false;
        }
    }

    bundle.entries.append(app.path);
    for (const DesktopEntryIndex::App* other : userEntries)
        if (other->path != app.path && !other->program.isEmpty() && within(resolved(other->program), bundle.path))
            bundle.entries.append(other->path);
    return bundle;
}

std::optional<Apps::Bundle> AppBundleRules::forFlatpak(const DesktopEntryIndex::App& app, const QString& flatpakID) const
{
    // The id becomes part of a path below, so one that could climb out of the folder is refused
    // first.
    if (!usableKey(flatpakID) || m_places.dataHome.isEmpty())
        return std::nullopt;
    // Removing a deployment deletes it for good, and moving it by hand would break flatpak's own
    // records: a Flatpak app never goes to the Trash.
    Apps::Bundle bundle;
    bundle.path = QDir::cleanPath(m_places.dataHome + QStringLiteral("/flatpak/app/") + flatpakID);
    bundle.folder = userApplications;
    bundle.root = m_home;
    bundle.movable = false;
    bundle.entries = {app.path};
    return bundle;
}
