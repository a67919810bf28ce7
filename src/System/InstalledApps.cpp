/*
 * Merges folder listings and running apps into one list, and resolves a stored identifier to a
 * location, a name or an icon. all() walks candidates() in order, keeps the first path for each
 * identifier, then sorts. url() and protectedApp() ask the platform to locate the identifier and
 * scan no folders; the icon of a kept app goes through url().
 */
#include "System/InstalledApps.h"

#include "Platform/Apps.h"
#include "System/LocalizedOrder.h"

#include <QDir>
#include <QSet>

#include <algorithm>

QStringList InstalledApps::searchFolders()
{
    return {QStringLiteral("/Applications"), QStringLiteral("/Applications/Utilities"),
            QStringLiteral("/System/Applications"), QStringLiteral("/System/Applications/Utilities"),
            QDir::homePath() + QStringLiteral("/Applications")};
}

QString InstalledApps::appName(Apps& apps, const QString& path)
{
    QString name = apps.displayName(path);
    // The match is case-sensitive and removes one suffix of four characters: "Outil.app" gives
    // "Outil", "Outil.APP" stays as it is.
    if (name.endsWith(QLatin1String(".app")))
        name.chop(4);
    return name;
}

QStringList InstalledApps::candidates() const
{
    // The order is a ranking, since all() keeps the first path per identifier: a copy in a search
    // folder wins over one running from elsewhere.
    QStringList paths;
    for (const QString& folder : searchFolders())
        paths += m_apps.applicationsIn(folder);
    // Apps started from elsewhere (a download, a disk image) count as installed while they run.
    for (const RunningApplication& app : m_apps.runningApplications())
        if (app.activationPolicy == RunningApplication::ActivationPolicy::regular && !app.bundlePath.isEmpty())
            paths.append(app.bundlePath);
    return paths;
}

std::vector<InstalledApps::Entry> InstalledApps::all() const
{
    const std::optional<QString> own = m_apps.ownBundleIdentifier();
    std::vector<Entry> entries;
    QSet<QString> seen;
    for (const QString& path : candidates()) {
        const std::optional<QString> id = m_apps.bundleIdentifier(path);
        // When the app has no identifier of its own, the second test excludes nothing, because
        // `id` is known to be set by then.
        if (!id || id == own || seen.contains(*id))
            continue;
        seen.insert(*id);
        entries.push_back({*id, appName(m_apps, path), path});
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return localizedLess(a.name, b.name); });
    return entries;
}

std::optional<QString> InstalledApps::url(const QString& bundleID, const std::optional<QString>& fallbackPath) const
{
    if (std::optional<QString> located = m_apps.locate(bundleID))
        return located;
    if (fallbackPath && m_apps.fileExists(*fallbackPath))
        return fallbackPath;
    return std::nullopt;
}

std::optional<ProtectedApp> InstalledApps::protectedApp(const QString& bundleID) const
{
    const std::optional<QString> location = m_apps.locate(bundleID);
    if (!location)
        return std::nullopt;
    // Name and path come from the same located copy, so they agree with each other.
    return ProtectedApp{bundleID, appName(m_apps, *location), *location};
}

QIcon InstalledApps::icon(const QString& url) const
{
    return m_apps.iconForFile(url);
}

std::optional<QIcon> InstalledApps::icon(const ProtectedApp& app) const
{
    const std::optional<QString> location = url(app.bundleID, app.path);
    if (!location)
        return std::nullopt;
    return m_apps.iconForFile(*location);
}
