#pragma once

#include "Stores/HistoryEntry.h"
#include "Stores/UndoHandler.h"
#include "Platform/Trash.h"

#include <functional>
#include <vector>

// Puts back where they were the files a cleaning or an uninstall moved to the Trash, for the journal.
// A move whose file is still in the Trash but could not go back stays for another try; one whose file
// has left the Trash is over.
class TrashRestorer final : public UndoHandler<HistoryEntry::Undo::RestoreFiles> {
public:
    // `filesMoved` is told after each put-back, whatever came back: what the disk holds has changed.
    explicit TrashRestorer(Trash& trash, std::function<void()> filesMoved = {})
        : m_trash(trash)
        , m_filesMoved(std::move(filesMoved))
    {
    }

    void undo(const HistoryEntry::Undo::RestoreFiles& change, const QObject* context, UndoAnswer answer) override;

    // How the put-back of `moves` went, given one outcome per move, in order (a missing outcome
    // counts as failed).
    [[nodiscard]] static Reversal reversal(const std::vector<HistoryEntry::FileMove>& moves,
                                           const std::vector<Trash::PutBack>& outcomes);
    // What the user is told when k of n files came back.
    [[nodiscard]] static QString restoredText(int k, int n);

private:
    Trash& m_trash;
    std::function<void()> m_filesMoved;
};
