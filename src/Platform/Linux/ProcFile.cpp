/*
 * Reads whole files into a buffer the caller can reuse, then narrows the result step by step:
 * text() keeps the trimmed first line and number() parses that line.
 */
#include "Platform/Linux/ProcFile.h"

#include "Platform/Linux/LinuxText.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

bool ProcFile::read(const char* path, std::string& buffer)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (buffer.capacity() < 4096)
        buffer.reserve(4096);
    // Opens up the full capacity for writing in place, so a reused buffer that has already grown
    // needs no new allocation.
    buffer.resize(buffer.capacity());
    size_t used = 0;
    bool ok = true;
    for (;;) {
        // The buffer doubles when full, 4096 to 8192 and so on. Once it is full at 4 MiB or more,
        // reading stops and the bytes so far are returned as a success.
        if (used == buffer.size()) {
            if (buffer.size() >= (1u << 22)) // procfs and sysfs files we read are far smaller
                break;
            buffer.resize(buffer.size() * 2);
        }
        const ssize_t n = ::read(fd, buffer.data() + used, buffer.size() - used);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        used += size_t(n);
    }
    ::close(fd);
    // A failed read empties the buffer, but a failed open returns earlier and leaves the old
    // contents, so callers must check the result.
    buffer.resize(ok ? used : 0);
    return ok;
}

bool ProcFile::read(const QString& path, std::string& buffer)
{
    return read(QFile::encodeName(path).constData(), buffer);
}

std::optional<QByteArray> ProcFile::text(const QString& path)
{
    std::string buffer;
    if (!read(path, buffer))
        return std::nullopt;
    std::string_view view(buffer);
    if (const size_t nl = view.find('\n'); nl != std::string_view::npos)
        view = view.substr(0, nl);
    return QByteArray(view.data(), qsizetype(view.size())).trimmed();
}

std::optional<int64_t> ProcFile::number(const QString& path)
{
    const std::optional<QByteArray> line = text(path);
    if (!line)
        return std::nullopt;
    return LinuxText::integer(std::string_view(line->constData(), size_t(line->size())));
}

QString ProcFile::linkTarget(const char* path)
{
    char target[4096];
    const ssize_t n = ::readlink(path, target, sizeof target);
    // readlink cuts a long target without an error, so a result that fills all 4096 bytes may be
    // incomplete and is dropped.
    if (n <= 0 || size_t(n) >= sizeof target)
        return {};
    return QFile::decodeName(QByteArray(target, qsizetype(n)));
}
