#include "Platform/Linux/Apps/XdgAppFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace {

// A descriptor closed when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Fd& operator=(Fd&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }

    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }
    // The close's own result: a write may only report its failure there.
    bool close()
    {
        const int fd = std::exchange(m_fd, -1);
        return fd < 0 || ::close(fd) == 0 || errno == EINTR;
    }
    void reset() { (void)close(); }

private:
    int m_fd;
};

ssize_t systemWrite(int fd, const void* data, size_t size)
{
    return ::write(fd, data, size);
}

bool writeAll(const XdgAppFiles::WriteCall& write, int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// A file system that cannot sync (a pipe-backed or special one) says so with EINVAL; that is no
// failure of the write. Anything else (ENOSPC, EIO from a delayed allocation) is.
bool sync(int fd)
{
    return ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
}

struct Place {
    Fd dir;
    QByteArray name; // the file's name inside dir
};

Place placeOf(const QString& path)
{
    const QFileInfo info(path);
    Place place;
    place.dir = Fd(::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    place.name = QFile::encodeName(info.fileName());
    return place;
}

// The temporary name of an atomic write: "name.XXXXXX", as Qt's own save files are named, so that
// one sweep removes the leftovers of both.
QByteArray randomName(const QByteArray& name)
{
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray out = name + '.';
    for (int i = 0; i < 6; ++i)
        out += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return out;
}

// "name.XXXXXX", or "name.XXXXXX.XXXXXX" for the save file of a staged copy.
bool isTemporaryNameOf(const QByteArray& candidate, const QByteArray& name)
{
    if (!candidate.startsWith(name))
        return false;
    const qsizetype suffix = candidate.size() - name.size();
    if (suffix != 7 && suffix != 14)
        return false;
    for (qsizetype i = name.size(); i < candidate.size(); ++i) {
        const char c = candidate[i];
        const bool dot = (i - name.size()) % 7 == 0;
        if (dot ? c != '.' : !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// "history.json" -> "history-unreadable.json", then "history-unreadable-2.json", ...
QByteArray asideName(const QByteArray& name, int n)
{
    const QFileInfo info(QFile::decodeName(name));
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString aside = info.completeBaseName() + QStringLiteral("-unreadable");
    if (n > 1)
        aside += QLatin1Char('-') + QString::number(n);
    return QFile::encodeName(aside + suffix);
}

enum class Copy { done, sourceUnreadable, failed };

// Copies the plain file at `name` to a new file `aside`, whole and synced, or leaves no copy.
Copy copyFile(const XdgAppFiles::WriteCall& write, int dir, const QByteArray& name, const QByteArray& aside)
{
    Fd source(::openat(dir, name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (!source)
        return Copy::sourceUnreadable;
    Fd target(::openat(dir, aside.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!target)
        return Copy::failed;
    Copy outcome = Copy::done;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(source.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            outcome = Copy::sourceUnreadable;
            break;
        }
        if (n == 0)
            break;
        if (!writeAll(write, target.get(), buffer, size_t(n))) {
            outcome = Copy::failed;
            break;
        }
    }
    if (outcome == Copy::done && !(sync(target.get()) && target.close()))
        outcome = Copy::failed;
    if (outcome != Copy::done)
        ::unlinkat(dir, aside.constData(), 0);
    return outcome;
}

// Moves `name` to `aside` unless something is there already.
bool moveNoReplace(int dir, const QByteArray& name, const QByteArray& aside)
{
    if (::renameat2(dir, name.constData(), dir, aside.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: look first, at the small risk of a race with ourselves.
    struct stat st;
    if (::fstatat(dir, aside.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) {
        errno = EEXIST;
        return false;
    }
    return ::renameat(dir, name.constData(), dir, aside.constData()) == 0;
}

} // namespace

XdgAppFiles::XdgAppFiles()
    : XdgAppFiles(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
{
}

XdgAppFiles::XdgAppFiles(QString folder, WriteCall write)
    : m_folder(std::move(folder))
    , m_write(write ? std::move(write) : WriteCall(systemWrite))
{
}

QString XdgAppFiles::dataFolder() const
{
    QDir().mkpath(m_folder);
    return m_folder;
}

AppFiles::Read XdgAppFiles::read(const QString& path, qint64 cap) const
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::lstat(name.constData(), &st) != 0)
        return {errno == ENOENT ? Read::Status::missing : Read::Status::failed, {}};
    // A link is never followed: it could lead out of the folder, to a device or to a pipe.
    if (!S_ISREG(st.st_mode))
        return {Read::Status::failed, {}};
    // Non-blocking, so that a pipe put in place since the look above cannot hold the open.
    Fd fd(::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > cap)
        return {Read::Status::failed, {}};

    QByteArray data;
    data.resize(qsizetype(st.st_size) + 1);
    qsizetype filled = 0;
    for (;;) {
        if (filled == data.size()) {
            if (data.size() > cap) // grew while read
                return {Read::Status::failed, {}};
            data.resize(std::min<qsizetype>(data.size() * 2, cap + 1));
        }
        const ssize_t n = ::read(fd.get(), data.data() + filled, size_t(data.size() - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {Read::Status::failed, {}};
        if (n == 0)
            break;
        filled += n;
    }
    if (filled > cap)
        return {Read::Status::failed, {}};
    data.truncate(filled);
    return {Read::Status::ok, std::move(data)};
}

bool XdgAppFiles::writeAtomically(const QString& path, const QByteArray& data) const
{
    const Place place = placeOf(path);
    if (!place.dir)
        return false;
    const int dir = place.dir.get();

    // The file keeps its permissions; a new one gets the usual ones (the umask applies).
    mode_t mode = 0666;
    struct stat st;
    if (::fstatat(dir, place.name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
        mode = st.st_mode & 07777;

    QByteArray temporary;
    Fd fd;
    for (int attempt = 0; attempt < 100 && !fd; ++attempt) {
        temporary = randomName(place.name);
        fd = Fd(::openat(dir, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
        if (!fd && errno != EEXIST)
            return false;
    }
    if (!fd)
        return false;
    if (mode != 0666)
        (void)::fchmod(fd.get(), mode);

    // Every failure up to the rename, the one a full disk gives at the write or at the sync included,
    // leaves the old file in place: a short file is never put where the journal was.
    const bool written = writeAll(m_write, fd.get(), data.constData(), size_t(data.size())) && sync(fd.get())
        && fd.close();
    // The rename replaces what stands at the path, a link itself rather than what it points to.
    if (!written || ::renameat(dir, temporary.constData(), dir, place.name.constData()) != 0) {
        ::unlinkat(dir, temporary.constData(), 0);
        return false;
    }
    (void)::fsync(dir);
    return true;
}

bool XdgAppFiles::keepAside(const QString& path) const
{
    const Place place = placeOf(path);
    struct stat st;
    if (!place.dir || ::fstatat(place.dir.get(), place.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return place.dir && errno == ENOENT;
    if (!S_ISREG(st.st_mode))
        return moveAside(path); // a link, a pipe: what cannot be read is kept as it stands

    for (int n = 1; n < 10000; ++n) {
        const QByteArray aside = asideName(place.name, n);
        if (::fstatat(place.dir.get(), aside.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT)
            continue;
        switch (copyFile(m_write, place.dir.get(), place.name, aside)) {
        case Copy::done:
            return true;
        case Copy::sourceUnreadable:
            return moveAside(path);
        case Copy::failed:
            // A full disk: the original stays where it is and nothing is written over it.
            return false;
        }
    }
    return false;
}

bool XdgAppFiles::moveAside(const QString& path)
{
    const Place place = placeOf(path);
    if (!place.dir)
        return false;
    for (int n = 1; n < 10000; ++n) {
        if (moveNoReplace(place.dir.get(), place.name, asideName(place.name, n)))
            return true;
        if (errno == ENOENT)
            return true; // gone already
        if (errno != EEXIST && errno != ENOTEMPTY)
            return false;
    }
    return false;
}

QString XdgAppFiles::temporaryNameOf(const QString& path)
{
    return QFile::decodeName(randomName(QFile::encodeName(path)));
}

void XdgAppFiles::removeUnfinishedWrites(const QString& path) const
{
    removeUnfinishedWritesOf(path);
}

void XdgAppFiles::removeUnfinishedWritesOf(const QString& path)
{
    const Place place = placeOf(path);
    if (!place.dir)
        return;
    const int copy = ::dup(place.dir.get());
    DIR* listing = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (!listing) {
        if (copy >= 0)
            ::close(copy);
        return;
    }
    std::vector<QByteArray> found;
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray candidate(entry->d_name);
        if (isTemporaryNameOf(candidate, place.name))
            found.push_back(candidate);
    }
    ::closedir(listing);
    for (const QByteArray& candidate : found) {
        struct stat st;
        if (::fstatat(place.dir.get(), candidate.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
            && st.st_uid == ::geteuid())
            ::unlinkat(place.dir.get(), candidate.constData(), 0);
    }
}
