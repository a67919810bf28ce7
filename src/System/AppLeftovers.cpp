#include "System/AppLeftovers.h"

#include "Platform/UserFiles.h"
#include "System/DiskScanner.h"

#include <QDir>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

const QString dataLabel = QStringLiteral("Données de l'app");
const QString cacheLabel = QStringLiteral("Fichiers temporaires");
const QString logLabel = QStringLiteral("Journaux");
const QString windowLabel = QStringLiteral("État des fenêtres");
const QString webLabel = QStringLiteral("Données web");
const QString settingsLabel = QStringLiteral("Réglages de l'app");
const QString containerLabel = QStringLiteral("Données de l'app (isolées)");
const QString launchLabel = QStringLiteral("Lancement automatique");

bool within(const QString& path, const QString& folder)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

// What an item must never be: a shared folder or something holding one, the app bundle, inside it
// or holding it.
bool untouchable(const QString& path, const QStringList& shared, const QString& bundle)
{
    for (const QString& folder : shared)
        if (within(folder, path))
            return true;
    if (!bundle.isEmpty() && (within(path, bundle) || within(bundle, path)))
        return true;
    return false;
}

} // namespace

bool AppLeftovers::usableKey(const QString& key)
{
    if (key.isEmpty() || key.startsWith(QLatin1Char('.')) || key == QLatin1String(".."))
        return false;
    for (const QChar c : key)
        if (c == QLatin1Char('/') || c.unicode() == 0 || c.category() == QChar::Other_Control)
            return false;
    return true;
}

void AppLeftovers::sortBySize(std::vector<Part>& leftovers)
{
    std::stable_sort(leftovers.begin(), leftovers.end(), [](const Part& a, const Part& b) { return a.size > b.size; });
}

std::vector<AppLeftovers::Item> AppLeftovers::locate(const QString& appURL, const QString& bundleID,
                                                     const QString& name, bool includeContainers,
                                                     const QString& otherName) const
{
    const bool idUsable = usableKey(bundleID);
    const bool nameUsable = usableKey(name);
    const bool otherUsable = usableKey(otherName) && otherName != name;
    const QStringList shared = m_files.sharedFolders();
    const QString bundle = QDir::cleanPath(appURL);

    QHash<QString, UserFiles::AppFolder> folders;
    const auto folder = [&](const QString& coreName) -> const UserFiles::AppFolder& {
        auto it = folders.find(coreName);
        if (it == folders.end())
            it = folders.insert(coreName, m_files.appFolder(coreName));
        return *it;
    };

    std::vector<Item> possible;
    // One item named `key` + suffix directly in the folder; a key that could leave it is dropped.
    const auto add = [&](const QString& coreName, const QString& key, bool usable, const QString& suffix,
                         const QString& label) {
        const UserFiles::AppFolder& f = folder(coreName);
        if (f.root.isEmpty() || !usable)
            return;
        const QString itemName = key + suffix;
        if (f.denied.contains(itemName))
            return;
        possible.push_back({f.root + QLatin1Char('/') + itemName, label, f.root});
    };
    const auto addBoth = [&](const QString& coreName, const QString& label) {
        add(coreName, bundleID, idUsable, {}, label);
        add(coreName, name, nameUsable, {}, label);
        add(coreName, otherName, otherUsable, {}, label);
    };

    addBoth(QStringLiteral("Library/Application Support"), dataLabel);
    addBoth(QStringLiteral("Library/Caches"), cacheLabel);
    addBoth(QStringLiteral("Library/Logs"), logLabel);
    add(QStringLiteral("Library/Saved Application State"), bundleID, idUsable, QStringLiteral(".savedState"), windowLabel);
    add(QStringLiteral("Library/HTTPStorages"), bundleID, idUsable, {}, webLabel);
    add(QStringLiteral("Library/HTTPStorages"), bundleID, idUsable, QStringLiteral(".binarycookies"), webLabel);
    add(QStringLiteral("Library/WebKit"), bundleID, idUsable, {}, webLabel);
    add(QStringLiteral("Library/Cookies"), bundleID, idUsable, QStringLiteral(".binarycookies"), webLabel);
    {
        const QString preferences = QStringLiteral("Library/Preferences");
        const UserFiles::AppFolder& f = folder(preferences);
        add(preferences, bundleID, idUsable, f.itemSuffix, settingsLabel);
        if (f.takesNames) {
            add(preferences, name, nameUsable, f.itemSuffix, settingsLabel);
            add(preferences, otherName, otherUsable, f.itemSuffix, settingsLabel);
        }
    }
    if (includeContainers)
        add(QStringLiteral("Library/Containers"), bundleID, idUsable, {}, containerLabel);

    // The scanned folders: names of the identifier's own family ("<id>.<word>..."), never the exact one.
    for (const auto& [coreName, label] :
         {std::pair{QStringLiteral("Library/Preferences"), settingsLabel},
          std::pair{QStringLiteral("Library/LaunchAgents"), launchLabel}}) {
        const UserFiles::AppFolder& f = folder(coreName);
        if (f.root.isEmpty() || !idUsable)
            continue;
        const QString prefix = bundleID + QLatin1Char('.');
        const QString exact = bundleID + f.itemSuffix;
        for (const UserFiles::Entry& entry : m_files.list(f.root).entries) {
            const QString entryName = entry.path.section(QLatin1Char('/'), -1);
            if (!entryName.startsWith(prefix) || !entryName.endsWith(f.scanSuffix) || entryName == exact)
                continue;
            if (!usableKey(entryName) || f.denied.contains(entryName))
                continue;
            possible.push_back({f.root + QLatin1Char('/') + entryName, label, f.root});
        }
    }

    std::vector<Item> kept;
    QSet<QString> seen;
    for (Item& item : possible) {
        const QString path = QDir::cleanPath(item.url);
        if (seen.contains(path))
            continue;
        // Examined as itself: a link is offered and moved as the link, and only when it leads somewhere.
        if (!m_files.entry(path) || !m_files.leadsSomewhere(path))
            continue;
        if (untouchable(path, shared, bundle))
            continue;
        seen.insert(path);
        kept.push_back(std::move(item));
    }
    return kept;
}

std::vector<AppLeftovers::Part> AppLeftovers::find(const QString& appURL, const QString& bundleID,
                                                   const QString& name, bool includeContainers,
                                                   const QString& otherName) const
{
    const std::vector<Item> items = locate(appURL, bundleID, name, includeContainers, otherName);
    QStringList urls{appURL};
    for (const Item& item : items)
        urls.append(item.url);
    QHash<QString, int64_t> sizes;
    for (const auto& [url, measure] : m_scanner.measureAll(urls, measureTimeout, measureBudget))
        if (!sizes.contains(url))
            sizes.insert(url, measure.size);

    std::vector<Part> parts{{appURL, QStringLiteral("L'application"), sizes.value(appURL, 0), true}};
    std::vector<Part> leftovers;
    for (const Item& item : items)
        leftovers.push_back({item.url, item.label, sizes.value(item.url, 0), false});
    sortBySize(leftovers);
    parts.insert(parts.end(), leftovers.begin(), leftovers.end());
    return parts;
}
