/*
 * Finds the files an app leaves around the system and sizes them with the app itself. locate
 * builds possible paths from the identifier, the names and the program, using folders the platform
 * gives; existing then drops what is absent, repeated or untouchable. find measures the survivors
 * together with the bundle and returns the bundle first, leftovers after it by falling size.
 * Nothing is moved or deleted here, but the result is what a removal can be built on, so the
 * filters matter.
 */
#include "System/AppLeftovers.h"

#include "Platform/UserFiles.h"
#include "System/DiskScanner.h"

#include <QDir>
#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>

namespace {

const QString dataLabel = QStringLiteral("Données de l'app");
const QString cacheLabel = QStringLiteral("Fichiers temporaires");
const QString logLabel = QStringLiteral("Journaux");
const QString settingsLabel = QStringLiteral("Réglages de l'app");
const QString containerLabel = QStringLiteral("Données de l'app (isolées)");
const QString launchLabel = QStringLiteral("Lancement automatique");

// The slash is added so that "/A/Foo" holds "/A/Foo/x" but not "/A/Foobar". Both paths must be
// cleaned beforehand, since this compares text.
bool within(const QString& path, const QString& folder)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

// What an item must never be: a shared folder or something holding one, the app bundle, inside it
// or holding it.
bool untouchable(const QString& path, const QStringList& shared, const QString& bundle)
{
    // The arguments are in this order on purpose: the item is refused when the shared folder lies
    // in it. With "/L/Caches" shared, "/L" and "/L/Caches" are refused while "/L/Caches/app"
    // passes.
    for (const QString& folder : shared)
        if (within(folder, path))
            return true;
    // An empty bundle path has to be skipped: within would then test for a leading "/" and refuse
    // every absolute path.
    if (!bundle.isEmpty() && (within(path, bundle) || within(bundle, path)))
        return true;
    return false;
}

// Where an app's items may be, each folder asked of the system once, and the items named so far.
class Candidates {
public:
    // Keeps a reference, so the files object must outlive this one.
    explicit Candidates(const UserFiles& files) : m_files(files) {}

    std::vector<AppLeftovers::Item> items;

    const UserFiles::AppFolder& folder(UserFiles::Place place)
    {
        auto it = m_folders.find(place);
        if (it == m_folders.end())
            it = m_folders.insert(place, m_files.appFolder(place));
        return *it;
    }

    // One item named `key` + suffix directly in the folder; a key that could leave it is dropped.
    void add(UserFiles::Place place, const QString& key, bool usable, const QString& suffix, const QString& label)
    {
        const UserFiles::AppFolder& f = folder(place);
        // An empty root means there is no such folder to look in.
        if (f.root.isEmpty() || !usable)
            return;
        const QString itemName = key + suffix;
        // The denied names are compared with the full name, suffix included.
        if (f.denied.contains(itemName))
            return;
        items.push_back({f.root + QLatin1Char('/') + itemName, label, f.root});
    }

    // In a scanned folder, the names of the identifier's own family ("<id>.<word>..."), never the exact one.
    void addFamily(UserFiles::Place place, const QString& bundleID, const QString& label)
    {
        const UserFiles::AppFolder& f = folder(place);
        if (f.root.isEmpty())
            return;
        const QString prefix = bundleID + QLatin1Char('.');
        // The exact name needs its own test because it can carry the prefix too. For "com.a.b" and
        // a suffix ".plist", "com.a.b.helper.plist" is taken, "com.a.b.plist" is skipped here and
        // "com.a.bc.plist" never matches the prefix.
        const QString exact = bundleID + f.itemSuffix;
        for (const UserFiles::Entry& entry : m_files.list(f.root).entries) {
            const QString entryName = entry.path.section(QLatin1Char('/'), -1);
            if (!entryName.startsWith(prefix) || !entryName.endsWith(f.scanSuffix) || entryName == exact)
                continue;
            if (!AppLeftovers::usableKey(entryName) || f.denied.contains(entryName))
                continue;
            items.push_back({f.root + QLatin1Char('/') + entryName, label, f.root});
        }
    }

    // In a scanned folder of launch items, those that start `program`, whatever they are called.
    void addStarting(UserFiles::Place place, const QString& program, const QString& label)
    {
        const UserFiles::AppFolder& f = folder(place);
        if (f.root.isEmpty() || program.isEmpty())
            return;
        for (const UserFiles::Entry& entry : m_files.list(f.root).entries) {
            const QString entryName = entry.path.section(QLatin1Char('/'), -1);
            if (!entry.isRegular || !entryName.endsWith(f.scanSuffix) || f.denied.contains(entryName))
                continue;
            if (m_files.launchItemProgram(entry.path) == program)
                items.push_back({f.root + QLatin1Char('/') + entryName, label, f.root});
        }
    }

private:
    const UserFiles& m_files;
    // Filled by folder() on first use; an empty root is remembered as well, so it is not asked for
    // again.
    QMap<UserFiles::Place, UserFiles::AppFolder> m_folders;
};

// The candidates that exist now, each once, never a shared folder nor the app bundle.
std::vector<AppLeftovers::Item> existing(std::vector<AppLeftovers::Item> possible, const UserFiles& files,
                                         const QString& bundle)
{
    const QStringList shared = files.sharedFolders();
    std::vector<AppLeftovers::Item> kept;
    QSet<QString> seen;
    for (AppLeftovers::Item& item : possible) {
        // Cleaned for the comparisons, so "/a//b" and "/a/b" count as one; the item kept still
        // carries its path as it was built.
        const QString path = QDir::cleanPath(item.url);
        // The first one found wins, with its label. A startup item can come up twice, by its name
        // and by the program it starts.
        if (seen.contains(path))
            continue;
        // Examined as itself: a link is offered and moved as the link, and only when it leads somewhere.
        if (!files.entry(path) || !files.leadsSomewhere(path))
            continue;
        if (untouchable(path, shared, bundle))
            continue;
        seen.insert(path);
        kept.push_back(std::move(item));
    }
    return kept;
}

} // namespace

// Decides whether a text may serve as a file name directly in a folder. "../Other" fails on its
// leading dot, "a/b" on its slash; an empty key would name the folder itself.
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
    // Stable, so equal sizes keep the order in which locate found them, as do items whose size is
    // 0 for want of a measure.
    std::stable_sort(leftovers.begin(), leftovers.end(), [](const Part& a, const Part& b) { return a.size > b.size; });
}

std::vector<AppLeftovers::Item> AppLeftovers::locate(const QString& appURL, const QString& bundleID,
                                                     const QString& name, bool includeContainers,
                                                     const QString& otherName, const QString& program) const
{
    const bool idUsable = usableKey(bundleID);
    const bool nameUsable = usableKey(name);
    // The second name is dropped when it equals the first, which spares looking up the same paths
    // twice.
    const bool otherUsable = usableKey(otherName) && otherName != name;
    Candidates found(m_files);
    using Place = UserFiles::Place;
    const auto addBoth = [&](Place place, const QString& label) {
        found.add(place, bundleID, idUsable, {}, label);
        found.add(place, name, nameUsable, {}, label);
        found.add(place, otherName, otherUsable, {}, label);
    };

    // Window state, web storage and cookies have no place of their own here: they live inside the
    // app's data, caches and settings.
    addBoth(Place::appData, dataLabel);
    addBoth(Place::caches, cacheLabel);
    addBoth(Place::logs, logLabel);
    {
        const Place preferences = Place::settings;
        const UserFiles::AppFolder& f = found.folder(preferences);
        found.add(preferences, bundleID, idUsable, f.itemSuffix, settingsLabel);
        // Some settings folders are keyed by identifier alone; names are tried only where the
        // platform accepts them.
        if (f.takesNames) {
            found.add(preferences, name, nameUsable, f.itemSuffix, settingsLabel);
            found.add(preferences, otherName, otherUsable, f.itemSuffix, settingsLabel);
        }
    }
    if (includeContainers)
        found.add(Place::sandboxes, bundleID, idUsable, {}, containerLabel);
    // addFamily does not check the identifier it is given, so an unusable one must be stopped
    // here.
    if (idUsable) {
        found.addFamily(Place::settings, bundleID, settingsLabel);
        found.addFamily(Place::startupItems, bundleID, launchLabel);
    }
    // Outside the test above, as it needs the program's path and no identifier.
    found.addStarting(Place::startupItems, program, launchLabel);
    return existing(std::move(found.items), m_files, QDir::cleanPath(appURL));
}

std::vector<AppLeftovers::Part> AppLeftovers::find(const QString& appURL, const QString& bundleID,
                                                   const QString& name, bool includeContainers,
                                                   const QString& otherName, const QString& program) const
{
    const std::vector<Item> items = locate(appURL, bundleID, name, includeContainers, otherName, program);
    // The bundle and its leftovers go into one call and so share the same time budget.
    QStringList urls{appURL};
    for (const Item& item : items)
        urls.append(item.url);
    QHash<QString, int64_t> sizes;
    for (const auto& [url, measure] : m_scanner.measureAll(urls, measureTimeout, measureBudget))
        if (!sizes.contains(url))
            sizes.insert(url, measure.size);

    // A path without a measure counts as 0, so a size of 0 can mean empty or not measured.
    std::vector<Part> parts{{appURL, QStringLiteral("L'application"), sizes.value(appURL, 0), true}};
    std::vector<Part> leftovers;
    for (const Item& item : items)
        leftovers.push_back({item.url, item.label, sizes.value(item.url, 0), false});
    // Sorted before being joined to the app, which thus stays first even when a leftover is
    // larger.
    sortBySize(leftovers);
    parts.insert(parts.end(), leftovers.begin(), leftovers.end());
    return parts;
}
