#pragma once

#include "Platform/Linux/Files/UserFolders.h"

#include <unistd.h>

// This user's folders in the home at `home`, where a desktop puts them by default (the XDG base and
// user folders under it, the app's own cache in the cache folder).
inline UserFolders homeFolders(const QString& home)
{
    UserFolders folders;
    folders.home = home;
    folders.cacheHome = home + "/.cache";
    folders.stateHome = home + "/.local/state";
    folders.dataHome = home + "/.local/share";
    folders.configHome = home + "/.config";
    folders.downloads = home + "/Downloads";
    folders.videos = home + "/Videos";
    folders.desktop = home + "/Desktop";
    folders.documents = home + "/Documents";
    folders.ownCache = home + "/.cache/Sorvel";
    folders.uid = ::getuid();
    return folders;
}
