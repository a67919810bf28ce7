#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

// Small reads of procfs and sysfs files: one open/read/close into a buffer the caller keeps, so a
// reader that walks every process allocates nothing per file.
class ProcFile {
public:
    // Reads the whole file (up to the buffer's growth limit) into buffer; false when it cannot be
    // opened or read (the process went away, the attribute is refused).
    [[nodiscard]] static bool read(const char* path, std::string& buffer);
    [[nodiscard]] static bool read(const QString& path, std::string& buffer);

    // The file's first line, trimmed; empty when unreadable.
    [[nodiscard]] static std::optional<QByteArray> text(const QString& path);
    // The file read as one decimal integer; empty when unreadable or not a number.
    [[nodiscard]] static std::optional<int64_t> number(const QString& path);
    // The target of a symbolic link; empty when unreadable.
    [[nodiscard]] static QString linkTarget(const char* path);
};
