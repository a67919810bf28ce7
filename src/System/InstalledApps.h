#pragma once

#include "System/ProtectedApp.h"

#include <QIcon>
#include <QString>

#include <optional>
#include <vector>

class Apps;

// The applications this machine has and where they are. Nothing is kept: each call reads again.
class InstalledApps {
public:
    struct Entry {
        QString bundleID;
        QString name; // as the file manager shows it, without a trailing ".app"
        QString url;  // the app's location

        bool operator==(const Entry&) const = default;
    };

    explicit InstalledApps(Apps& apps) : m_apps(apps) {}

    // One entry per identifier, the first location found winning, sorted by name. Blocks while it reads.
    [[nodiscard]] std::vector<Entry> all() const;
    [[nodiscard]] std::optional<QString> url(const QString& bundleID,
                                             const std::optional<QString>& fallbackPath = std::nullopt) const;
    [[nodiscard]] std::optional<ProtectedApp> protectedApp(const QString& bundleID) const;
    // The icon of the app at that location; a null icon when there is none.
    [[nodiscard]] QIcon icon(const QString& url) const;
    // A kept app's icon where it is installed now, else where it was found; none when neither exists.
    [[nodiscard]] std::optional<QIcon> icon(const ProtectedApp& app) const;

    [[nodiscard]] static QStringList searchFolders();
    // The name shown for an app's location, without the ".app" of its bundle.
    [[nodiscard]] static QString appName(Apps& apps, const QString& path);

private:
    [[nodiscard]] QStringList candidates() const;

    Apps& m_apps;
};
