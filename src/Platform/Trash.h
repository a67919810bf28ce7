#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <optional>
#include <vector>

// The user's Trash: moving a file or folder to it, putting it back where it was, and deleting for
// good. Each action is given the folders beneath which it may act (`roots`); an item whose folder is
// not beneath one of them, or is reached through a link, is left alone and fails.
//
// The blocking operations run on a worker. The asynchronous ones run one action after another, in
// the order asked, on one serial worker of the Trash; their outcome is taken in on the main thread
// with `takeOnLaterTurn`, never with `.then`: a continuation attached while the worker finishes may
// run twice in this Qt.
class Trash {
public:
    enum class PutBack {
        moved,   // back at its original place
        missing, // no longer in the Trash (emptied, or put back already)
        failed   // not the file the Trash holds for that place, the place is taken, or its folder is gone
    };

    struct Move {
        QString original;
        QString trashed;

        bool operator==(const Move&) const = default;
    };

    Trash() { m_serial.setMaxThreadCount(1); }
    virtual ~Trash() { m_serial.waitForDone(); }

    Trash(const Trash&) = delete;
    Trash& operator=(const Trash&) = delete;

    // The item's path in the Trash once it is there; none when it did not move.
    [[nodiscard]] virtual std::optional<QString> moveToTrash(const QString& path, const QStringList& roots) = 0;
    [[nodiscard]] virtual PutBack putBack(const Move& move) = 0;
    // True when the item is gone, with everything beneath it.
    [[nodiscard]] virtual bool remove(const QString& path, const QStringList& roots) = 0;

    QFuture<std::optional<QString>> moveToTrashLater(QString path, QStringList roots);
    // One outcome per move, in order; every move is tried.
    QFuture<std::vector<PutBack>> putBackLater(std::vector<Move> moves);
    QFuture<bool> removeLater(QString path, QStringList roots);

    // Blocks until the actions asked so far have run.
    void waitForDone() { m_serial.waitForDone(); }

private:
    QThreadPool m_serial;
};
