#pragma once

#include "Platform/Linux/Files/TrashPlaces.h"
#include "Platform/Trash.h"

class Clock;

// The freedesktop Trash, written by hand rather than through the toolkit's: each `.trashinfo`
// keeps the original path as percent-escaped bytes, names that are not text are still reachable,
// and an item with no Trash of its own is never moved anywhere else. Every move is a
// no-replace rename from a folder opened beneath the action's roots, so nothing is overwritten.
class LinuxTrash final : public Trash {
public:
    LinuxTrash(UserFolders folders, const Clock& clock);
    ~LinuxTrash() override;

    std::optional<QString> moveToTrash(const QString& path, const QStringList& roots) override;
    PutBack putBack(const Move& move) override;
    bool remove(const QString& path, const QStringList& roots) override;

private:
    TrashPlaces m_places;
    const Clock& m_clock;
};
