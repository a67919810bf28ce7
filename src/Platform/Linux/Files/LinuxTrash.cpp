/*
 * Moves items into a Trash, puts them back and deletes them for good, acting on names relative to
 * open folder descriptors. Each trashed item is a pair: the entry in the files folder and a record
 * named after it with ".trashinfo" in the info folder. moveToTrash writes the record before moving
 * the item, and putBack trusts the item only if that record names the same original path. Moves
 * never overwrite, and a record outlives its item's departure rather than the reverse.
 */
#include "Platform/Linux/Files/LinuxTrash.h"

#include "Platform/Clock.h"
#include "Platform/Linux/Files/BeneathRoot.h"
#include "Platform/Linux/Common/FileName.h"
#include "Platform/Linux/Common/RegularFile.h"
#include "Platform/Linux/Files/TrashInfo.h"
#include "Platform/Linux/Common/UniqueFd.h"

#include <QDir>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

QString parentOf(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    const qsizetype slash = clean.lastIndexOf(QLatin1Char('/'));
    // Both "/a" and a name without a slash give "/"; "/a/b" gives "/a".
    return slash <= 0 ? QStringLiteral("/") : clean.left(slash);
}

UniqueFd openPath(const QString& folder)
{
    // The descriptor serves only as a base for the *at calls. A link as the last component is
    // refused.
    return UniqueFd(::open(FileName::encode(folder).constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// A no-replace rename; where the file system has no such flag, a file (never a folder) is linked
// into its new place and unlinked from the old, which cannot overwrite either.
bool moveWithoutReplacing(int fromFd, const QByteArray& from, int toFd, const QByteArray& to, bool isDirectory)
{
    if (::renameat2(fromFd, from.constData(), toFd, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL is how a file system without the flag answers; other errors, EEXIST among them, go to
    // the caller as they are. Folders stop here because they can't be hard-linked.
    if (errno != EINVAL || isDirectory)
        return false;
    if (::linkat(fromFd, from.constData(), toFd, to.constData(), 0) != 0)
        return false;
    if (::unlinkat(fromFd, from.constData(), 0) != 0) {
        // The new link is taken back so the item stays only in its old place, and errno is
        // restored because that cleanup may change it.
        const int error = errno;
        ::unlinkat(toFd, to.constData(), 0);
        errno = error;
        return false;
    }
    return true;
}

bool writeAll(int fd, const QByteArray& data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        // A write may take only part of the data, so the loop goes on from where it stopped.
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Removes one entry and everything beneath it, never following a link and never entering another
// file system.
bool removeEntry(int folderFd, const QByteArray& name, const struct stat& st, dev_t device)
{
    if (!S_ISDIR(st.st_mode))
        return ::unlinkat(folderFd, name.constData(), 0) == 0;
    // A folder on another device is a mount point: it is left alone, which also makes the removal
    // of the folders above it fail.
    if (st.st_dev != device)
        return false;
    const int fd = ::openat(folderFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    // Names are gathered before anything is deleted, since changing a folder while readdir walks
    // it leaves unspecified which entries it still returns.
    std::vector<QByteArray> children;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray child(entry->d_name);
        if (child != "." && child != "..")
            children.push_back(child);
    }
    bool ok = true;
    for (const QByteArray& child : children) {
        struct stat inner {};
        if (::fstatat(::dirfd(dir), child.constData(), &inner, AT_SYMLINK_NOFOLLOW) != 0) {
            // A child that vanished since the listing is no failure.
            ok = ok && errno == ENOENT;
            continue;
        }
        // The call stands before "&& ok" so that the remaining children are still removed after
        // one has failed.
        ok = removeEntry(::dirfd(dir), child, inner, device) && ok;
    }
    ::closedir(dir);
    return ok && ::unlinkat(folderFd, name.constData(), AT_REMOVEDIR) == 0;
}

} // namespace

LinuxTrash::LinuxTrash(UserFolders folders, const Clock& clock)
    : m_places(std::move(folders))
    , m_clock(clock)
{
}

LinuxTrash::~LinuxTrash()
{
    // Done here because the members still exist; a base class destructor runs after they are gone.
    waitForDone();
}

std::optional<QString> LinuxTrash::moveToTrash(const QString& path, const QStringList& roots)
{
    const QByteArray name = BeneathRoot::entryName(path);
    if (name.isEmpty())
        return std::nullopt;
    const QString clean = QDir::cleanPath(path);
    const UniqueFd parent = BeneathRoot::openFolder(parentOf(clean), roots);
    struct stat st {};
    if (!parent.valid() || ::fstatat(parent.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    // The device number matters because a rename can't cross file systems.
    const std::optional<TrashPlaces::Place> place = m_places.forItem(st.st_dev, clean);
    if (!place)
        return std::nullopt;
    const UniqueFd files = openPath(place->files());
    const UniqueFd info = openPath(place->info());
    if (!files.valid() || !info.valid())
        return std::nullopt;

    QByteArray recorded = FileName::encode(clean);
    // Outside the home Trash the record holds a path relative to the top folder: top /mnt/usb
    // turns /mnt/usb/docs/a.txt into docs/a.txt. For top "/" only the leading slash is dropped.
    if (!place->home) {
        const QByteArray top = FileName::encode(place->top);
        recorded = recorded.mid(top == "/" ? 1 : top.size() + 1);
    }
    const QByteArray contents = TrashInfo::make(recorded, m_clock.now());

    // Names run "a.txt", "a.txt.2", "a.txt.3" and so on, up to the suffix 9999.
    for (int n = 1; n < 10000; ++n) {
        const QByteArray trashedName = n == 1 ? name : name + '.' + QByteArray::number(n);
        const QByteArray infoName = trashedName + ".trashinfo";
        // O_EXCL makes creating the record reserve the name: of two moves running at once, one
        // gets EEXIST and tries the next number.
        UniqueFd infoFd(::openat(info.get(), infoName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!infoFd.valid()) {
            if (errno == EEXIST)
                continue;
            return std::nullopt;
        }
        const bool written = writeAll(infoFd.get(), contents);
        infoFd.reset();
        if (written && moveWithoutReplacing(parent.get(), name, files.get(), trashedName, S_ISDIR(st.st_mode)))
            return place->files() + QLatin1Char('/') + FileName::decode(trashedName);
        // Saved before the cleanup, which may change errno.
        const int error = errno;
        ::unlinkat(info.get(), infoName.constData(), 0);
        // Only an entry already in the files folder under this name is worth another number; other
        // failures would repeat.
        if (!written || error != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

Trash::PutBack LinuxTrash::putBack(const Move& move)
{
    const QByteArray name = BeneathRoot::entryName(move.trashed);
    const QByteArray originalName = BeneathRoot::entryName(move.original);
    if (name.isEmpty() || originalName.isEmpty() || !move.original.startsWith(QLatin1Char('/')))
        return PutBack::failed;
    const std::optional<TrashPlaces::Place> place = m_places.owning(parentOf(move.trashed));
    if (!place)
        return PutBack::failed;
    const UniqueFd files = openPath(place->files());
    const UniqueFd info = openPath(place->info());
    if (!files.valid() || !info.valid())
        return PutBack::failed;
    struct stat st {};
    // Only an item that is truly absent is reported as missing; other errors count as failures.
    if (::fstatat(files.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? PutBack::missing : PutBack::failed;

    // The Trash must say it holds this item for that very place: an emptied Trash that got another
    // file of the same name gives the wrong file back otherwise.
    const QByteArray infoName = name + ".trashinfo";
    const std::optional<QByteArray> text = RegularFile::readAt(info.get(), infoName, TrashInfo::largestRecord);
    std::optional<QByteArray> recorded = text ? TrashInfo::originalPath(*text) : std::nullopt;
    if (!recorded)
        return PutBack::failed;
    // The reverse of what moveToTrash records: top /mnt/usb and "docs/a.txt" give
    // /mnt/usb/docs/a.txt again.
    if (!recorded->startsWith('/')) {
        const QByteArray top = FileName::encode(place->top);
        recorded = (top == "/" ? QByteArray("/") : top + '/') + *recorded;
    }
    const QString original = QDir::cleanPath(move.original);
    if (*recorded != FileName::encode(original))
        return PutBack::failed;

    // The original folder must still exist, as it is not created again. An entry that now has the
    // original name makes the move fail rather than be replaced.
    const UniqueFd target(::open(FileName::encode(parentOf(original)).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!target.valid() || !moveWithoutReplacing(files.get(), name, target.get(), originalName, S_ISDIR(st.st_mode)))
        return PutBack::failed;
    ::unlinkat(info.get(), infoName.constData(), 0);
    // The record goes only after a successful move, so a failed one leaves the item able to be put
    // back.
    return PutBack::moved;
}

bool LinuxTrash::remove(const QString& path, const QStringList& roots)
{
    const QByteArray name = BeneathRoot::entryName(path);
    if (name.isEmpty())
        return false;
    const QString folder = parentOf(path);
    const UniqueFd parent = BeneathRoot::openFolder(folder, roots);
    struct stat parentStat {};
    struct stat st {};
    if (!parent.valid() || ::fstat(parent.get(), &parentStat) != 0
        || ::fstatat(parent.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    // A record is removed on its own only while it describes nothing: the item it names may have
    // come into the Trash since the record was listed, and would then lose its way back.
    if (folder.endsWith(QStringLiteral("/info")) && name.endsWith(".trashinfo")) {
        // Dropping the five characters of "/info" gives the Trash folder, whose files folder is
        // then looked up.
        const std::optional<TrashPlaces::Place> place = m_places.owning(folder.chopped(5) + QStringLiteral("/files"));
        struct stat item {};
        if (place && place->info() == QDir::cleanPath(folder)) {
            const UniqueFd files = openPath(place->files());
            const QByteArray itemName = name.chopped(int(sizeof(".trashinfo")) - 1);
            // If the files folder can't be opened, the item's absence can't be shown, so the
            // record stays.
            if (!files.valid() || ::fstatat(files.get(), itemName.constData(), &item, AT_SYMLINK_NOFOLLOW) == 0)
                return false;
        }
    }
    // The parent's device is the limit, so a path that is itself a mount point is refused.
    if (!removeEntry(parent.get(), name, st, parentStat.st_dev))
        return false;
    // An item deleted from a Trash takes its record with it; this comes last so that a failed
    // removal keeps the record.
    if (const std::optional<TrashPlaces::Place> place = m_places.owning(folder)) {
        const UniqueFd info = openPath(place->info());
        if (info.valid())
            ::unlinkat(info.get(), (name + ".trashinfo").constData(), 0);
    }
    return true;
}
