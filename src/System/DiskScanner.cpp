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

const QStringList systemCaches = {QStringLiteral("cloudkit"), QStringLiteral("familycircle"),
                                  QStringLiteral("geoservices"), QStringLiteral("homekit"),
                                  QStringLiteral("metadata"), QStringLiteral("com.crashlytics")};

bool systemOwned(const QString& lower)
{
    return lower.startsWith(QLatin1String("com.apple.")) || lower.startsWith(QLatin1String("apple"))
        || lower.contains(QLatin1String("icloud")) || systemCaches.contains(lower);
}

QString lastComponent(const QString& path)
{
    return path.section(QLatin1Char('/'), -1);
}

QString extensionOf(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

std::optional<QDateTime> later(const std::optional<QDateTime>& a, const std::optional<QDateTime>& b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    return std::max(*a, *b);
}

// One slot per measured path, shared by the caller and every measuring job: a job that ends after
// the caller gave up writes into a box nobody reads any more.
struct ResultBox {
    QMutex lock;
    std::vector<std::optional<DiskScanner::Measure>> values;
    QSemaphore finished;
};

} // namespace

DiskScanner::DiskScanner(UserFiles& files, Apps& apps, const Clock& clock)
    : m_files(files)
    , m_apps(apps)
    , m_clock(clock)
{
}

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
    const Deadline deadline = deadlineIn(budget);
    const Clock& clock = m_clock;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        m_files.measure(
            paths[i], [&clock, deadline, stopped = m_stopped] { return *stopped || clock.monotonicTicks() > *deadline; },
            [box, i](UserFiles::SizeWalk walk) {
                {
                    QMutexLocker locker(&box->lock);
                    box->values[size_t(i)] = Measure{walk.size, walk.complete};
                }
                box->finished.release();
            });
    }
    const double wait = std::max(timeout, budget) + 1;
    (void)box->finished.tryAcquire(int(paths.size()), int(wait * 1000));
    std::vector<std::pair<QString, Measure>> measured;
    QMutexLocker locker(&box->lock);
    for (qsizetype i = 0; i < paths.size(); ++i)
        if (const std::optional<Measure>& value = box->values[size_t(i)])
            measured.emplace_back(paths[i], *value);
    return measured;
}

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
    box->finished.acquire();
    QMutexLocker locker(&box->lock);
    return box->values[0].value_or(Measure{});
}

DiskScanner::FileKind DiskScanner::fileKind(const QString& ext, bool isFolder)
{
    if (isFolder)
        return FileKind::folder;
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
    return std::nullopt;
}

std::optional<QString> DiskScanner::largeFileWarning(FileKind kind)
{
    switch (kind) {
    case FileKind::other: return QStringLiteral("À vérifier");
    case FileKind::folder:
    case FileKind::installer: return std::nullopt;
    default: return downloadWarning(kind);
    }
}

std::optional<QString> DiskScanner::badge(const QString& name)
{
    const QString ext = extensionOf(lastComponent(name)).toUpper();
    if (ext.isEmpty() || ext.size() > 4)
        return std::nullopt;
    return ext;
}

QString DiskScanner::monthYear(const QDateTime& date)
{
    const QDate day = date.toLocalTime().date();
    const QLocale french(QLocale::French, QLocale::France);
    return french.standaloneMonthName(day.month(), QLocale::LongFormat) + QLatin1Char(' ') + QString::number(day.year());
}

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

void DiskScanner::sortBySize(std::vector<CleanItem>& items)
{
    std::stable_sort(items.begin(), items.end(), [](const CleanItem& a, const CleanItem& b) { return a.size > b.size; });
}

std::optional<QString> DiskScanner::appURL(const QString& bundleID) const
{
    if (!bundleID.contains(QLatin1Char('.')) || bundleID.contains(QLatin1Char(' ')))
        return std::nullopt;
    return m_apps.locate(bundleID);
}

CleanCategory DiskScanner::caches(const Options& options) const
{
    const QString own = m_apps.ownBundleIdentifier().value_or(QString());
    const std::optional<QString> ownFolder = m_files.ownCacheFolder();
    QStringList candidates;
    for (const UserFiles::Entry& entry : m_files.list(QStringLiteral("Library/Caches")).entries) {
        const QString name = lastComponent(entry.path);
        const QString lower = name.toLower();
        if (name == own || entry.path == ownFolder || systemOwned(lower) || options.runningBundleIDs.contains(name)
            || options.runningTokens.contains(lower))
            continue;
        if (std::any_of(options.runningBundleIDs.begin(), options.runningBundleIDs.end(),
                        [&lower](const QString& id) { return lower.startsWith(id.toLower()); }))
            continue;
        candidates.append(entry.path);
    }
    std::vector<CleanItem> items;
    for (const auto& [path, measure] : measureAll(candidates, 6, 8)) {
        if (measure.size < minimumCacheSize)
            continue;
        const QString folder = lastComponent(path);
        const std::optional<QString> app = appURL(folder);
        CleanItem item;
        item.url = path;
        if (options.appNames.contains(folder))
            item.name = options.appNames.value(folder);
        else if (app)
            item.name = m_apps.displayName(*app).remove(QStringLiteral(".app"));
        else
            item.name = folder;
        item.size = measure.size;
        item.detail = measure.complete ? QStringLiteral("Fichiers temporaires")
                                       : QStringLiteral("Fichiers temporaires · dossier très volumineux");
        item.preselected = true;
        item.appPath = app;
        items.push_back(item);
    }

    QStringList logs;
    QHash<QString, QString> logNames;
    for (const UserFiles::Entry& entry : m_files.list(QStringLiteral("Library/Logs")).entries) {
        if (systemOwned(entry.displayName.toLower()))
            continue;
        logs.append(entry.path);
        logNames.insert(entry.path, entry.displayName);
    }
    for (const auto& [path, measure] : measureAll(logs, 6, 8)) {
        if (measure.size < minimumCacheSize)
            continue;
        CleanItem item;
        item.url = path;
        item.name = QStringLiteral("Journal · ") + logNames.value(path);
        item.size = measure.size;
        item.detail = QStringLiteral("Journal d'activité");
        item.preselected = true;
        items.push_back(item);
    }
    sortBySize(items);

    CleanCategory category;
    category.id = CleanCategory::ID::caches;
    category.title = QStringLiteral("Fichiers temporaires des apps");
    category.note = QStringLiteral("Recréés automatiquement si besoin. Sans risque.");
    category.symbol = QStringLiteral("shippingbox");
    category.removal = CleanCategory::Removal::deleteNow;
    category.items = std::move(items);
    return category;
}

CleanCategory DiskScanner::downloads() const
{
    const QDateTime now = m_clock.now();
    const QDateTime cutoff = now.addSecs(-oldAge);
    const UserFiles::Listing listing = m_files.list(QStringLiteral("Downloads"));
    struct Candidate {
        UserFiles::Entry entry;
        QDateTime label;
        bool folder;
    };
    std::vector<Candidate> candidates;
    QStringList paths;
    for (const UserFiles::Entry& entry : listing.entries) {
        const QDateTime age = later(entry.added, entry.modified).value_or(now);
        if (!(age < cutoff))
            continue;
        const bool folder = entry.isDirectory && extensionOf(lastComponent(entry.path)).toLower() != QLatin1String("app");
        candidates.push_back({entry, entry.added.value_or(age), folder});
        paths.append(entry.path);
    }
    QHash<QString, Measure> measures;
    for (const auto& [path, measure] : measureAll(paths, 6, 8))
        if (!measures.contains(path))
            measures.insert(path, measure);

    std::vector<CleanItem> items;
    for (const Candidate& c : candidates) {
        const auto found = measures.constFind(c.entry.path);
        if (found == measures.cend())
            continue;
        const QString fileName = lastComponent(c.entry.path);
        const FileKind kind = fileKind(extensionOf(fileName).toLower(), c.folder);
        CleanItem item;
        item.url = c.entry.path;
        item.size = found->size;
        item.name = c.entry.displayName;
        item.detail = QStringLiteral("Téléchargé en ") + monthYear(c.label);
        item.preselected = kind == FileKind::installer;
        item.warning = downloadWarning(kind);
        item.badge = c.folder ? std::nullopt : badge(fileName);
        items.push_back(item);
    }
    sortBySize(items);

    CleanCategory category;
    category.id = CleanCategory::ID::downloads;
    category.title = QStringLiteral("Anciens téléchargements");
    category.note = QStringLiteral("Fichiers de plus de 6 mois dans le dossier Téléchargements.");
    category.symbol = QStringLiteral("arrow.down.circle");
    category.removal = CleanCategory::Removal::moveToTrash;
    category.items = std::move(items);
    category.accessDenied = listing.denied;
    return category;
}

std::vector<QString> DiskScanner::bigFiles(const QString& root) const
{
    // No file index on this system answers for us: the folder is walked, for 8 s at most.
    std::vector<QString> found;
    const Deadline deadline = deadlineIn(bigFileWalkSeconds);
    m_files.walk(root, [&](const UserFiles::Entry& entry) {
        if (*m_stopped || m_clock.monotonicTicks() > *deadline)
            return UserFiles::Visit::stop;
        const QString name = lastComponent(entry.path);
        if (name.startsWith(QLatin1Char('.')))
            return UserFiles::Visit::skip;
        if (entry.isDirectory)
            return packageExtensions().contains(extensionOf(name).toLower()) ? UserFiles::Visit::skip
                                                                             : UserFiles::Visit::descend;
        if (entry.allocated >= bigFileSize)
            found.push_back(entry.path);
        return UserFiles::Visit::skip;
    });
    return found;
}

QString DiskScanner::folderName(const QString& path) const
{
    for (const char* named : {"Desktop", "Documents", "Downloads", "Movies"}) {
        const QStringList listed = m_files.folder(QString::fromLatin1(named)).listed;
        if (!listed.isEmpty() && path.startsWith(listed.first() + QLatin1Char('/'))) {
            const std::optional<UserFiles::Entry> folder = m_files.entry(listed.first());
            return folder ? folder->displayName : lastComponent(listed.first());
        }
    }
    const QString parent = path.section(QLatin1Char('/'), 0, -2);
    const std::optional<UserFiles::Entry> folder = m_files.entry(parent);
    return folder ? folder->displayName : lastComponent(parent);
}

CleanCategory DiskScanner::largeFiles(const QSet<QString>& excluding, bool fullDiskAccess) const
{
    const QDateTime now = m_clock.now();
    const QDateTime cutoff = now.addSecs(-oldAge);
    std::vector<CleanItem> items;

    for (const QString& folder : m_files.folder(QStringLiteral("/Applications")).listed) {
        for (const UserFiles::Entry& entry : m_files.list(folder).entries) {
            if (extensionOf(lastComponent(entry.path)) != QLatin1String("app"))
                continue;
            const std::optional<QString> id = m_apps.bundleIdentifier(entry.path);
            if (!id || !id->startsWith(QLatin1String("com.apple.InstallAssistant")))
                continue;
            const Measure measure = allocatedSize(entry.path, deadlineIn(6));
            if (measure.size <= 0)
                continue;
            CleanItem item;
            item.url = entry.path;
            item.name = entry.displayName;
            item.size = measure.size;
            item.detail = QStringLiteral("Installateur de macOS · peut être téléchargé à nouveau");
            item.preselected = true;
            item.badge = QStringLiteral("APP");
            items.push_back(item);
        }
    }

    for (const char* updates : {"Library/iTunes", "Library/iTunes/iPhone Software Updates",
                                "Library/iTunes/iPad Software Updates"}) {
        for (const UserFiles::Entry& entry : m_files.list(QString::fromLatin1(updates)).entries) {
            if (extensionOf(lastComponent(entry.path)).toLower() != QLatin1String("ipsw"))
                continue;
            CleanItem item;
            item.url = entry.path;
            item.name = entry.displayName;
            item.size = allocatedSize(entry.path, std::nullopt).size;
            item.detail = QStringLiteral("Mise à jour d'iPhone ou d'iPad · téléchargée à nouveau si besoin");
            item.preselected = true;
            item.badge = QStringLiteral("IPSW");
            items.push_back(item);
        }
    }

    bool refused = false;
    QStringList roots = {QStringLiteral("Downloads"), QStringLiteral("Movies")};
    if (fullDiskAccess)
        roots << QStringLiteral("Desktop") << QStringLiteral("Documents");
    for (const QString& root : roots) {
        const QStringList listed = m_files.folder(root).listed;
        if (listed.isEmpty() || !m_files.exists(listed.first()))
            continue;
        if (m_files.list(root).denied) {
            refused = true;
            continue;
        }
        for (const QString& path : bigFiles(listed.first())) {
            if (excluding.contains(path))
                continue;
            const std::optional<UserFiles::Entry> entry = m_files.entry(path);
            if (!entry || !entry->isRegular || entry->allocated < bigFileSize)
                continue;
            const QString name = lastComponent(path);
            const QString ext = extensionOf(name).toLower();
            const FileKind kind = fileKind(ext, false);
            const QDateTime date = later(entry->added, entry->modified).value_or(now);
            const bool installerLike = kind == FileKind::installer || ext == QLatin1String("ipsw");
            if (!installerLike && !(entry->allocated >= hugeFileSize && date < cutoff))
                continue;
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
            items.push_back(item);
        }
    }
    sortBySize(items);

    CleanCategory category;
    category.id = CleanCategory::ID::largeFiles;
    category.title = QStringLiteral("Gros fichiers oubliés");
    category.note = QStringLiteral(
        "Installateurs à retélécharger si besoin, et gros fichiers qui n'ont pas servi depuis longtemps.");
    category.symbol = QStringLiteral("shippingbox");
    category.removal = CleanCategory::Removal::moveToTrash;
    category.review = true;
    category.accessDenied = refused && items.empty();
    category.items = std::move(items);
    return category;
}

CleanCategory DiskScanner::trash() const
{
    const UserFiles::Listing listing = m_files.list(QStringLiteral(".Trash"));
    QStringList paths;
    QHash<QString, QString> names;
    for (const UserFiles::Entry& entry : listing.entries) {
        paths.append(entry.path);
        names.insert(entry.path, entry.displayName);
    }
    std::vector<CleanItem> items;
    for (const auto& [path, measure] : measureAll(paths, 6, 8)) {
        CleanItem item;
        item.url = path;
        item.name = names.value(path);
        item.size = measure.size;
        item.detail = QStringLiteral("Dans la corbeille");
        item.preselected = true;
        item.badge = badge(item.name);
        items.push_back(item);
    }
    sortBySize(items);

    CleanCategory category;
    category.id = CleanCategory::ID::trash;
    category.title = QStringLiteral("Corbeille");
    category.note = QStringLiteral("Les fichiers que vous avez déjà supprimés.");
    category.symbol = QStringLiteral("trash");
    category.removal = CleanCategory::Removal::deleteForever;
    category.items = std::move(items);
    category.accessDenied = listing.denied;
    return category;
}

CleanCategory DiskScanner::mail() const
{
    const UserFiles::Listing listing =
        m_files.list(QStringLiteral("Library/Containers/com.apple.mail/Data/Library/Mail Downloads"));
    QStringList paths;
    for (const UserFiles::Entry& entry : listing.entries)
        paths.append(entry.path);
    std::vector<CleanItem> items;
    for (const auto& [path, measure] : measureAll(paths, 6, 8)) {
        if (measure.size <= 0)
            continue;
        CleanItem item;
        item.url = path;
        item.name = QStringLiteral("Pièces jointes · ") + lastComponent(path).left(8);
        item.size = measure.size;
        item.detail = QStringLiteral("Copie locale");
        item.preselected = true;
        items.push_back(item);
    }
    sortBySize(items);

    CleanCategory category;
    category.id = CleanCategory::ID::mail;
    category.title = QStringLiteral("Pièces jointes de Mail");
    category.note = QStringLiteral("Copies locales, toujours disponibles dans vos e-mails.");
    category.symbol = QStringLiteral("paperclip");
    category.removal = CleanCategory::Removal::deleteNow;
    category.items = std::move(items);
    category.accessDenied = listing.denied;
    return category;
}

CleanCategory DiskScanner::iosBackups() const
{
    const UserFiles::Listing listing = m_files.list(QStringLiteral("Library/Application Support/MobileSync/Backup"));
    QStringList paths;
    for (const UserFiles::Entry& entry : listing.entries)
        paths.append(entry.path);
    std::vector<CleanItem> items;
    for (const auto& [path, measure] : measureAll(paths, 6, 15)) {
        const std::optional<UserFiles::PropertyList> info = m_files.readPropertyList(path + QStringLiteral("/Info.plist"));
        const QString device = info && info->texts.contains(QStringLiteral("Device Name"))
            ? info->texts.value(QStringLiteral("Device Name"))
            : QStringLiteral("iPhone ou iPad");
        const std::optional<QDateTime> last = info && info->dates.contains(QStringLiteral("Last Backup Date"))
            ? std::optional(info->dates.value(QStringLiteral("Last Backup Date")))
            : std::nullopt;
        CleanItem item;
        item.url = path;
        item.name = QStringLiteral("Sauvegarde de ") + device;
        item.size = measure.size;
        item.detail = last ? QStringLiteral("Dernière sauvegarde : ") + monthYear(*last) : QStringLiteral("Date inconnue");
        item.preselected = false;
        item.warning = QStringLiteral("À vérifier");
        items.push_back(item);
    }
    sortBySize(items);

    CleanCategory category;
    category.id = CleanCategory::ID::iosBackups;
    category.title = QStringLiteral("Anciennes sauvegardes d'iPhone");
    category.note = QStringLiteral("Vérifiez qu'elles ne vous servent plus avant de les supprimer.");
    category.symbol = QStringLiteral("iphone");
    category.removal = CleanCategory::Removal::deleteForever;
    category.review = true;
    category.items = std::move(items);
    category.accessDenied = listing.denied;
    return category;
}

DiskReport DiskScanner::scan(const Options& options) const
{
    const UserFiles::Volume volume = m_files.startVolume();
    DiskReport report;
    report.categories.push_back(caches(options));
    if (options.includeProtectedFolders) {
        CleanCategory old = downloads();
        CleanCategory trashed = trash();
        QSet<QString> offered;
        for (const CleanItem& item : old.items)
            offered.insert(item.url);
        CleanCategory large = largeFiles(offered, options.fullDiskAccess);
        CleanCategory attachments = mail();
        CleanCategory backups = iosBackups();
        report.categories.push_back(std::move(trashed));
        report.categories.push_back(std::move(old));
        report.categories.push_back(std::move(large));
        report.categories.push_back(std::move(attachments));
        report.categories.push_back(std::move(backups));
    }
    report.date = m_clock.now();
    report.volumeName = volume.name.value_or(QStringLiteral("Macintosh HD"));
    report.total = volume.total;
    report.available = volume.available;
    return report;
}
