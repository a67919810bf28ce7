/*
 * Keeps the encoded root and its slash ready, then restarts the path from them on each call: root
 * /proc, pid 42 and "stat" give /proc/42/stat.
 */
#include "Platform/Linux/Common/ProcPath.h"

#include <QFile>

#include <charconv>

ProcPath::ProcPath(const QString& procRoot)
    : m_prefix(QFile::encodeName(procRoot).toStdString() + '/')
{
    m_path.reserve(m_prefix.size() + 32);
}

const char* ProcPath::of(int32_t pid, const char* name)
{
    m_path.assign(m_prefix);
    char digits[16];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, pid);
    m_path.append(digits, end);
    m_path.push_back('/');
    m_path.append(name);
    return m_path.c_str();
}
