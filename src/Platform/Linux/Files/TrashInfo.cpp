/*
 * Writes and reads the text of a trash record. make escapes the path into the Path line, and
 * originalPath finds that line again and passes it through unescape, so the two must agree on the
 * escaping. Reading refuses a damaged path instead of returning part of it.
 */
#include "Platform/Linux/Files/TrashInfo.h"

#include <QList>

namespace TrashInfo {

QByteArray escape(const QByteArray& path)
{
    // Everything but the unreserved characters and the separators is written as %XX, so new lines,
    // percents and bytes that are not UTF-8 come back exactly.
    static const QByteArray keep = "-_.~/";
    return path.toPercentEncoding(keep);
}

std::optional<QByteArray> unescape(const QByteArray& escaped)
{
    QByteArray out;
    out.reserve(escaped.size());
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const char c = escaped[i];
        if (c != '%') {
            out.append(c);
            continue;
        }
        // Two digits must follow the percent: for "%4" the size is 2 and i + 2 is 2, so the text
        // is refused.
        if (i + 2 >= escaped.size())
            return std::nullopt;
        bool ok = false;
        const int value = escaped.mid(i + 1, 2).toInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        out.append(char(value));
        // With the loop's own step this passes three bytes: "%20" gives one space.
        i += 2;
    }
    return out;
}

QByteArray make(const QByteArray& path, const QDateTime& deleted)
{
    return "[Trash Info]\nPath=" + escape(path) + "\nDeletionDate="
        + deleted.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + "\n";
}

std::optional<QByteArray> originalPath(const QByteArray& contents)
{
    bool inGroup = false;
    for (const QByteArray& raw : contents.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            // Each header switches the state, so a Path line under another group is passed over.
            inGroup = line == "[Trash Info]";
            continue;
        }
        if (inGroup && line.startsWith("Path=")) {
            std::optional<QByteArray> path = unescape(line.mid(5));
            // A zero byte would end the path early in system calls that take C strings. The first
            // Path line in the group decides, even when it is refused.
            if (!path || path->isEmpty() || path->contains('\0'))
                return std::nullopt;
            return path;
        }
    }
    return std::nullopt;
}

} // namespace TrashInfo
