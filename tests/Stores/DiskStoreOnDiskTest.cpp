/*
 * Runs the disk store against real files in a temporary home, with the real Linux trash and file
 * access but a fake clock, fake timers and fake apps. Each test fills the home, scans it, then
 * moves, restores or deletes what is selected, and judges the result by looking at the disk itself
 * as well as at the store. Scans and moves finish in the background, so a test must wait for them
 * to settle before it reads the store again. Snapshots of folders that must stay untouched are
 * taken before the clean and compared after it.
 */
#include "Stores/DiskStore.h"
#include "Stores/HistoryFile.h"
#include "Stores/HistoryStore.h"
#include "DrainWorkers.h"
#include "FakeApps.h"
#include "FakeClock.h"
#include "FakeTimers.h"
#include "FixtureHome.h"
#include "Platform/Linux/Files/LinuxTrash.h"
#include "Platform/Linux/Files/LinuxUserFiles.h"
#include "Platform/Linux/Files/TrashInfo.h"
#include "TempAppFiles.h"
#include "WaitUntil.h"

#include <QDirIterator>
#include <QScopeGuard>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using ID = CleanCategory::ID;

// The inode of the name itself, a link not being followed, or 0 if there is nothing there. An
// equal inode before and after tells a file that was moved from one that was copied.
ino_t inodeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Every name beneath a folder with its inode and contents.
QStringList snapshot(const QString& root)
{
    QStringList lines;
    // Links are listed but not entered, so a loop can't trap the walk. Hidden names and broken
    // links are included.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        // A file that can't be read counts as empty. The contents are written in hexadecimal below
        // so that any bytes fit on one line of text.
        const QByteArray data = QFileInfo(path).isFile() && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        lines << QStringLiteral("%1 %2 %3").arg(path).arg(inodeOf(path)).arg(QString::fromLatin1(data.toHex()));
    }
    // The iterator promises no order; two snapshots compare equal only once sorted.
    lines.sort();
    return lines;
}

// Every name in a folder, as bytes; the toolkit's own listing can't name what is not text.
std::vector<QByteArray> rawNames(const QByteArray& folder)
{
    std::vector<QByteArray> names;
    // A folder that can't be opened gives an empty list, the same as an empty folder.
    if (DIR* dir = ::opendir(folder.constData())) {
        while (const dirent* e = ::readdir(dir))
            if (QByteArray(e->d_name) != "." && QByteArray(e->d_name) != "..")
                names.emplace_back(e->d_name);
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The allocated bytes of the non-folders beneath a path, each file counted once whatever its names.
int64_t allocatedOnce(const QByteArray& path, QSet<QPair<dev_t, ino_t>>& seen)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return 0;
    if (!S_ISDIR(st.st_mode)) {
        // The device is part of the key because inode numbers are unique only within one file
        // system.
        const auto key = qMakePair(st.st_dev, st.st_ino);
        if (seen.contains(key))
            return 0;
        seen.insert(key);
        // st_blocks counts units of 512 bytes whatever the block size of the disk. With blocks of
        // 4096 bytes, a file of 20000 bytes takes five of them: 40 units, so 20480 bytes.
        return int64_t(st.st_blocks) * 512;
    }
    // A folder's own blocks are left out of the sum. The same set goes down through the recursion,
    // so two names of one file in different folders still count once.
    int64_t sum = 0;
    for (const QByteArray& name : rawNames(path))
        sum += allocatedOnce(path + '/' + name, seen);
    return sum;
}

// Takes the path as bytes, so that names that are not valid UTF-8 reach the disk unchanged. A
// short write fails the test, since the sizes matter later.
void writeRaw(const QByteArray& path, const QByteArray& data)
{
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path.toStdString();
    ASSERT_EQ(::write(fd, data.constData(), size_t(data.size())), ssize_t(data.size()));
    ::close(fd);
}

class DiskStoreOnDiskTest : public ::testing::Test {
protected:
    FixtureHome home;
    FakeClock clock;
    FakeTimers timers{clock};
    LinuxUserFiles files{home.folders()};
    LinuxTrash trash{home.folders(), clock};
    FakeApps apps;
    TempAppFiles appFiles;
    HistoryStore history{appFiles, clock};
    // Declared last because it works with all the members above, which must exist before it and
    // outlive it.
    DiskStore store{files, trash, apps, clock, timers, history};

    void SetUp() override
    {
        // A year ahead: every file of the fixture counts as old.
        clock.wall = QDateTime::currentDateTimeUtc().addDays(365);
        // In lower case, while the cache folder below is spelled Sorvel; the first test expects
        // that folder to be left out all the same.
        apps.own = "sorvel";
        home.put(".cache/org.example.Big/data.bin", 2'000'000);
        home.put(".cache/Sorvel/qml.cache", 2'000'000);
        home.put(".cache/tiny/a", 1000);
        home.put(".local/state/editor/log/today.log", 1'500'000);
        home.put(".local/state/editor/settings.ini", 100);
        home.put("Downloads/setup.iso", 3'000'000);
        home.put("Downloads/photo.jpg", 1'000'000);
        // Goes through the real trash, so the home starts with one genuine entry: the file and its
        // record.
        ASSERT_TRUE(trash.moveToTrash(home.put("Documents/old.txt", 5000), {home.path("Documents")}));
    }

    void scanNow()
    {
        store.scan();
        settle();
    }
    // Moves and restores are followed by this wait as well as scans, so that the next step reads a
    // list that is no longer changing.
    void settle() { ASSERT_TRUE(waitUntil([this] { return !store.isScanning(); }, 30000)); }

    void runToTheEnd(CleaningRun& run)
    {
        // The run needs two things to advance: real time, for the background work to answer, and
        // fake time, for its timers to fire. Each round gives a little of both, and the limit of
        // 200 rounds, 160 seconds on the fake clock, turns a stuck run into a failure instead of a
        // hang.
        for (int i = 0; i < 200 && !run.isFinished(); ++i) {
            waitUntil([] { return false; }, 20);
            timers.advance(0.8);
        }
        ASSERT_TRUE(run.isFinished());
    }
    // The stores' jobs may still be using the fakes: they end first.
    void TearDown() override { drainWorkers(); }
};

TEST_F(DiskStoreOnDiskTest, ScanTrashRestoreAndCleanAHome)
{
    scanNow();
    const QString big = home.path(".cache/org.example.Big");
    const QString log = home.path(".local/state/editor/log");
    const QString iso = home.path("Downloads/setup.iso");
    const QString trashed = home.path(".local/share/Trash/files/old.txt");
    // photo.jpg is missing here although the downloads list two items: being listed is not being
    // selected.
    EXPECT_EQ(store.selection(), QSet<QString>({big, log, iso, trashed}));
    EXPECT_EQ(store.category(ID::trash)->items[0].name, "old.txt");
    EXPECT_EQ(store.category(ID::caches)->items.size(), 2u); // the app's own cache and the tiny one left out
    EXPECT_EQ(store.category(ID::downloads)->items.size(), 2u);

    const ino_t inode = inodeOf(iso);
    // Only the selected download moves, hence a count of 1. The future is waited for before its
    // result is read, as asking early would block this thread.
    const DiskStore::TrashResult result = [this] {
        QFuture<DiskStore::TrashResult> f = store.trashSelected(*store.category(ID::downloads));
        EXPECT_TRUE(waitUntil([&f] { return f.isFinished(); }));
        return f.result();
    }();
    ASSERT_EQ(result.count, 1);
    EXPECT_EQ(result.moves[0].trashed, home.path(".local/share/Trash/files/setup.iso"));
    EXPECT_FALSE(QFileInfo::exists(iso));
    settle();
    history.waitForWrites();
    // Read back from the saved file, not from the store's memory: this is what would allow the
    // restore after a new launch.
    const std::vector<HistoryEntry> saved = HistoryFile::decode(appFiles.contents("history.json")).entries;
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(std::get<HistoryEntry::Undo::RestoreFiles>(saved[0].undo->value).moves[0].original, iso);

    QFuture<bool> restored = store.restore(result);
    ASSERT_TRUE(waitUntil([&restored] { return restored.isFinished(); }));
    EXPECT_TRUE(restored.result());
    // The same inode shows that the file itself came back, not a copy of it.
    EXPECT_EQ(inodeOf(iso), inode);
    EXPECT_FALSE(QFileInfo::exists(home.path(".local/share/Trash/info/setup.iso.trashinfo")));
    EXPECT_TRUE(history.entries()[0].undone);
    settle();

    // With no category named, the clean covers the selection of all of them, the restored
    // setup.iso included.
    store.startCleaning(std::nullopt);
    ASSERT_NE(store.run(), nullptr);
    runToTheEnd(*store.run());
    EXPECT_FALSE(QFileInfo::exists(big));
    EXPECT_FALSE(QFileInfo::exists(log));
    // The log folder was selected, not its parent, so the settings beside it stay.
    EXPECT_TRUE(QFileInfo::exists(home.path(".local/state/editor/settings.ini")));
    EXPECT_TRUE(QFileInfo::exists(home.path(".cache/Sorvel/qml.cache")));
    EXPECT_FALSE(QFileInfo::exists(trashed));
    EXPECT_FALSE(QFileInfo::exists(home.path(".local/share/Trash/info/old.txt.trashinfo")));
    EXPECT_FALSE(QFileInfo::exists(iso));
    EXPECT_TRUE(QFileInfo::exists(home.path(".local/share/Trash/files/setup.iso")));
    EXPECT_TRUE(QFileInfo::exists(home.path("Downloads/photo.jpg")));
    // Prepending reverses the entries. In the expected list the emptied Trash comes before the
    // second move of the downloads, so setup.iso, which goes there last, is still in it at the
    // end.
    QStringList titles;
    for (const HistoryEntry& e : history.entries())
        titles.prepend(e.title);
    EXPECT_EQ(titles, QStringList({"Anciens téléchargements mis à la corbeille", "Fichiers temporaires des apps supprimés",
                                   "Corbeille vidée", "Anciens téléchargements mis à la corbeille"}));
    settle();
}

TEST_F(DiskStoreOnDiskTest, LinksSwappedInAfterTheScanReachNothingOutside)
{
    const QString sentinel = home.root() + "/sentinel";
    QDir().mkpath(sentinel + "/dir/log");
    QDir().mkpath(sentinel + "/dir2");
    // One file for each swap made below: the first stands behind a linked file, the second behind
    // a linked parent folder, the third behind a linked folder. The second keeps a log folder
    // inside so that the selected path .local/state/editor/log still resolves once its parent is a
    // link.
    for (const char* f : {"/file", "/dir/log/keep.log", "/dir2/keep.bin"}) {
        QFile file(sentinel + f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(3000, 's'));
    }
    home.put(".cache/new\nline/data", 2'000'000);
    ::symlink("/", QFile::encodeName(home.path(".cache/rootlink")).constData());
    ::symlink("loop-b", QFile::encodeName(home.path(".cache/loop-a")).constData());
    ::symlink("loop-a", QFile::encodeName(home.path(".cache/loop-b")).constData());
    // With mode 0 an ordinary user can't list this folder; the scan and the clean must still come
    // to their end. The mode is restored last, so that the home can be deleted.
    home.put(".cache/locked/data", 2'000'000);
    ::chmod(QFile::encodeName(home.path(".cache/locked")).constData(), 0);
    const QStringList before = snapshot(sentinel);

    scanNow();
    // Everything is ticked, even what is not selected by default, to give the clean its widest
    // reach.
    for (ID id : CleanCategory::allIDs)
        if (const auto category = store.category(id))
            store.setAll(true, *category);
    // Had these paths not been selected, the swaps below would prove nothing.
    ASSERT_TRUE(store.selection().contains(home.path("Downloads/setup.iso")));
    ASSERT_TRUE(store.selection().contains(home.path(".local/state/editor/log")));

    // Between the scan and the clean: a selected file, a folder on a selected item's path and a
    // selected folder become links into the sentinel tree.
    QFile::remove(home.path("Downloads/setup.iso"));
    ::symlink(QFile::encodeName(sentinel + "/file").constData(), QFile::encodeName(home.path("Downloads/setup.iso")).constData());
    QDir(home.path(".local/state/editor")).removeRecursively();
    ::symlink(QFile::encodeName(sentinel + "/dir").constData(), QFile::encodeName(home.path(".local/state/editor")).constData());
    QDir(home.path(".cache/org.example.Big")).removeRecursively();
    ::symlink(QFile::encodeName(sentinel + "/dir2").constData(), QFile::encodeName(home.path(".cache/org.example.Big")).constData());

    QFuture<DiskStore::TrashResult> moved = store.trashSelected(*store.category(ID::downloads));
    ASSERT_TRUE(waitUntil([&moved] { return moved.isFinished(); }));
    settle();
    // Ticked anew because the list may have changed after the move to the Trash.
    for (ID id : CleanCategory::allIDs)
        if (const auto category = store.category(id))
            store.setAll(true, *category);
    store.startCleaning(std::nullopt);
    ASSERT_NE(store.run(), nullptr);
    runToTheEnd(*store.run());
    settle();

    // Compares names, inodes and contents, so a file deleted, rewritten or replaced by an
    // identical copy would show.
    EXPECT_EQ(snapshot(sentinel), before);
    EXPECT_FALSE(QFileInfo::exists(home.path(".cache/new\nline")));
    EXPECT_TRUE(QFileInfo::exists("/proc/self/status"));
    ::chmod(QFile::encodeName(home.path(".cache/locked")).constData(), 0755);
}

TEST_F(DiskStoreOnDiskTest, EmptyingTheTrashTakesEveryEntryOfItAndNothingElse)
{
    const QByteArray files = QFile::encodeName(home.path(".local/share/Trash/files/"));
    const QByteArray info = QFile::encodeName(home.path(".local/share/Trash/info/"));
    const QByteArray documents = QFile::encodeName(home.path("Documents/"));
    // The temporary folder can't remove names that are not text: whatever the test leaves goes here.
    const auto sweep = qScopeGuard([&] {
        // The inner folder comes first because rmdir, after the loop, works only on an empty one.
        // Names already gone and folders met on the way make unlinkat fail, which is ignored.
        for (const QByteArray& dir : {QByteArray(files + "dossier\xe9"), files, info})
            for (const QByteArray& name : rawNames(dir))
                ::unlinkat(AT_FDCWD, (dir + '/' + name).constData(), 0);
        ::rmdir((files + "dossier\xe9").constData());
    });

    // From an old disk: a Latin-1 file with its record, and a Latin-1 folder holding another.
    writeRaw(files + "caf\xe9.txt", QByteArray(9000, 'l'));
    writeRaw(info + "caf\xe9.txt.trashinfo", TrashInfo::make(documents + "caf\xe9.txt", clock.now()));
    ASSERT_EQ(::mkdir((files + "dossier\xe9").constData(), 0755), 0);
    // A hexadecimal escape runs on for as long as hexadecimal digits follow: here the slash ends
    // it. A name with a letter from a to f right after the escape would need the literal split in
    // two.
    writeRaw(files + "dossier\xe9/note\xff", QByteArray(7000, 'n'));
    // A record whose item is gone, an item without a record and its second name, a hidden item.
    writeRaw(info + "gone.pdf.trashinfo", TrashInfo::make(documents + "gone.pdf", clock.now()));
    writeRaw(files + "no-record.bin", QByteArray(20000, 'r'));
    // Two names for one file: both must be listed, but its blocks are freed once, so they count
    // once in the total.
    ASSERT_EQ(::link((files + "no-record.bin").constData(), (files + "twin.bin").constData()), 0);
    writeRaw(files + ".hidden", QByteArray(5000, 'h'));
    // Links out of the Trash: emptying removes them, never what they point at.
    const QString keep = home.put("Documents/keep.txt", 4000, 'k');
    home.put("Documents/keepdir/inner.txt", 4000, 'k');
    ASSERT_EQ(::symlink(QFile::encodeName(keep).constData(), (files + "link-out").constData()), 0);
    ASSERT_EQ(::symlink((documents + "keepdir").constData(), (files + "dir-out").constData()), 0);
    const QStringList outside = snapshot(home.path("Documents"));

    scanNow();
    const std::optional<CleanCategory> trashed = store.category(ID::trash);
    ASSERT_TRUE(trashed);
    QStringList names;
    for (const CleanItem& item : trashed->items)
        names << item.name;
    names.sort();
    // The byte that is not valid UTF-8 shows as the replacement character. Such a name is for
    // display only and can't lead back to the file.
    const QString latin = QStringLiteral("caf") + QChar::ReplacementCharacter + QStringLiteral(".txt");
    EXPECT_EQ(names, QStringList({".hidden", latin, "dir-out", "dossier" + QString(QChar::ReplacementCharacter), "gone.pdf",
                                  "link-out", "no-record.bin", "old.txt", "twin.bin"}));
    QSet<QPair<dev_t, ino_t>> seen;
    // The records of items that are present are not counted. The one of gone.pdf is, because it is
    // all that remains of that entry. The final slash is cut as the helper adds its own.
    const int64_t expected = allocatedOnce(files.chopped(1), seen) + allocatedOnce(info + "gone.pdf.trashinfo", seen);
    EXPECT_EQ(trashed->totalSize(), expected);
    for (const CleanItem& item : trashed->items)
        EXPECT_TRUE(store.selection().contains(item.url)) << item.name.toStdString();

    ASSERT_TRUE(store.startCleaning(ID::trash));
    runToTheEnd(*store.run());
    // What the run says it freed must equal what the scan announced, the file with two names still
    // counting once.
    EXPECT_EQ(store.run()->freed(), expected);
    // Both folders are checked, since a record left without its file would come back as an entry
    // at the next scan, as gone.pdf did.
    EXPECT_EQ(rawNames(files), std::vector<QByteArray>());
    EXPECT_EQ(rawNames(info), std::vector<QByteArray>());
    EXPECT_EQ(snapshot(home.path("Documents")), outside);
    ASSERT_FALSE(history.entries().empty());
    EXPECT_EQ(history.entries().front().title, "Corbeille vidée");
    settle();
    store.scan();
    settle();
    // An empty Trash may show either as no category or as a category without items.
    EXPECT_TRUE(!store.category(ID::trash) || store.category(ID::trash)->items.empty());
}

} // namespace
