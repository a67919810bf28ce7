/*
 * Runs the blocking Trash operations as tasks on a pool of one thread, so a put-back asked after a
 * move starts only when that move has ended.
 */
#include "Platform/Trash.h"

#include <QtConcurrent/QtConcurrentRun>

QFuture<std::optional<QString>> Trash::moveToTrashLater(QString path, QStringList roots)
{
    return QtConcurrent::run(&m_serial, [this, path = std::move(path), roots = std::move(roots)] {
        return moveToTrash(path, roots);
    });
}

QFuture<std::vector<Trash::PutBack>> Trash::putBackLater(std::vector<Move> moves)
{
    // The task owns the moves, so the caller's list may go before it runs.
    return QtConcurrent::run(&m_serial, [this, moves = std::move(moves)] {
        std::vector<PutBack> outcomes;
        outcomes.reserve(moves.size());
        for (const Move& move : moves)
            outcomes.push_back(putBack(move));
        return outcomes;
    });
}

QFuture<bool> Trash::removeLater(QString path, QStringList roots)
{
    return QtConcurrent::run(&m_serial, [this, path = std::move(path), roots = std::move(roots)] {
        return remove(path, roots);
    });
}
