#pragma once

#include "Platform/Trash.h"

#include <QMutex>
#include <QSet>

#include <functional>

// A Trash that moves nothing: it answers from the test's tables and keeps a log of what it was asked.
// The items in `refused` do not move; the rest go to "/Trash/files/<name>".
class FakeTrash final : public Trash {
public:
    QSet<QString> refused;
    QHash<QString, PutBack> putBacks; // trashed path -> outcome (moved when not listed)
    // Called on the worker at the instant an item is about to move: where an end of the app would
    // leave the disk.
    std::function<void(const QString& path)> beforeMove;

    ~FakeTrash() override { waitForDone(); }

    std::optional<QString> moveToTrash(const QString& path, const QStringList& roots) override
    {
        if (beforeMove)
            beforeMove(path);
        QMutexLocker lock(&m_mutex);
        m_trashed.push_back({path, roots});
        if (refused.contains(path))
            return std::nullopt;
        return QStringLiteral("/Trash/files/") + path.section('/', -1);
    }
    PutBack putBack(const Move& move) override
    {
        QMutexLocker lock(&m_mutex);
        m_putBack.push_back(move);
        return putBacks.value(move.trashed, PutBack::moved);
    }
    bool remove(const QString& path, const QStringList& roots) override
    {
        QMutexLocker lock(&m_mutex);
        m_removed.push_back({path, roots});
        return !refused.contains(path);
    }

    struct Call {
        QString path;
        QStringList roots;
    };
    std::vector<Call> trashed() const { QMutexLocker lock(&m_mutex); return m_trashed; }
    std::vector<Call> removed() const { QMutexLocker lock(&m_mutex); return m_removed; }
    std::vector<Move> putBackCalls() const { QMutexLocker lock(&m_mutex); return m_putBack; }

private:
    mutable QMutex m_mutex;
    std::vector<Call> m_trashed;
    std::vector<Call> m_removed;
    std::vector<Move> m_putBack;
};
