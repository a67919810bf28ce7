#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Reads a file from a folder others can write (autostart, applications, unit folders, the Trash's
// records, icons): only a regular file is read, a link followed only when it leads to one, and never
// past a cap. A pipe or a device put in a file's place is refused without being waited on or opened
// for long: a pipe that no one writes would hold the reader for good, /dev/zero would fill memory.
class RegularFile {
public:
    // The whole file; none when it is not a regular file, can't be read, or holds more than `cap` bytes.
    [[nodiscard]] static std::optional<QByteArray> read(const QString& path, qint64 cap);
    // The same for `name` inside the open folder `dir`; a link there is never followed.
    [[nodiscard]] static std::optional<QByteArray> readAt(int dir, const QByteArray& name, qint64 cap);
};
