#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <string_view>

// Small reads of procfs and sysfs files into a buffer the reader keeps, so a walk over every process
// allocates nothing per file.
class ProcFile {
public:
    // Reads the whole file; false when it cannot be opened or read (the process went away, the
    // attribute is refused). contents() is then empty.
    [[nodiscard]] bool read(const char* path);
    [[nodiscard]] bool read(const QString& path);
    [[nodiscard]] std::string_view contents() const { return {m_data.get(), m_size}; }

    // The file's first line, trimmed; empty when unreadable.
    [[nodiscard]] static std::optional<QByteArray> firstLine(const QString& path);
    // The file read as one decimal integer; empty when unreadable or not a number.
    [[nodiscard]] static std::optional<int64_t> number(const QString& path);
    // The target of a symbolic link; empty when unreadable.
    [[nodiscard]] static QString linkTarget(const char* path);

private:
    std::unique_ptr<char[]> m_data;
    size_t m_capacity = 0;
    size_t m_size = 0;
};
