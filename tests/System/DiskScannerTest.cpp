/*
 * Checks how DiskScanner turns folder listings, sizes, dates and installed apps into categories of
 * items offered for cleaning. The DiskValues tests call the static helpers and value types
 * directly. The fixture's tests fill the fake files and apps, run one category or a whole scan,
 * then compare names, warnings, preselection and order. Ages are counted back from the fake clock,
 * the same one the scanner gets, so entries can be put exactly on an age limit.
 */
#include "FakeApps.h"
#include "FakeClock.h"
#include "FakeUserFiles.h"
#include "System/DiskScanner.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

using Kind = DiskScanner::FileKind;
using Entry = UserFiles::Entry;

class DiskScannerTest : public ::testing::Test {
protected:
    // The fakes are declared before the scanner that is built on them, so they are ready when it
    // is constructed and still there when it is destroyed.
    FakeClock clock;
    FakeUserFiles files;
    FakeApps apps;
    DiskScanner scanner{files, apps, clock};

    // Days may be fractional; they become whole seconds, so 0.5 gives 43,200 and 182 gives
    // 15,724,800.
    QDateTime daysAgo(double days) const { return clock.now().addSecs(-qint64(days * 86400)); }

    // Builds an entry that is old by default, 400 days on both dates, so a test names just the
    // ages it cares about. The display name is the last part of the path, and the size goes into
    // allocated. A test that needs a different display name or no added date changes the entry
    // afterwards.
    Entry file(const QString& path, int64_t size, double addedDays = 400, double modifiedDays = 400, bool folder = false)
    {
        Entry e;
        e.path = path;
        e.displayName = path.section('/', -1);
        e.allocated = size;
        e.isDirectory = folder;
        e.isRegular = !folder;
        e.added = daysAgo(addedDays);
        e.modified = daysAgo(modifiedDays);
        return e;
    }

    static QStringList names(const CleanCategory& c)
    {
        QStringList list;
        for (const CleanItem& item : c.items)
            list << item.name;
        return list;
    }
};

TEST(DiskValues, FileKindsWarningsAndBadges)
{
    // Being a folder wins over the extension, so a folder named like a disk image is still a
    // folder. Extensions are matched in lower case: "dmg" is known but "DMG" falls to other, so a
    // caller has to lower the extension first.
    struct Row {
        const char* ext;
        bool folder;
        Kind kind;
    } rows[] = {{"dmg", true, Kind::folder}, {"xip", false, Kind::installer}, {"cr2", false, Kind::photo},
                {"DMG", false, Kind::other}, {"", false, Kind::other},       {"mkv", false, Kind::video},
                {"numbers", false, Kind::document}, {"7z", false, Kind::archive}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ext);
        EXPECT_EQ(DiskScanner::fileKind(QString::fromLatin1(row.ext), row.folder), row.kind);
    }
    // The two lists warn differently about the same kind: an unknown file gets no warning among
    // the downloads but "À vérifier" among the large files.
    EXPECT_EQ(DiskScanner::downloadWarning(Kind::folder), "Dossier");
    EXPECT_EQ(DiskScanner::downloadWarning(Kind::other), std::nullopt);
    EXPECT_EQ(DiskScanner::largeFileWarning(Kind::other), "À vérifier");
    EXPECT_EQ(DiskScanner::largeFileWarning(Kind::installer), std::nullopt);
    EXPECT_EQ(DiskScanner::largeFileWarning(Kind::video), "Vidéo personnelle");

    // The badge is the last extension in capitals, so "archive.tar.gz" gives GZ. Four letters
    // still fit, as in DOCX, but the eight of "markdown" give no badge, and neither does a name
    // without a dot.
    const std::pair<const char*, std::optional<QString>> badges[] = {
        {"report.final.docx", "DOCX"}, {"archive.tar.gz", "GZ"}, {"notes.markdown", std::nullopt},
        {"photo.jpeg", "JPEG"}, {"README", std::nullopt}, {"Thing.app", "APP"}};
    for (const auto& [name, badge] : badges)
        EXPECT_EQ(DiskScanner::badge(QString::fromUtf8(name)), badge) << name;

    EXPECT_EQ(DiskScanner::monthYear(QDateTime(QDate(2025, 1, 15), QTime(12, 0))), "janvier 2025");
    EXPECT_EQ(DiskScanner::monthYear(QDateTime(QDate(2024, 3, 10), QTime(12, 0))), "mars 2024");
    EXPECT_EQ(DiskScanner::monthYear(QDateTime(QDate(2024, 8, 10), QTime(12, 0))), "août 2024");
}

TEST(DiskValues, IdentitiesAndTotals)
{
    // The phone backups keep the text they were written with: what was written before reads back.
    EXPECT_EQ(CleanCategory::fromRawValue("iosBackups"), CleanCategory::ID::phoneBackups);
    EXPECT_EQ(CleanCategory::rawValue(CleanCategory::ID::phoneBackups), "iosBackups");
    // The text has to match exactly: a different case, the enumerator's own name, an empty text
    // and a trailing blank are each refused.
    for (const char* text : {"iosbackups", "phoneBackups", "", "caches "})
        EXPECT_EQ(CleanCategory::fromRawValue(QString::fromLatin1(text)), std::nullopt) << text;
    // Each identifier has to survive the trip to text and back, so a new one needs its text in
    // both directions.
    for (CleanCategory::ID id : CleanCategory::allIDs)
        EXPECT_EQ(CleanCategory::fromRawValue(CleanCategory::rawValue(id)), id);

    // Two items with the same path share an id even when another field differs, while equality
    // also looks at the badge. A changed item can thus be told from the old one and still be
    // recognised as the same.
    CleanItem a{"/h/a.dmg", "a", 10, "d", true, std::nullopt, "DMG", std::nullopt};
    CleanItem b = a;
    b.badge = "ISO";
    EXPECT_NE(a, b);
    EXPECT_EQ(a.id(), b.id());

    DiskReport empty;
    EXPECT_EQ(empty.freeable(), 0);
    empty.categories.resize(2);
    EXPECT_EQ(empty.freeable(), 0);
    // The sum is 10 + 10 = 20: the items are counted one by one, although they share an id, and
    // the second category, still empty, adds nothing.
    empty.categories[0].items = {a, b};
    EXPECT_EQ(empty.freeable(), 20);
}

TEST_F(DiskScannerTest, CachesLeaveOutTheSystemTheAppAndRunningApps)
{
    const QString caches = "/h/.cache";
    files.map(UserFiles::Place::caches, caches);
    apps.own = "org.sorvel.Sorvel";
    files.ownCache = caches + "/Sorvel";
    const char* offered[] = {"metadata.old", "com.example.other", "Big Folder", "exact"};
    // Each name is left out for its own reason. The first two belong to the app itself, by
    // identifier and by cache path. The next four are system names, matched without regard to
    // case, though "metadata.old" above shows that Metadata has to be the whole name. The three
    // editor names start with the running app's identifier in whatever case, even
    // "com.example.editorial"; "com.example.other" shares less and is offered. "spotify" matches a
    // running token, and "small" is under the size limit.
    const char* left[] = {"org.sorvel.Sorvel", "Sorvel", "Com.Apple.Foo", "AppleMusic", "iCloudDriveCache", "Metadata",
                          "com.example.Editor", "com.example.editor.ShipIt", "com.example.editorial", "spotify",
                          "small"};
    for (const char* name : offered)
        files.add(UserFiles::Place::caches, file(caches + "/" + name, 2'000'000, 1, 1, true));
    for (const char* name : left)
        files.add(UserFiles::Place::caches, file(caches + "/" + name, 2'000'000, 1, 1, true));
    // Set after the entries were added, to put two folders on either side of the limit: 999,999
    // bytes is left out and 1,000,000 is offered.
    files.sizes[caches + "/small"] = {999'999, true, 0};
    files.sizes[caches + "/exact"] = {1'000'000, true, 0};

    DiskScanner::Options options;
    options.runningBundleIDs = {"com.example.Editor"};
    options.runningTokens = {"spotify"};
    const CleanCategory category = scanner.caches(options);
    QStringList found;
    for (const CleanItem& item : category.items)
        found << item.url.section('/', -1);
    // "exact" comes last because it is the smallest; the three of 2,000,000 bytes keep the order
    // in which they were listed.
    EXPECT_EQ(found, QStringList({"metadata.old", "com.example.other", "Big Folder", "exact"}));
    EXPECT_EQ(category.title, "Fichiers temporaires des apps");
    EXPECT_EQ(category.removal, CleanCategory::Removal::deleteNow);
    EXPECT_FALSE(category.accessDenied);
}

TEST_F(DiskScannerTest, CacheItemsAreNamedAfterTheirApp)
{
    const QString caches = "/h/.cache";
    files.map(UserFiles::Place::caches, caches);
    files.add(UserFiles::Place::caches, file(caches + "/com.known.Named", 3'000'000, 1, 1, true));
    // The false in this SizeWalk is what adds "dossier très volumineux" to the detail checked
    // below; the item is offered with the size reached.
    files.add(UserFiles::Place::caches, file(caches + "/org.gnome.Maps", 5'000'000, 1, 1, true), UserFiles::SizeWalk{5'000'000, false, 0});
    files.add(UserFiles::Place::caches, file(caches + "/has blank.x", 4'000'000, 1, 1, true));
    apps.install("/usr/share/applications/org.gnome.Maps.desktop", "org.gnome.Maps");
    apps.names["/usr/share/applications/org.gnome.Maps.desktop"] = "Cartes.app";
    // An app is installed under this very name, yet the item below has no appPath: a folder name
    // with a blank in it is not taken for an app identifier.
    apps.install("/apps/has blank.x", "has blank.x");

    DiskScanner::Options options;
    // A name given in the options serves without any installed app. Otherwise the installed app's
    // name is used, less its ".app" ending, so "Cartes.app" shows as "Cartes"; failing both, the
    // folder's own name stays.
    options.appNames = {{"com.known.Named", "Nommée"}};
    const CleanCategory category = scanner.caches(options);
    ASSERT_EQ(category.items.size(), 3u);
    EXPECT_EQ(category.items[0].name, "Cartes");
    EXPECT_EQ(category.items[0].appPath, "/usr/share/applications/org.gnome.Maps.desktop");
    EXPECT_EQ(category.items[0].detail, "Fichiers temporaires · dossier très volumineux");
    EXPECT_EQ(category.items[1].name, "has blank.x");
    EXPECT_EQ(category.items[1].appPath, std::nullopt);
    EXPECT_EQ(category.items[2].name, "Nommée");
    EXPECT_EQ(category.items[2].detail, "Fichiers temporaires");
    EXPECT_TRUE(category.items[2].preselected);
}

TEST_F(DiskScannerTest, LogFoldersAreOfferedEvenForRunningApps)
{
    Entry logs = file("/h/.local/state/Editor/log", 2'000'000, 1, 1, true);
    // Both paths end in "log", so the item's name has to come from the display name.
    logs.displayName = "Editor";
    files.add(UserFiles::Place::logs, logs);
    Entry apple = file("/h/.local/state/AppleThing/log", 2'000'000, 1, 1, true);
    apple.displayName = "AppleThing";
    files.add(UserFiles::Place::logs, apple);
    DiskScanner::Options options;
    // The token matches "Editor", which would leave out a cache folder of that name but does not
    // stop its log from being offered. The system names still apply to logs, so AppleThing is
    // dropped.
    options.runningTokens = {"editor"};
    const CleanCategory category = scanner.caches(options);
    ASSERT_EQ(category.items.size(), 1u);
    EXPECT_EQ(category.items[0].name, "Journal · Editor");
    EXPECT_EQ(category.items[0].detail, "Journal d'activité");
}

TEST_F(DiskScannerTest, OldDownloadsByArrivalAndChange)
{
    const QString dl = "/h/Téléchargements";
    files.map(UserFiles::Place::downloads, dl);
    // A download is offered when both its arrival and its last change are more than 182 days old.
    // "touched.txt" fails on the change, "arrived.txt" on the arrival, and "cutoff.txt", at
    // exactly 182 days on both, is still too recent.
    struct Row {
        const char* name;
        double added, modified;
        bool folder;
        bool offered;
    } rows[] = {
        {"old.txt", 200, 200, false, true},   {"touched.txt", 200, 10, false, false},
        {"arrived.txt", 10, 1000, false, false}, {"cutoff.txt", 182, 182, false, false},
        {"setup.PKG", 300, 400, false, true}, {"Tool.app", 300, 300, true, true},
        {"Photos 2019", 300, 300, true, true}, {"Backup.zip", 300, 300, true, true},
        {"notes.markdown", 300, 300, false, true},
    };
    // Each row is one byte larger than the one before, so the entries go in smallest first and the
    // order check below can't pass by keeping the listing order.
    int64_t size = 100;
    for (const Row& row : rows)
        files.add(UserFiles::Place::downloads, file(dl + "/" + row.name, size++, row.added, row.modified, row.folder));
    Entry noAdded = file(dl + "/film.mkv", 50, 0, 400);
    // Without an arrival date the last change stands in for it, both for the age limit and for the
    // month shown in the detail.
    noAdded.added.reset();
    files.add(UserFiles::Place::downloads, noAdded);

    const CleanCategory category = scanner.downloads();
    QHash<QString, CleanItem> byName;
    for (const CleanItem& item : category.items)
        byName.insert(item.name, item);
    for (const Row& row : rows)
        EXPECT_EQ(byName.contains(QString::fromUtf8(row.name)), row.offered) << row.name;

    const CleanItem pkg = byName.value("setup.PKG");
    EXPECT_TRUE(pkg.preselected);
    EXPECT_EQ(pkg.badge, "PKG");
    EXPECT_EQ(pkg.warning, std::nullopt);
    // The package arrived 300 days ago and was changed 400 days ago: the month shown is that of
    // the arrival.
    EXPECT_EQ(pkg.detail, "Téléchargé en " + DiskScanner::monthYear(daysAgo(300)));
    const CleanItem app = byName.value("Tool.app");
    EXPECT_FALSE(app.preselected);
    EXPECT_EQ(app.badge, "APP");
    EXPECT_EQ(app.warning, std::nullopt);
    EXPECT_EQ(byName.value("Photos 2019").warning, "Dossier");
    // A folder gets no badge from its extension, so this "zip" has none; the app bundle above is
    // the exception, with APP and no folder warning.
    EXPECT_EQ(byName.value("Backup.zip").badge, std::nullopt);
    EXPECT_EQ(byName.value("notes.markdown").badge, std::nullopt);
    EXPECT_EQ(byName.value("old.txt").warning, "Document à vérifier");
    EXPECT_EQ(byName.value("film.mkv").detail, "Téléchargé en " + DiskScanner::monthYear(daysAgo(400)));
    EXPECT_EQ(byName.value("film.mkv").warning, "Vidéo personnelle");
    // Largest first, stably.
    for (size_t i = 1; i < category.items.size(); ++i)
        EXPECT_GE(category.items[i - 1].size, category.items[i].size);
    EXPECT_EQ(category.note, "Fichiers de plus de 6 mois dans le dossier Téléchargements.");

    // The second value marks the listing as refused, which has to be told apart from a folder that
    // is simply empty.
    files.placeListings[UserFiles::Place::downloads] = {{}, true};
    EXPECT_TRUE(scanner.downloads().accessDenied);
}

TEST_F(DiskScannerTest, LargeFilesThresholdsRootsAndRefusal)
{
    const QString dl = "/h/Downloads", movies = "/h/Vidéos", docs = "/h/Documents", desk = "/h/Bureau";
    files.map(UserFiles::Place::downloads, dl);
    files.map(UserFiles::Place::videos, movies);
    files.map(UserFiles::Place::documents, docs);
    files.map(UserFiles::Place::desktop, desk);
    for (const QString& f : {dl, movies, docs, desk}) {
        Entry folder = file(f, 4096, 1, 1, true);
        files.entries[f] = folder;
    }
    // Puts the file in both places the fake keeps: the entry looked up by path and the tree listed
    // under its root.
    const auto put = [&](const QString& root, const QString& name, int64_t size, double days) {
        Entry e = file(root + "/" + name, size, days, days);
        files.entries[e.path] = e;
        files.trees[root].push_back(e);
    };
    put(dl, "new.dmg", 60'000'000, 1);
    put(dl, "offered-before.dmg", 60'000'000, 1);
    // Disk images and installers count from 50,000,000 bytes at whatever age, so "edge.iso" passes
    // exactly at the limit one day old. Other files need 1,000,000,000 bytes and some age:
    // "huge.bin" passes at exactly that size after 200 days, "recent.mov" is too new at 30 days
    // and "mid.bin" too small at 900,000,000.
    put(movies, "film.mov", 2'000'000'000, 365);
    put(movies, "recent.mov", 2'000'000'000, 30);
    put(movies, "mid.bin", 900'000'000, 900);
    put(movies, "edge.iso", 50'000'000, 1);
    put(movies, "huge.bin", 1'000'000'000, 200);
    put(docs, "hidden.iso", 80'000'000, 1);
    Entry library = file(movies + "/Photos.photoslibrary", 4096, 1, 1, true);
    files.trees[movies].push_back(library);
    // Large enough to be offered as a disk image, but it lies inside a photo library, whose
    // contents are not offered one by one.
    put(movies, "Photos.photoslibrary/inside.iso", 70'000'000, 1);

    // The first argument holds paths to leave out, here a file that another category may already
    // have offered, so that it is not counted twice. The second decides whether the documents and
    // desktop folders are searched, which is why "hidden.iso" is missing from this result.
    const CleanCategory without = scanner.largeFiles({dl + "/offered-before.dmg"}, false);
    QStringList found;
    for (const CleanItem& item : without.items)
        found << item.url.section('/', -1);
    EXPECT_EQ(found, QStringList({"film.mov", "huge.bin", "new.dmg", "edge.iso"}));
    const CleanItem dmg = without.items[2];
    EXPECT_TRUE(dmg.preselected);
    EXPECT_EQ(dmg.badge, "DMG");
    EXPECT_EQ(dmg.detail, "Image disque ou installateur · Downloads");
    const CleanItem film = without.items[0];
    EXPECT_FALSE(film.preselected);
    EXPECT_EQ(film.warning, "Vidéo personnelle");
    EXPECT_EQ(film.detail, "Pas modifié depuis " + DiskScanner::monthYear(daysAgo(365)) + " · Vidéos");
    EXPECT_EQ(without.items[1].warning, "À vérifier");
    EXPECT_TRUE(without.review);
    EXPECT_EQ(without.removal, CleanCategory::Removal::moveToTrash);

    const CleanCategory with = scanner.largeFiles({}, true);
    EXPECT_EQ(with.items.size(), 6u); // the documents' image and the one offered before

    // A refused root reports access denied only when nothing at all is found.
    files.trees.clear();
    files.placeListings[UserFiles::Place::downloads] = {{}, true};
    EXPECT_TRUE(scanner.largeFiles({}, false).accessDenied);
    put(movies, "edge.iso", 50'000'000, 1);
    const CleanCategory partly = scanner.largeFiles({}, false);
    EXPECT_FALSE(partly.accessDenied);
    EXPECT_EQ(partly.items.size(), 1u);
}

TEST_F(DiskScannerTest, TrashTexts)
{
    Entry trashed = file("/h/.local/share/Trash/files/report.final.docx.2", 0, 1, 1);
    // The stored file name ends in ".2", so both the name and the badge have to come from the
    // display name; the path would give no DOCX. The size of zero shows that the trash has no
    // lower limit.
    trashed.displayName = "report.final.docx";
    files.add(UserFiles::Place::trash, trashed);
    files.add(UserFiles::Place::trash, file("/h/.local/share/Trash/files/dossier", 8192, 1, 1, true));
    const CleanCategory trash = scanner.trash();
    ASSERT_EQ(trash.items.size(), 2u);
    EXPECT_EQ(trash.items[1].name, "report.final.docx");
    EXPECT_EQ(trash.items[1].badge, "DOCX");
    EXPECT_EQ(trash.items[1].size, 0);
    EXPECT_EQ(trash.items[0].badge, std::nullopt);
    EXPECT_EQ(trash.items[0].detail, "Dans la corbeille");
    EXPECT_EQ(trash.removal, CleanCategory::Removal::deleteForever);
}

TEST_F(DiskScannerTest, OneOrSixCategoriesAndTheVolume)
{
    DiskScanner::Options options;
    options.includeProtectedFolders = false;
    DiskReport report = scanner.scan(options);
    ASSERT_EQ(report.categories.size(), 1u);
    EXPECT_EQ(report.categories[0].id, CleanCategory::ID::caches);
    EXPECT_EQ(report.volumeName, "Disque");

    options.includeProtectedFolders = true;
    // An empty volume stands for one that could not be read: the report falls back to the name
    // "Disque principal" and to zeros, and the categories are still filled in.
    files.volume = {};
    report = scanner.scan(options);
    std::vector<CleanCategory::ID> ids;
    for (const CleanCategory& c : report.categories)
        ids.push_back(c.id);
    // Mail's copies and phone backups have no folder here: their categories are left out, not shown empty.
    const std::vector<CleanCategory::ID> expected = {CleanCategory::ID::caches, CleanCategory::ID::trash,
                                                     CleanCategory::ID::downloads, CleanCategory::ID::largeFiles};
    EXPECT_EQ(ids, expected);
    EXPECT_TRUE(DiskScanner::places(CleanCategory::ID::mail).empty());
    EXPECT_TRUE(DiskScanner::places(CleanCategory::ID::phoneBackups).empty());
    EXPECT_EQ(report.volumeName, "Disque principal");
    EXPECT_EQ(report.total, 0);
    EXPECT_EQ(report.available, 0);
    EXPECT_EQ(report.date, clock.now());
}

TEST_F(DiskScannerTest, MeasureAllLeavesOutWhatDoesNotComeBack)
{
    // With nothing to measure, the call returns without starting any work on the files.
    EXPECT_TRUE(scanner.measureAll({}, 6, 8).empty());
    EXPECT_EQ(files.measured(), 0);

    files.sizes["/a"] = {10, true, 0};
    files.sizes["/slow"] = {20, true, 0};
    files.sizes["/c"] = {30, false, 0};
    // The measure of this path is held until release() at the end, so it can't be done within the
    // limits.
    files.blocked.insert("/slow");
    QElapsedTimer timer;
    timer.start();
    const auto measured = scanner.measureAll({"/a", "/slow", "/c"}, 0.2, 0.3);
    const qint64 waited = timer.elapsed();
    // The wait is 0.3 + 1 = 1.3 s; the bound of 1,250 ms leaves 50 ms for timers that fire a
    // little early.
    EXPECT_GE(waited, 1250); // max(0.2, 0.3) + 1 s
    // "/slow" is left out, not reported with a size of zero. The others keep the order they were
    // asked in, and "/c" keeps its false, which marks a partial size and is not a reason to drop
    // it.
    ASSERT_EQ(measured.size(), 2u);
    EXPECT_EQ(measured[0].first, "/a");
    EXPECT_EQ(measured[1].second, (DiskScanner::Measure{30, false}));
    // The late measure lands in a box that outlived the call.
    files.release();
}

} // namespace
