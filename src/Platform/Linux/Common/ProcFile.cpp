#include "Platform/Linux/Common/ProcFile.h"

#include "Platform/Linux/Common/ProcText.h"

#include <QFile>

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Kernel text files are generated whole, so the buffer only grows for the odd long one.
constexpr size_t initialCapacity = 8192;
constexpr size_t maximumCapacity = size_t(1) << 22;

} // namespace

bool ProcFile::read(const char* path)
{
    m_size = 0;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (!m_data) {
        m_data = std::make_unique<char[]>(initialCapacity);
        m_capacity = initialCapacity;
    }
    bool ok = true;
    for (;;) {
        if (m_size == m_capacity) {
            if (m_capacity >= maximumCapacity)
                break;
            auto bigger = std::make_unique<char[]>(m_capacity * 2);
            std::memcpy(bigger.get(), m_data.get(), m_size);
            m_data = std::move(bigger);
            m_capacity *= 2;
        }
        const size_t room = m_capacity - m_size;
        const ssize_t n = ::read(fd, m_data.get() + m_size, room);
        if (n < 0) {
            ok = false;
            break;
        }
        m_size += size_t(n);
        // A short read is the end: procfs and sysfs produce a file in one go, and so do regular
        // files; this saves a second read call per file.
        if (size_t(n) < room)
            break;
    }
    ::close(fd);
    if (!ok)
        m_size = 0;
    return ok;
}

bool ProcFile::read(const QString& path)
{
    return read(QFile::encodeName(path).constData());
}

std::optional<QByteArray> ProcFile::firstLine(const QString& path)
{
    ProcFile file;
    if (!file.read(path))
        return std::nullopt;
    std::string_view view = file.contents();
    if (const size_t nl = view.find('\n'); nl != std::string_view::npos)
        view = view.substr(0, nl);
    return QByteArray(view.data(), qsizetype(view.size())).trimmed();
}

std::optional<int64_t> ProcFile::number(const QString& path)
{
    const std::optional<QByteArray> line = firstLine(path);
    if (!line)
        return std::nullopt;
    return ProcText::integer(std::string_view(line->constData(), size_t(line->size())));
}

QString ProcFile::linkTarget(const char* path)
{
    char target[4096];
    const ssize_t n = ::readlink(path, target, sizeof target);
    if (n <= 0 || size_t(n) >= sizeof target)
        return {};
    return QFile::decodeName(QByteArray(target, qsizetype(n)));
}
