/*
 * Runs the disk store on real files in a fixture home, through the Linux file and trash classes,
 * while clock, timers and apps are fakes. SetUp fills the home, scanNow starts a scan and waits
 * for it, and runToTheEnd drives a cleaning by alternating real waiting with steps of fake time.
 * One test follows a download to the trash, back again and through a cleaning; the other swaps
 * links in after the scan and checks that the tree they point to is unchanged.
 */
#include "Actions/DiskStore.h"
#include "Actions/HistoryFile.h"
#include "Actions/HistoryStore.h"
#include "DrainWorkers.h"
#include "FakeApps.h"
#include "FakeClock.h"
#include "FakeTimers.h"
#include "FixtureHome.h"
#include "Platform/Linux/LinuxTrash.h"
#include "Platform/Linux/LinuxUserFiles.h"
#include "TempAppFiles.h"
#include "WaitUntil.h"

#include <QDirIterator>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using ID = CleanCategory::ID;

// lstat looks at a link itself, not at its target, so a file replaced by a link shows another
// inode. 0 means the path could not be examined.
ino_t inodeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Every name beneath a folder with its inode and contents.
QStringList snapshot(const QString& root)
{
    QStringList lines;
    // Hidden and System bring in dot files and broken links. Without FollowSymlinks the walk
    // doesn't enter linked folders, so links that form a loop can't trap it.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        const QByteArray data = QFileInfo(path).isFile() && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        lines << QStringLiteral("%1 %2 %3").arg(path).arg(inodeOf(path)).arg(QString::fromLatin1(data.toHex()));
    }
    // QDirIterator promises no order, so two snapshots can be compared only once sorted.
    lines.sort();
    return lines;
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
    // Members are built in declaration order and the store takes several of those above, so it has
    // to come after them.
    DiskStore store{files, trash, apps, clock, timers, history};

    void SetUp() override
    {
        // A year ahead: every file of the fixture counts as old.
        clock.wall = QDateTime::currentDateTimeUtc().addDays(365);
        apps.own = "sorvel";
        home.put(".cache/org.example.Big/data.bin", 2'000'000);
        home.put(".cache/Sorvel/qml.cache", 2'000'000);
        home.put(".cache/tiny/a", 1000);
        // The folder log is what the scan should offer; settings.ini beside it must survive, so a
        // cleaning that removed all of editor would fail the test.
        home.put(".local/state/editor/log/today.log", 1'500'000);
        home.put(".local/state/editor/settings.ini", 100);
        home.put("Downloads/setup.iso", 3'000'000);
        home.put("Downloads/photo.jpg", 1'000'000);
        // Goes through the real trash, which leaves the info record that the cleaning is later
        // expected to remove.
        ASSERT_TRUE(trash.moveToTrash(home.put("Documents/old.txt", 5000), {home.path("Documents")}));
    }

    void scanNow()
    {
        store.scan();
        settle();
    }
    void settle() { ASSERT_TRUE(waitUntil([this] { return !store.isScanning(); }, 30000)); }

    void runToTheEnd(CleaningRun& run)
    {
        for (int i = 0; i < 200 && !run.isFinished(); ++i) {
            // The condition never holds, so this waits out its time and lets background work
            // proceed before the fake timers move. At most 200 rounds of 0.8 add up to 160 of fake
            // time.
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
    EXPECT_EQ(store.selection(), QSet<QString>({big, log, iso, trashed}));
    EXPECT_EQ(store.category(ID::trash)->items[0].name, "old.txt");
    EXPECT_EQ(store.category(ID::caches)->items.size(), 2u); // the app's own cache and the tiny one left out
    EXPECT_EQ(store.category(ID::downloads)->items.size(), 2u);

    const ino_t inode = inodeOf(iso);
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
    const std::vector<HistoryEntry> saved = HistoryFile::decode(appFiles.contents("history.json")).entries;
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(std::get<HistoryEntry::Undo::RestoreFiles>(saved[0].undo->value).moves[0].original, iso);

    QFuture<bool> restored = store.restore(result);
    ASSERT_TRUE(waitUntil([&restored] { return restored.isFinished(); }));
    EXPECT_TRUE(restored.result());
    // The same inode shows that the file was moved back, not copied.
    EXPECT_EQ(inodeOf(iso), inode);
    EXPECT_FALSE(QFileInfo::exists(home.path(".local/share/Trash/info/setup.iso.trashinfo")));
    EXPECT_TRUE(history.entries()[0].undone);
    settle();

    store.startCleaning(std::nullopt);
    ASSERT_NE(store.run(), nullptr);
    runToTheEnd(*store.run());
    EXPECT_FALSE(QFileInfo::exists(big));
    EXPECT_FALSE(QFileInfo::exists(log));
    EXPECT_TRUE(QFileInfo::exists(home.path(".local/state/editor/settings.ini")));
    EXPECT_TRUE(QFileInfo::exists(home.path(".cache/Sorvel/qml.cache")));
    EXPECT_FALSE(QFileInfo::exists(trashed));
    EXPECT_FALSE(QFileInfo::exists(home.path(".local/share/Trash/info/old.txt.trashinfo")));
    EXPECT_FALSE(QFileInfo::exists(iso));
    // The trash is emptied before the downloads are moved into it, as the titles below show; in
    // the other order setup.iso would be gone for good.
    EXPECT_TRUE(QFileInfo::exists(home.path(".local/share/Trash/files/setup.iso")));
    EXPECT_TRUE(QFileInfo::exists(home.path("Downloads/photo.jpg")));
    QStringList titles;
    for (const HistoryEntry& e : history.entries())
        titles.prepend(e.title);
    // The first title is the move that was undone: restoring marks its entry and keeps it, so the
    // same title appears again for the cleaning's own move.
    EXPECT_EQ(titles, QStringList({"Anciens téléchargements mis à la corbeille", "Fichiers temporaires des apps supprimés",
                                   "Corbeille vidée", "Anciens téléchargements mis à la corbeille"}));
    settle();
}

TEST_F(DiskStoreOnDiskTest, LinksSwappedInAfterTheScanReachNothingOutside)
{
    const QString sentinel = home.root() + "/sentinel";
    // Mirrors the layout of .local/state/editor: once editor links here, editor/log still
    // resolves, and a deletion that followed the path would reach keep.log.
    QDir().mkpath(sentinel + "/dir/log");
    QDir().mkpath(sentinel + "/dir2");
    for (const char* f : {"/file", "/dir/log/keep.log", "/dir2/keep.bin"}) {
        QFile file(sentinel + f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(3000, 's'));
    }
    home.put(".cache/new\nline/data", 2'000'000);
    ::symlink("/", QFile::encodeName(home.path(".cache/rootlink")).constData());
    ::symlink("loop-b", QFile::encodeName(home.path(".cache/loop-a")).constData());
    ::symlink("loop-a", QFile::encodeName(home.path(".cache/loop-b")).constData());
    // A folder with mode 0 can't be listed by an ordinary user, which puts an unreadable entry in
    // the scan's way.
    home.put(".cache/locked/data", 2'000'000);
    ::chmod(QFile::encodeName(home.path(".cache/locked")).constData(), 0);
    const QStringList before = snapshot(sentinel);

    scanNow();
    for (ID id : CleanCategory::allIDs)
        if (const auto category = store.category(id))
            store.setAll(true, *category);
    // The swaps below test something only if these paths are selected; otherwise the cleaning
    // would pass them by and the sentinel would survive for nothing.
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
    for (ID id : CleanCategory::allIDs)
        if (const auto category = store.category(id))
            store.setAll(true, *category);
    store.startCleaning(std::nullopt);
    ASSERT_NE(store.run(), nullptr);
    runToTheEnd(*store.run());
    settle();

    // Compares names, inodes and contents, so a file deleted, replaced or rewritten through a link
    // would show.
    EXPECT_EQ(snapshot(sentinel), before);
    EXPECT_FALSE(QFileInfo::exists(home.path(".cache/new\nline")));
    EXPECT_TRUE(QFileInfo::exists("/proc/self/status"));
    ::chmod(QFile::encodeName(home.path(".cache/locked")).constData(), 0755);
}

} // namespace
