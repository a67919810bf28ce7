#pragma once

#include "Stores/HistoryEntry.h"

#include <QString>

#include <optional>

// One thing that opens with the computer: built by the startup store, switched by it, read by the
// startup screen, the notices and the onboarding. Held in memory only.
struct StartupEntry {
    enum class Impact { low = 1, medium = 2, high = 3 };
    // What must be switched to change the entry; the same cases the journal records for its undo.
    using Source = HistoryEntry::StartupItem;

    QString id; // "login:" + path, "agent:" + group key, or "sorvel"
    QString name;
    QString note;
    std::optional<QString> appPath;
    Source source{HistoryEntry::StartupItem::Sorvel{}};
    bool enabled = true;
    Impact impact = Impact::low;
    bool essential = false; // never to be suggested for removal
    bool orphan = false;    // every program it starts is gone

    // The one rule behind the suggestions, the notices and the onboarding: on, and either a leftover
    // of a removed app or weighing on start-up without being one the user most likely keeps.
    [[nodiscard]] bool isSuggested() const { return enabled && (orphan || (impact != Impact::low && !essential)); }

    bool operator==(const StartupEntry&) const = default;
};
