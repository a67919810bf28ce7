#pragma once

#include "Stores/HistoryEntry.h"

#include <QString>

#include <optional>

// How the reversal of a journal entry went, as the feature that made the change tells it.
struct Reversal {
    bool undone = false; // the change is reversed: the entry is marked undone
    // Part of it is reversed: what is still to reverse, for another try (the entry stays open).
    std::optional<HistoryEntry::Undo> left;
    QString message; // what the user is told

    [[nodiscard]] static Reversal worked(bool worked, const QString& success, const QString& failure)
    {
        return {worked, std::nullopt, worked ? success : failure};
    }
};
