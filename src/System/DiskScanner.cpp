/*
 * Builds a disk report by listing the user's folders, picking the entries worth offering and
 * wrapping them up as categories. Cache, log, download and trash entries go through
 * measuredItems() and measureAll(), which hand the paths to UserFiles and wait a bounded time for
 * the sizes. Large files take another path: folders are walked, each candidate is judged by its
 * kind, size and age, and its size comes from the entry itself. The walks look at a stop flag
 * shared by all copies of the scanner and at a monotonic deadline, so a scan cut short still gives
 * a report of what it had. scan() starts the measures before the first category and builds the
 * downloads before the large files, which must leave out what the downloads already offer.
 */
#include "System/DiskScanner.h"

#include "Platform/Apps.h"
#include "Platform/Clock.h"
#include "Platform/UserFiles.h"

#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QSemaphore>

#include <algorithm>
#include <memory>

namespace {

// Compared as whole names against lower-cased text, so an entry added here must be in lower case
// to match at all.
const QStringList systemCaches = {QStringLiteral("cloudkit"), QStringLiteral("familycircle"),
                                  QStringLiteral("geoservices"), QStringLiteral("homekit"),
                                  QStringLiteral("metadata"), QStringLiteral("com.crashlytics")};

// Expects a name already in lower case. The first two tests look at the start of the name,
// "icloud" may stand anywhere in it, and the list must match the whole name: "geoservices" is held
// back, "geoservices2" is not.
bool systemOwned(const QString& lower)
{
    return lower.startsWith(QLatin1String("com.apple.")) || lower.startsWith(QLatin1String("apple"))
        || lower.contains(QLatin1String("icloud")) || systemCaches.contains(lower);
}

// The text after the last slash: "/a/b.iso" gives "b.iso". A path that ends in a slash gives an
// empty text, and one without a slash comes back whole.
QString lastComponent(const QString& path)
{
    return path.section(QLatin1Char('/'), -1);
}

// Only what follows the last dot counts: "a.tar.gz" gives "gz". A name without a dot, or with its
// only dot at the end, gives an empty text. The case is left as it is, so callers lower it before
// they look it up.
QString extensionOf(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

// A missing date never hides the other one: the result is none only when both are missing, and
// callers then fall back to the present moment, which makes the file count as new.
std::optional<QDateTime> later(const std::optional<QDateTime>& a, const std::optional<QDateTime>& b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    return std::max(*a, *b);
}

// What each category is, whatever was found of it.
struct CategoryLook {
    CleanCategory::ID id;
    QString title;
    QString note;
    QString symbol;
    CleanCategory::Removal removal;
    bool review;
};

// Finds the fixed texts and rules by a linear search. Each category handed to categoryOf() needs a
// row here: the search has no answer for an ID without one.
const CategoryLook& lookOf(CleanCategory::ID id)
{
    using ID = CleanCategory::ID;
    using Removal = CleanCategory::Removal;
    // Built once, at the first call, so the reference handed out stays valid after the function
    // returns.
    static const CategoryLook looks[] = {
        {ID::caches, QStringLiteral("Fichiers temporaires des apps"),
         QStringLiteral("Recréés automatiquement si besoin. Sans risque."), QStringLiteral("shippingbox"),
         Removal::deleteNow, false},
        {ID::trash, QStringLiteral("Corbeille"), QStringLiteral("Les fichiers que vous avez déjà supprimés."),
         QStringLiteral("trash"), Removal::deleteForever, false},
        {ID::downloads, QStringLiteral("Anciens téléchargements"),
         QStringLiteral("Fichiers de plus de 6 mois dans le dossier Téléchargements."),
         QStringLiteral("arrow.down.circle"), Removal::moveToTrash, false},
        {ID::largeFiles, QStringLiteral("Gros fichiers oubliés"),
         QStringLiteral("Installateurs à retélécharger si besoin, et gros fichiers qui n'ont pas servi depuis longtemps."),
         QStringLiteral("shippingbox"), Removal::moveToTrash, true},
    };
    return *std::find_if(std::begin(looks), std::end(looks), [id](const CategoryLook& look) { return look.id == id; });
}

// A category of its look, with what was found of it, largest first.
CleanCategory categoryOf(CleanCategory::ID id, std::vector<CleanItem> items, bool accessDenied)
{
    const CategoryLook& look = lookOf(id);
    DiskScanner::sortBySize(items);
    CleanCategory category;
    category.id = id;
    category.title = look.title;
    category.note = look.note;
    category.symbol = look.symbol;
    category.removal = look.removal;
    category.review = look.review;
    category.items = std::move(items);
    category.accessDenied = accessDenied;
    return category;
}

// Each entry measured in parallel within `budget` seconds and made into an item by `itemOf` (none:
// left out), in the entries' order; an item is where its entry is and as large as its measure.
template <class ItemOf>
std::vector<CleanItem> measuredItems(const DiskScanner& scanner, const std::vector<UserFiles::Entry>& entries,
                                     double budget, ItemOf itemOf)
{
    QStringList paths;
    // Points into the caller's entries, which therefore must not change or move before this
    // function returns. The hash serves only to get from a path back to its entry; the order comes
    // from the list of paths.
    QHash<QString, const UserFiles::Entry*> byPath;
    for (const UserFiles::Entry& entry : entries) {
        paths.append(entry.path);
        byPath.insert(entry.path, &entry);
    }
    std::vector<CleanItem> items;
    // The budget passed by the callers is 8 s, more than the 6 s timeout, so the wait is max(6, 8)
    // + 1 = 9 s. A path that has not answered by then yields no item.
    for (const auto& [path, measure] : scanner.measureAll(paths, 6, budget)) {
        if (std::optional<CleanItem> item = itemOf(*byPath.value(path), measure)) {
            // Path and size are filled in here for every kind of item, so `itemOf` can leave them
            // alone; whatever it sets there is overwritten.
            item->url = path;
            item->size = measure.size;
            items.push_back(std::move(*item));
        }
    }
    return items;
}

// One slot per measured path, shared by the caller and every measuring job: a job that ends after
// the caller gave up writes into a box nobody reads any more.
struct ResultBox {
    // Guards `values`: a late job may still write while the caller is reading.
    QMutex lock;
    // An empty slot means that the measure has not come back, which is different from a measure of
    // size 0.
    std::vector<std::optional<DiskScanner::Measure>> values;
    // Released once by each job after its slot is filled, so acquiring as many as there are paths
    // means that all are done.
    QSemaphore finished;
};

} // namespace

DiskScanner::DiskScanner(UserFiles& files, Apps& apps, const Clock& clock)
    : m_files(files)
    , m_apps(apps)
    , m_clock(clock)
{
}

// Turns seconds into clock ticks by the inverse of the timebase, as ticks times numer / denom are
// nanoseconds. With numer 125 and denom 3, 8 s become 8e9 * 3 / 125 = 192,000,000 ticks. The
// result can be compared with monotonicTicks() only, and a negative duration counts as zero.
DiskScanner::Deadline DiskScanner::deadlineIn(double seconds) const
{
    const Clock::Timebase base = m_clock.timebase();
    const double ticks = seconds * 1e9 * double(base.denom) / double(base.numer);
    return m_clock.monotonicTicks() + uint64_t(std::max(0.0, ticks));
}

std::vector<std::pair<QString, DiskScanner::Measure>> DiskScanner::measureAll(const QStringList& paths, double timeout,
                                                                              double budget) const
{
    if (paths.isEmpty())
        return {};
    auto box = std::make_shared<ResultBox>();
    box->values.resize(size_t(paths.size()));
    // Taken once before the loop, so that all paths share one end however long it takes to hand
    // them out.
    const Deadline deadline = deadlineIn(budget);
    const Clock& clock = m_clock;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        // The stop flag is captured as a shared pointer, so it outlives this scanner if a walk
        // goes on after the wait. The clock is captured by reference only and must outlive every
        // walk.
        m_files.measure(
            paths[i], [&clock, deadline, stopped = m_stopped] { return *stopped || clock.monotonicTicks() > *deadline; },
            [box, i](UserFiles::SizeWalk walk) {
                {
                    // The inner scope gives the lock back before the semaphore is released, so a
                    // caller that wakes up does not have to wait for this job again.
                    QMutexLocker locker(&box->lock);
                    box->values[size_t(i)] = Measure{walk.size, walk.complete};
                }
                box->finished.release();
            });
    }
    // The extra second lets walks that stop at their deadline still deliver their partial size.
    // The outcome of the wait is ignored on purpose: after a timeout the filled slots are used
    // just the same.
    const double wait = std::max(timeout, budget) + 1;
    (void)box->finished.tryAcquire(int(paths.size()), int(wait * 1000));
    std::vector<std::pair<QString, Measure>> measured;
    // Needed even after the wait, since jobs that missed it may be writing at this moment. The
    // slots are read in the order of the paths, whatever order the jobs ended in.
    QMutexLocker locker(&box->lock);
    for (qsizetype i = 0; i < paths.size(); ++i)
        if (const std::optional<Measure>& value = box->values[size_t(i)])
            measured.emplace_back(paths[i], *value);
    return measured;
}

// The measure of a single path, without the time limit on the wait that measureAll() has: it
// returns only when the walk has called back. With no deadline, only the stop flag can end the
// walk early, so a big folder can hold the caller for long.
DiskScanner::Measure DiskScanner::allocatedSize(const QString& path, Deadline deadline) const
{
    auto box = std::make_shared<ResultBox>();
    box->values.resize(1);
    const Clock& clock = m_clock;
    m_files.measure(
        path, [&clock, deadline, stopped = m_stopped] { return *stopped || (deadline && clock.monotonicTicks() > *deadline); },
        [box](UserFiles::SizeWalk walk) {
            {
                QMutexLocker locker(&box->lock);
                box->values[0] = Measure{walk.size, walk.complete};
            }
            box->finished.release();
        });
    // The slot is written before the release, so it is filled once this returns.
    box->finished.acquire();
    QMutexLocker locker(&box->lock);
    return box->values[0].value_or(Measure{});
}

// The folder test comes first, so a folder named "photos.zip" is a folder, not an archive. The
// extension must be in lower case and without its dot; one that is not in the table, or an empty
// one, gives `other`.
DiskScanner::FileKind DiskScanner::fileKind(const QString& ext, bool isFolder)
{
    if (isFolder)
        return FileKind::folder;
    // Filled once by the lambda at the first call and only read afterwards; the language makes
    // that first filling happen once even when several threads arrive together.
    static const QHash<QString, FileKind> kinds = [] {
        QHash<QString, FileKind> table;
        const auto add = [&table](FileKind kind, std::initializer_list<const char*> list) {
            for (const char* e : list)
                table.insert(QString::fromLatin1(e), kind);
        };
        add(FileKind::installer, {"dmg", "pkg", "mpkg", "iso", "xip"});
        add(FileKind::photo, {"jpg", "jpeg", "png", "heic", "gif", "tiff", "raw", "cr2", "nef", "webp"});
        add(FileKind::video, {"mov", "mp4", "m4v", "avi", "mkv"});
        add(FileKind::document, {"pdf", "doc", "docx", "pages", "key", "numbers", "xls", "xlsx", "ppt", "pptx",
                                 "txt", "rtf", "csv"});
        add(FileKind::archive, {"zip", "rar", "7z", "tar", "gz"});
        return table;
    }();
    return kinds.value(ext, FileKind::other);
}

// The warning marks what may be personal or irreplaceable. Installers and unknown kinds get none.
std::optional<QString> DiskScanner::downloadWarning(FileKind kind)
{
    switch (kind) {
    case FileKind::photo: return QStringLiteral("Photo personnelle");
    case FileKind::video: return QStringLiteral("Vidéo personnelle");
    case FileKind::document: return QStringLiteral("Document à vérifier");
    case FileKind::archive: return QStringLiteral("Archive à vérifier");
    case FileKind::folder: return QStringLiteral("Dossier");
    case FileKind::installer:
    case FileKind::other: return std::nullopt;
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can point out a kind added later and not handled here.
    return std::nullopt;
}

// Differs from the downloads in one kind: an unknown file gets a warning here, because its sheer
// size makes it worth a look. Photos, videos, documents and archives share the wording of
// downloadWarning().
std::optional<QString> DiskScanner::largeFileWarning(FileKind kind)
{
    switch (kind) {
    case FileKind::other: return QStringLiteral("À vérifier");
    case FileKind::folder:
    case FileKind::installer: return std::nullopt;
    default: return downloadWarning(kind);
    }
}

// Extensions of one to four characters make a badge: "Setup.dmg" gives "DMG", while "letter.pages"
// gives none, as "PAGES" has five. Either a name or a whole path may be passed.
std::optional<QString> DiskScanner::badge(const QString& name)
{
    const QString ext = extensionOf(lastComponent(name)).toUpper();
    if (ext.isEmpty() || ext.size() > 4)
        return std::nullopt;
    return ext;
}

// The date is moved to local time before the month is taken: 31 January 23:30 UTC is already 1
// February in Paris and reads "février". The year goes through QString::number so that no locale
// puts a group separator into it.
QString DiskScanner::monthYear(const QDateTime& date)
{
    const QDate day = date.toLocalTime().date();
    const QLocale french(QLocale::French, QLocale::France);
    return french.standaloneMonthName(day.month(), QLocale::LongFormat) + QLatin1Char(' ') + QString::number(day.year());
}

// Folders that the user sees as one document or app. bigFiles() does not go into them, since a
// large file taken out of one would damage the whole. The entries are in lower case and callers
// must lower the extension before looking it up.
const QSet<QString>& DiskScanner::packageExtensions()
{
    static const QSet<QString> extensions = {
        QStringLiteral("app"),        QStringLiteral("photoslibrary"), QStringLiteral("photolibrary"),
        QStringLiteral("aplibrary"),  QStringLiteral("fcpbundle"),     QStringLiteral("imovielibrary"),
        QStringLiteral("tvlibrary"),  QStringLiteral("musiclibrary"),  QStringLiteral("logicx"),
        QStringLiteral("band"),       QStringLiteral("lrdata"),        QStringLiteral("sparsebundle"),
        QStringLiteral("bundle"),     QStringLiteral("framework")};
    return extensions;
}

// Stable, so items of equal size keep the order in which they were found and the list does not
// shuffle between scans of the same listing.
void DiskScanner::sortBySize(std::vector<CleanItem>& items)
{
    std::stable_sort(items.begin(), items.end(), [](const CleanItem& a, const CleanItem& b) { return a.size > b.size; });
}

// A folder name without a dot, or with a space, cannot be a bundle identifier, so the lookup is
// spared: "Some Tool" gives none at once, "com.example.tool" is asked for.
std::optional<QString> DiskScanner::appURL(const QString& bundleID) const
{
    if (!bundleID.contains(QLatin1Char('.')) || bundleID.contains(QLatin1Char(' ')))
        return std::nullopt;
    return m_apps.locate(bundleID);
}

CleanCategory DiskScanner::caches(const Options& options) const
{
    // The caches of running apps, of this app and of the system stay.
    const QString own = m_apps.ownBundleIdentifier().value_or(QString());
    // When there is no such folder this stays empty, and an empty optional equals no path, so the
    // comparison below then keeps nothing back.
    const std::optional<QString> ownFolder = m_files.ownCacheFolder();
    std::vector<UserFiles::Entry> spare = m_files.list(UserFiles::Place::caches).entries;
    // Any one of these tests is enough to keep a folder out of the offer. The prefix test also
    // covers the helpers of a running app: while "com.example.tool" runs,
    // "com.example.tool.helper" stays too. The running tokens are compared with the lower-cased
    // name and so must be in lower case.
    std::erase_if(spare, [&](const UserFiles::Entry& entry) {
        const QString name = lastComponent(entry.path);
        const QString lower = name.toLower();
        return name == own || entry.path == ownFolder || systemOwned(lower) || options.runningBundleIDs.contains(name)
            || options.runningTokens.contains(lower)
            || std::any_of(options.runningBundleIDs.begin(), options.runningBundleIDs.end(),
                           [&lower](const QString& id) { return lower.startsWith(id.toLower()); });
    });
    std::vector<CleanItem> items = measuredItems(*this, spare, 8, [&](const UserFiles::Entry& entry, const Measure& measure) {
        std::optional<CleanItem> item;
        // The size is a lower bound when the walk was cut short, so a slow folder that had not
        // reached 1,000,000 bytes by its deadline is left out as well.
        if (measure.size < minimumCacheSize)
            return item;
        const QString folder = lastComponent(entry.path);
        item.emplace();
        // Set even when the name comes from `appNames`, as the name and the path of the app are
        // found independently. Without either, the folder's own name is shown.
        item->appPath = appURL(folder);
        if (options.appNames.contains(folder))
            item->name = options.appNames.value(folder);
        else if (item->appPath)
            item->name = m_apps.displayName(*item->appPath).remove(QStringLiteral(".app"));
        else
            item->name = folder;
        item->detail = measure.complete ? QStringLiteral("Fichiers temporaires")
                                        : QStringLiteral("Fichiers temporaires · dossier très volumineux");
        item->preselected = true;
        return item;
    });

    // Logs are measured in a second run after the caches, with a budget of their own, so the two
    // waits add up to at most 18 s. Only names of the system are held back here; logs of running
    // apps are offered.
    std::vector<UserFiles::Entry> logs = m_files.list(UserFiles::Place::logs).entries;
    std::erase_if(logs, [](const UserFiles::Entry& entry) { return systemOwned(entry.displayName.toLower()); });
    std::vector<CleanItem> journals = measuredItems(*this, logs, 8, [](const UserFiles::Entry& entry, const Measure& measure) {
        std::optional<CleanItem> item;
        if (measure.size < minimumCacheSize)
            return item;
        item.emplace();
        item->name = QStringLiteral("Journal · ") + entry.displayName;
        item->detail = QStringLiteral("Journal d'activité");
        item->preselected = true;
        return item;
    });
    // Joined before categoryOf() sorts, so logs and caches end up mixed by size in one list.
    items.insert(items.end(), std::make_move_iterator(journals.begin()), std::make_move_iterator(journals.end()));
    return categoryOf(CleanCategory::ID::caches, std::move(items), false);
}

CleanCategory DiskScanner::downloads() const
{
    const QDateTime now = m_clock.now();
    const QDateTime cutoff = now.addSecs(-oldAge);
    const UserFiles::Listing listing = m_files.list(UserFiles::Place::downloads);
    std::vector<UserFiles::Entry> old;
    for (const UserFiles::Entry& entry : listing.entries) {
        // The later of the two dates decides: a file last modified three years ago but added last
        // week is not old. One with neither date counts as of now and is never offered.
        if (later(entry.added, entry.modified).value_or(now) < cutoff)
            old.push_back(entry);
    }
    std::vector<CleanItem> items = measuredItems(*this, old, 8, [&](const UserFiles::Entry& entry, const Measure&) {
        const QString fileName = lastComponent(entry.path);
        // An app is a directory on disk but is treated as a file: "Tool.app" becomes kind `other`,
        // gets no folder warning and shows the badge "APP".
        const bool folder = entry.isDirectory && extensionOf(fileName).toLower() != QLatin1String("app");
        const FileKind kind = fileKind(extensionOf(fileName).toLower(), folder);
        // The text speaks of the download, so the date of adding wins here even when the file was
        // modified later; the test of age above uses the later date.
        const QDateTime label = entry.added.value_or(later(entry.added, entry.modified).value_or(now));
        CleanItem item;
        item.name = entry.displayName;
        item.detail = QStringLiteral("Téléchargé en ") + monthYear(label);
        // Only installers are selected beforehand, as they can be fetched again. All else waits
        // for the user's choice.
        item.preselected = kind == FileKind::installer;
        item.warning = downloadWarning(kind);
        item.badge = folder ? std::nullopt : badge(fileName);
        return std::optional(item);
    });
    return categoryOf(CleanCategory::ID::downloads, std::move(items), listing.denied);
}

std::vector<QString> DiskScanner::bigFiles(const QString& root) const
{
    // No file index on this system answers for us: the folder is walked, for 8 s at most.
    std::vector<QString> found;
    // Each call has its own 8 s, so a scan of four roots can walk for up to 32 s. What was found
    // before the deadline is kept.
    const Deadline deadline = deadlineIn(bigFileWalkSeconds);
    m_files.walk(root, [&](const UserFiles::Entry& entry) {
        if (*m_stopped || m_clock.monotonicTicks() > *deadline)
            return UserFiles::Visit::stop;
        const QString name = lastComponent(entry.path);
        // Tested before the kind of entry, so a hidden folder is passed over with everything in
        // it, not just hidden files.
        if (name.startsWith(QLatin1Char('.')))
            return UserFiles::Visit::skip;
        if (entry.isDirectory)
            return packageExtensions().contains(extensionOf(name).toLower()) ? UserFiles::Visit::skip
                                                                             : UserFiles::Visit::descend;
        // Compares the space taken on disk, not the length, so a sparse file counts for what
        // deleting it would give back.
        if (entry.allocated >= bigFileSize)
            found.push_back(entry.path);
        return UserFiles::Visit::skip;
    });
    return found;
}

// A file deep inside a named folder is called after that folder, not after its direct parent: one
// in "Downloads/old/x" is still shown under Downloads.
QString DiskScanner::folderName(const QString& path) const
{
    using Place = UserFiles::Place;
    for (const Place named : {Place::desktop, Place::documents, Place::downloads, Place::videos}) {
        const QStringList listed = m_files.folder(named).listed;
        // The slash is part of the prefix, so that "/home/u/Videos2/a.mp4" is not taken for a file
        // in "/home/u/Videos".
        if (!listed.isEmpty() && path.startsWith(listed.first() + QLatin1Char('/'))) {
            const std::optional<UserFiles::Entry> folder = m_files.entry(listed.first());
            return folder ? folder->displayName : lastComponent(listed.first());
        }
    }
    const QString parent = path.section(QLatin1Char('/'), 0, -2);
    const std::optional<UserFiles::Entry> folder = m_files.entry(parent);
    return folder ? folder->displayName : lastComponent(parent);
}

std::optional<CleanItem> DiskScanner::forgottenFile(const QString& path) const
{
    // Read afresh, since the file may have gone or shrunk after the walk saw it.
    const std::optional<UserFiles::Entry> entry = m_files.entry(path);
    if (!entry || !entry->isRegular || entry->allocated < bigFileSize)
        return std::nullopt;
    const QDateTime now = m_clock.now();
    const QString name = lastComponent(path);
    const QString ext = extensionOf(name).toLower();
    const FileKind kind = fileKind(ext, false);
    const QDateTime date = later(entry->added, entry->modified).value_or(now);
    // "ipsw" is not in the table of kinds and would be `other`; naming it here gives it the same
    // treatment as an installer, without a warning.
    const bool installerLike = kind == FileKind::installer || ext == QLatin1String("ipsw");
    // An installer qualifies from 50 MB at any age; anything else needs 1 GB and 182 days. A 60 MB
    // disk image from yesterday is offered, a 700 MB video from three years ago is not, a 2 GB one
    // of the same age is. A file without dates counts as new and so fails the test of age.
    if (!installerLike && !(entry->allocated >= hugeFileSize && date < now.addSecs(-oldAge)))
        return std::nullopt;
    CleanItem item;
    item.url = path;
    item.name = entry->displayName;
    item.size = entry->allocated;
    item.detail = (installerLike ? QStringLiteral("Image disque ou installateur")
                                 : QStringLiteral("Pas modifié depuis ") + monthYear(date))
        + QStringLiteral(" · ") + folderName(path);
    item.preselected = installerLike;
    item.warning = installerLike ? std::nullopt : largeFileWarning(kind);
    item.badge = badge(name);
    return item;
}

CleanCategory DiskScanner::largeFiles(const QSet<QString>& excluding, bool fullDiskAccess) const
{
    using Place = UserFiles::Place;
    std::vector<CleanItem> items;
    bool refused = false;
    // These two are always searched; the desktop and the documents join only when the app has full
    // disk access.
    std::vector<Place> roots = {Place::downloads, Place::videos};
    if (fullDiskAccess)
        roots.insert(roots.end(), {Place::desktop, Place::documents});
    for (const Place root : roots) {
        const QStringList listed = m_files.folder(root).listed;
        if (listed.isEmpty() || !m_files.exists(listed.first()))
            continue;
        // The listing is used only to learn whether access is refused, so that a refusal is not
        // mistaken for an empty folder. The other roots are still searched.
        if (m_files.list(root).denied) {
            refused = true;
            continue;
        }
        for (const QString& path : bigFiles(listed.first())) {
            if (excluding.contains(path))
                continue;
            if (std::optional<CleanItem> item = forgottenFile(path))
                items.push_back(std::move(*item));
        }
    }
    // A refusal is reported only when no root gave anything, so a partial result is shown as a
    // result. It is worked out before the call because the items are moved from there, and the
    // order in which arguments are evaluated is not fixed.
    const bool denied = refused && items.empty();
    return categoryOf(CleanCategory::ID::largeFiles, std::move(items), denied);
}

// Takes every entry whatever its age or size, all selected beforehand, since the user has already
// thrown them away.
CleanCategory DiskScanner::trash() const
{
    const UserFiles::Listing listing = m_files.list(UserFiles::Place::trash);
    std::vector<CleanItem> items = measuredItems(*this, listing.entries, 8, [](const UserFiles::Entry& entry, const Measure&) {
        CleanItem item;
        item.name = entry.displayName;
        item.detail = QStringLiteral("Dans la corbeille");
        item.preselected = true;
        item.badge = badge(item.name);
        return std::optional(item);
    });
    return categoryOf(CleanCategory::ID::trash, std::move(items), listing.denied);
}

// Must cover every place the builders draw items from: the caches need the logs folder too, and
// the large files need all four roots, including those searched only with full disk access. An
// empty list means there is no place to act beneath.
std::vector<UserFiles::Place> DiskScanner::places(CleanCategory::ID id)
{
    using ID = CleanCategory::ID;
    using Place = UserFiles::Place;
    switch (id) {
    case ID::caches: return {Place::caches, Place::logs};
    case ID::trash: return {Place::trash};
    case ID::downloads: return {Place::downloads};
    case ID::largeFiles: return {Place::downloads, Place::videos, Place::desktop, Place::documents};
    case ID::mail:
    case ID::phoneBackups: return {};
    }
    return {};
}

// Runs the builders one after the other, so their waits add up; only the measuring inside each is
// parallel. Without the protected folders the report holds the caches alone.
DiskReport DiskScanner::scan(const Options& options) const
{
    const UserFiles::Volume volume = m_files.startVolume();
    // A file and its hard links count once in the whole report, and so in what cleaning them frees.
    m_files.startMeasures();
    DiskReport report;
    report.categories.push_back(caches(options));
    if (options.includeProtectedFolders) {
        // Built before the large files, whose search needs these paths: an old 2 GB download would
        // otherwise be listed and counted in both categories. The report still shows the trash
        // ahead of the downloads.
        CleanCategory old = downloads();
        CleanCategory trashed = trash();
        QSet<QString> offered;
        for (const CleanItem& item : old.items)
            offered.insert(item.url);
        CleanCategory large = largeFiles(offered, options.fullDiskAccess);
        report.categories.push_back(std::move(trashed));
        report.categories.push_back(std::move(old));
        report.categories.push_back(std::move(large));
        // Mail's attachment copies and phone backups have no folder of their own on this system:
        // their categories are left out of the report rather than shown empty.
    }
    // Taken last, so it tells when the scan ended, while the volume's figures date from its start.
    report.date = m_clock.now();
    report.volumeName = volume.name.value_or(QStringLiteral("Disque principal"));
    report.total = volume.total;
    report.available = volume.available;
    return report;
}
