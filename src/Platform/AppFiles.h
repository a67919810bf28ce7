#pragma once

#include <QByteArray>
#include <QString>

// The app's own files: its data folder, whole-file reads and atomic writes. The operations may be
// called from a worker thread; implementations keep no state that changes.
class AppFiles {
public:
    struct Read {
        enum class Status { ok, missing, failed };

        Status status = Status::missing;
        QByteArray data; // the whole file when ok
    };

    virtual ~AppFiles() = default;

    // The app's data folder, created with its parents when missing. A failure to create it is not
    // reported here: the writes into it fail and say so.
    [[nodiscard]] virtual QString dataFolder() const = 0;

    // The largest file read unless the reader names its own bound.
    static constexpr qint64 largestRead = 64 * 1024 * 1024;

    // Only a plain file of at most `cap` bytes reads: a link, a pipe, a device or a file too large to
    // be one of ours is `failed`, without waiting on it.
    [[nodiscard]] virtual Read read(const QString& path, qint64 cap = largestRead) const = 0;

    // Written whole beside the target, then put in its place; false leaves the old file as it was.
    // What stood at the path (a link included) is replaced, never what it pointed to.
    [[nodiscard]] virtual bool writeAtomically(const QString& path, const QByteArray& data) const = 0;

    // Keeps the file reachable under a free name beside it (a copy, or the file itself moved when it
    // cannot be read: a link, a pipe), so that a later write cannot destroy it; never replaces another
    // file. True when the file is kept or no longer there; false leaves it where it was.
    [[nodiscard]] virtual bool keepAside(const QString& path) const = 0;

    // Removes what writes to the file cut short (a process killed in the middle) left beside it.
    virtual void removeUnfinishedWrites(const QString& path) const = 0;
};
