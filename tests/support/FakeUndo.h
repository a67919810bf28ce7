#pragma once

#include "Stores/UndoHandler.h"

#include <QString>

#include <vector>

// A feature's undo of one kind of change, for tests of the journal and of what shows it: keeps what
// it was asked, and answers at once with `answer`, or keeps the answer for the test while `hold` is set.
template <class Change>
class FakeUndo final : public UndoHandler<Change> {
public:
    std::vector<Change> asked;
    std::vector<UndoAnswer> held;
    bool hold = false;
    Reversal answer{true, std::nullopt, QStringLiteral("Fait")};

    void undo(const Change& change, const QObject*, UndoAnswer give) override
    {
        asked.push_back(change);
        if (hold)
            held.push_back(std::move(give));
        else
            give(answer);
    }

    // Gives the oldest held answer: worked or not, with the texts a feature would use.
    void answerHeld(bool worked, const QString& success = QStringLiteral("Fait"),
                    const QString& failure = QStringLiteral("Pas fait"))
    {
        UndoAnswer give = std::move(held.front());
        held.erase(held.begin());
        give(Reversal::worked(worked, success, failure));
    }
};
