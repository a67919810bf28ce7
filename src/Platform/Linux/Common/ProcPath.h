#pragma once

#include <QString>

#include <cstdint>
#include <string>

// Builds "<proc>/<pid>/<name>" into one reused buffer, so that reading every process's files on each
// sample allocates nothing. The returned C string lasts until the next call.
class ProcPath {
public:
    explicit ProcPath(const QString& procRoot);

    // "<proc>/"
    [[nodiscard]] const std::string& prefix() const { return m_prefix; }
    [[nodiscard]] const char* of(int32_t pid, const char* name);

private:
    std::string m_prefix;
    std::string m_path;
};
