/*
 * Tries each root in turn: the folder is first matched to the root as text, then opened relative
 * to the root's descriptor, where the kernel enforces the limits. When openat2 can't be used,
 * stepByStep walks the same relative path one component at a time.
 */
#include "Platform/Linux/Files/BeneathRoot.h"

#include "Platform/Linux/Common/FileName.h"

#include <QDir>

#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::optional<QString> relativeTo(const QString& folder, const QString& root)
{
    const QString cleanRoot = QDir::cleanPath(root);
    if (folder == cleanRoot)
        return QStringLiteral(".");
    // The closing slash stops a sibling from matching: root /home/a accepts /home/a/b as "b" but
    // not /home/ab.
    const QString prefix = cleanRoot.endsWith(QLatin1Char('/')) ? cleanRoot : cleanRoot + QLatin1Char('/');
    if (folder.startsWith(prefix))
        return folder.mid(prefix.size());
    return std::nullopt;
}

UniqueFd stepByStep(int rootFd, const QByteArray& relative)
{
    // The walk starts on a duplicate because current closes what it holds at each step, while the
    // caller keeps its own root descriptor.
    UniqueFd current(::fcntl(rootFd, F_DUPFD_CLOEXEC, 0));
    for (const QByteArray& part : relative.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..")
            return {};
        // O_NOFOLLOW covers only the last component, which is why each one is opened separately.
        UniqueFd next(::openat(current.get(), part.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid())
            return {};
        current = std::move(next);
    }
    return current;
}

} // namespace

namespace BeneathRoot {

UniqueFd openFolder(const QString& folder, const QStringList& roots)
{
    if (!folder.startsWith(QLatin1Char('/')))
        return {};
    const QString clean = QDir::cleanPath(folder);
    for (const QString& root : roots) {
        if (root.isEmpty())
            continue;
        const std::optional<QString> relative = relativeTo(clean, root);
        if (!relative)
            continue;
        const UniqueFd rootFd(::open(FileName::encode(QDir::cleanPath(root)).constData(),
                                     O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!rootFd.valid())
            continue;
        const QByteArray bytes = FileName::encode(*relative);
        open_how how{};
        how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        const long fd = ::syscall(SYS_openat2, rootFd.get(), bytes.constData(), &how, sizeof how);
        if (fd >= 0)
            return UniqueFd(int(fd));
        // These errors mean the call is unknown, its structure is not supported or it is not
        // permitted. Others, such as ELOOP for a link on the way, are real refusals and get no
        // second try.
        if (errno == ENOSYS || errno == E2BIG || errno == EPERM) {
            UniqueFd opened = stepByStep(rootFd.get(), bytes);
            if (opened.valid())
                return opened;
        }
    }
    return {};
}

QByteArray entryName(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    const qsizetype slash = clean.lastIndexOf(QLatin1Char('/'));
    // "/a/b/" gives "b"; "/" leaves nothing after its slash and so gives an empty name.
    const QByteArray name = FileName::encode(clean.mid(slash + 1));
    if (name.isEmpty() || name == "." || name == "..")
        return {};
    return name;
}

} // namespace BeneathRoot
