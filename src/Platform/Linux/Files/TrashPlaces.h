#pragma once

#include "Platform/Linux/Files/UserFolders.h"

#include <QString>

#include <optional>
#include <sys/types.h>
#include <vector>

// The Trash folders of this user after the freedesktop rules: the home Trash, and on each mounted
// local volume `$top/.Trash/$uid` (only under a real, sticky `.Trash`) or `$top/.Trash-$uid`, each a
// real folder the user owns. Network and FUSE mounts are never looked at: a dead share would hang.
class TrashPlaces {
public:
    struct Place {
        QString top;        // the volume's mount point; empty for the home Trash
        QString directory;  // the Trash itself, holding files/ and info/
        bool home = false;

        [[nodiscard]] QString files() const { return directory + QStringLiteral("/files"); }
        [[nodiscard]] QString info() const { return directory + QStringLiteral("/info"); }
        bool operator==(const Place&) const = default;
    };

    explicit TrashPlaces(UserFolders folders) : m_folders(std::move(folders)) {}

    // The Trash folders that exist now, the home one first. Creates nothing.
    [[nodiscard]] std::vector<Place> existing() const;
    // The Trash for an item on the device `device` at `path`, made when missing (the home Trash, or
    // the volume's `.Trash-$uid`); none when the item's volume can have none.
    [[nodiscard]] std::optional<Place> forItem(dev_t device, const QString& path) const;
    // The Trash whose files/ folder is `filesFolder`; none when it is no Trash of this user.
    [[nodiscard]] std::optional<Place> owning(const QString& filesFolder) const;

    // The local mount points, longest first.
    [[nodiscard]] std::vector<QString> localMounts() const;

private:
    [[nodiscard]] std::optional<Place> volumeTrash(const QString& top, bool create) const;
    [[nodiscard]] bool usable(const QString& directory, bool create) const;

    UserFolders m_folders;
};
