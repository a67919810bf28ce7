#pragma once

#include <QString>

#include <sys/types.h>

// Where this user's folders are, as the XDG rules and the mount table say; tests point them at a
// fixture home.
struct UserFolders {
    QString home;
    QString cacheHome;  // $XDG_CACHE_HOME
    QString stateHome;  // $XDG_STATE_HOME
    QString dataHome;   // $XDG_DATA_HOME, where the home Trash lives
    QString downloads;  // the XDG user folders; empty when unset
    QString videos;
    QString desktop;
    QString documents;
    QString ownCache;   // the app's own cache folder (the toolkit's cache location)
    QString mounts = QStringLiteral("/proc/self/mountinfo"); // either layout of the table reads
    uid_t uid = 0;
    QString configHome; // $XDG_CONFIG_HOME; empty: the apps' settings are not looked at

    [[nodiscard]] static UserFolders forThisUser();
    // The home Trash: $XDG_DATA_HOME/Trash.
    [[nodiscard]] QString homeTrash() const;
    // A user folder that resolves to the home itself or above it is no folder of its own.
    [[nodiscard]] QString ownFolder(const QString& path) const;
};
