#pragma once

#include <QByteArray>
#include <QDateTime>

#include <optional>

// The `.trashinfo` file that keeps where a trashed item came from: its path as percent-escaped
// bytes (absolute for the home Trash, relative to the volume's top for a volume's), and when.
namespace TrashInfo {

// A record is a path and a date; one larger than this is none of the Trash's.
constexpr qint64 largestRecord = 64 * 1024;

[[nodiscard]] QByteArray escape(const QByteArray& path);
[[nodiscard]] std::optional<QByteArray> unescape(const QByteArray& escaped);

[[nodiscard]] QByteArray make(const QByteArray& path, const QDateTime& deleted);
// The original path the file names (still escaped-decoded bytes); none when it is not one.
[[nodiscard]] std::optional<QByteArray> originalPath(const QByteArray& contents);

} // namespace TrashInfo
