/*
 * Checks a file by name, opens it, then checks the descriptor against the first look before
 * reading a byte. Both entry points hand their descriptor to readOpen, which owns it from then on
 * and closes it on each path. The cap is tested against the reported size and again while reading,
 * since a file can grow in between.
 */
#include "Platform/Linux/Common/RegularFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::optional<QByteArray> readOpen(int fd, const struct stat* looked, qint64 cap)
{
    if (fd < 0)
        return std::nullopt;
    struct stat st;
    // The file opened is the one looked at: a pipe swapped in between is refused here.
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)
        && (!looked || (st.st_dev == looked->st_dev && st.st_ino == looked->st_ino));
    if (!regular || st.st_size > cap) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray data;
    // The spare byte lets the final read report the end of an unchanged file without growing the
    // buffer first.
    data.resize(qsizetype(st.st_size) + 1);
    qsizetype filled = 0;
    bool ok = true;
    for (;;) {
        if (filled == data.size()) {
            if (data.size() > cap) { // grew past the cap while read
                ok = false;
                break;
            }
            // Growth stops at cap + 1 bytes: filling that last byte proves the file is too large.
            data.resize(qsizetype(std::min<qint64>(qint64(data.size()) * 2, cap + 1)));
        }
        const ssize_t n = ::read(fd, data.data() + filled, size_t(data.size() - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        filled += n;
    }
    ::close(fd);
    if (!ok || filled > cap)
        return std::nullopt;
    data.truncate(filled);
    return data;
}

// O_NONBLOCK keeps the open from waiting if a pipe has taken the file's place since the look.
constexpr int readFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

} // namespace

std::optional<QByteArray> RegularFile::read(const QString& path, qint64 cap)
{
    const QByteArray name = QFile::encodeName(path);
    // Looked at through any link first, so that a device is never opened at all.
    struct stat looked;
    if (::stat(name.constData(), &looked) != 0 || !S_ISREG(looked.st_mode) || looked.st_size > cap)
        return std::nullopt;
    return readOpen(::open(name.constData(), readFlags), &looked, cap);
}

std::optional<QByteArray> RegularFile::readAt(int dir, const QByteArray& name, qint64 cap)
{
    struct stat looked;
    if (::fstatat(dir, name.constData(), &looked, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(looked.st_mode)
        || looked.st_size > cap)
        return std::nullopt;
    return readOpen(::openat(dir, name.constData(), readFlags | O_NOFOLLOW), &looked, cap);
}
