/*
 * Asks the Trash to put back the files of a journal entry, then turns the outcomes into an answer
 * for the journal. undo() starts the work and returns; reversal() later decides whether the entry
 * is closed, stays open for some files, or is unchanged, and restoredText() words the result.
 */
#include "Stores/TrashRestorer.h"

#include "Core/LaterTurn.h"

void TrashRestorer::undo(const HistoryEntry::Undo::RestoreFiles& change, const QObject* context, UndoAnswer answer)
{
    // Outcomes are matched to moves by position, so this list keeps the order of the entry's
    // moves.
    std::vector<Trash::Move> asked;
    asked.reserve(change.moves.size());
    for (const HistoryEntry::FileMove& move : change.moves)
        asked.push_back({move.original, move.trashed});
    // The callback owns copies of the moves and of the notifier, so it does not reach back into
    // this object. The journal gets its answer before the notifier runs.
    takeOnLaterTurn(m_trash.putBackLater(std::move(asked)), const_cast<QObject*>(context),
                    [moves = change.moves, answer = std::move(answer),
                     filesMoved = m_filesMoved](const std::vector<Trash::PutBack>& outcomes) {
                        answer(reversal(moves, outcomes));
                        if (filesMoved)
                            filesMoved();
                    });
}

Reversal TrashRestorer::reversal(const std::vector<HistoryEntry::FileMove>& moves,
                                 const std::vector<Trash::PutBack>& outcomes)
{
    int moved = 0;
    std::vector<HistoryEntry::FileMove> left; // still in the Trash, worth another try
    for (size_t i = 0; i < moves.size(); ++i) {
        // Of three files with outcomes moved, failed and neither of these, one is counted as moved
        // and one is kept in the list; the third is dropped, as another try could not bring it
        // back.
        const Trash::PutBack outcome = i < outcomes.size() ? outcomes[i] : Trash::PutBack::failed;
        if (outcome == Trash::PutBack::moved)
            ++moved;
        else if (outcome == Trash::PutBack::failed)
            left.push_back(moves[i]);
    }
    // Undone only once nothing that could still come back is left; a partial put-back keeps the entry
    // open for the files it could not move.
    Reversal result;
    // With two files moved and none left to retry, the entry is undone even if a third is gone for
    // good. With none moved, it is neither undone nor narrowed to a shorter list.
    result.undone = moved > 0 && left.empty();
    if (moved > 0 && !left.empty())
        result.left = HistoryEntry::Undo{HistoryEntry::Undo::RestoreFiles{std::move(left)}};
    result.message = restoredText(moved, int(moves.size()));
    return result;
}

QString TrashRestorer::restoredText(int k, int n)
{
    if (k == n)
        return QStringLiteral("Les fichiers sont revenus à leur place");
    if (k == 0)
        return QStringLiteral("Ces fichiers ne sont plus dans la corbeille");
    return QString::number(k) + QStringLiteral(" fichier")
        + (k == 1 ? QStringLiteral(" est revenu") : QStringLiteral("s sont revenus")) + QStringLiteral(" à leur place");
}
