#pragma once

#include "Platform/Apps.h"
#include "Platform/Linux/Apps/DesktopEntryIndex.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What a desktop entry of the user's own folders starts, told apart the way a user installs apps by
// hand: an AppImage, an unpacked program in a folder named after the app, a lone program in the
// user's program folder, a per-user Flatpak. Only what lies in the home is ever the user's; a
// folder is an app's only when it is named after it and holds nothing shared, nor another app.
// Reads the disk (a few stat calls, eleven bytes of a file that may be an AppImage), never
// changing an access time; no command runs.
class AppBundleRules {
public:
    struct Places {
        QString home;
        QString dataHome;       // $XDG_DATA_HOME
        QStringList keptFolders; // the other XDG bases and user folders
    };

    explicit AppBundleRules(Places places);

    // `app` lies in the user's applications folder; `userEntries` are that folder's entries in
    // listing order; `allEntries` every entry the desktop knows, shadowed ones included.
    [[nodiscard]] std::optional<Apps::Bundle> forUserEntry(const DesktopEntryIndex::App& app,
                                                           const std::vector<const DesktopEntryIndex::App*>& userEntries,
                                                           const std::vector<const DesktopEntryIndex::App*>& allEntries) const;
    // An entry of the user's Flatpak exports; `flatpakID` is its X-Flatpak value.
    [[nodiscard]] std::optional<Apps::Bundle> forFlatpak(const DesktopEntryIndex::App& app,
                                                         const QString& flatpakID) const;

    // Whether a file or folder name is the key itself or the key followed by a separator and more
    // ("outil-4.1-linux-x64" for "outil"): case ignored, blank, '-', '_' and '.' alike.
    [[nodiscard]] static bool namedBy(const QString& name, const QString& key);
    // A name may stand for an app only when it cannot reach outside its folder nor be hidden.
    [[nodiscard]] static bool usableKey(const QString& key);
    // By its name's ".AppImage" (any case), else by the type mark at byte 8, read without touching
    // the file's access time (a file that cannot be read that way is not looked into).
    [[nodiscard]] static bool isAppImage(const QString& path);
    // The file's access time, when its file system keeps access times; never updates it.
    [[nodiscard]] static std::optional<QDateTime> lastAccess(const QString& path);

private:
    [[nodiscard]] QStringList protectedFolders() const;
    [[nodiscard]] bool folderIsApps(const QString& folder, const QStringList& keys,
                                    const std::vector<const DesktopEntryIndex::App*>& allEntries) const;

    Places m_places;
    QString m_home; // resolved
};
