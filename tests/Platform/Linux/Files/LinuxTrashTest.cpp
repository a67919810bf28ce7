/*
 * Moves real files in and out of Trash folders built under a fixture home, and checks both the
 * disk and the .trashinfo record paired with each trashed item. moveToTrash returns the item's new
 * path; putBack takes the original and trashed paths together and compares them with the record;
 * remove deletes for good. The roots passed to moveToTrash and remove limit what they may touch.
 * The last tests cover a missing data home, a second volume and names that are not valid UTF-8.
 */
#include "FakeClock.h"
#include "FixtureHome.h"
#include "Platform/Linux/Machine/LinuxClock.h"
#include "Platform/Linux/Common/FileName.h"
#include "Platform/Linux/Files/LinuxTrash.h"
#include "Platform/Linux/Files/TrashInfo.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Uses lstat, so a link gives its own inode rather than its target's. Returns 0 when the path
// cannot be examined.
ino_t inodeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// A file that cannot be opened and an empty file both give an empty array, so compare against
// non-empty content.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Members are initialised in the order they are declared: home and clock must stay above trash,
// which is built from them, and home above downloads.
class LinuxTrashTest : public ::testing::Test {
protected:
    FixtureHome home;
    FakeClock clock;
    LinuxTrash trash{home.folders(), clock};
    QStringList downloads{home.path("Downloads")};

    // Pairs an item with its record by the last part of the trashed path, which may differ from
    // the original name after a clash. It covers the home Trash only.
    QString infoOf(const QString& trashed) const
    {
        return home.path(".local/share/Trash/info/") + trashed.section('/', -1) + ".trashinfo";
    }
};

TEST_F(LinuxTrashTest, AwkwardNamesGoAndComeBack)
{
    // Each name upsets a different step: a newline could split the record's Path line, a percent
    // sign could be taken for an escape, and "a%2Fb" would turn into a path with a slash if
    // decoded once too often.
    for (const QString& name : {QStringLiteral("line\nbreak.txt"), QStringLiteral("quote\"'s.txt"),
                               QStringLiteral("100% sûr.txt"), QStringLiteral("-rf"), QStringLiteral("a%2Fb")}) {
        SCOPED_TRACE(name.toStdString());
        const QString original = home.put("Downloads/" + name, 3000, 'q');
        // The inode is kept to show below that the round trip renames the file rather than copying
        // it.
        const ino_t inode = inodeOf(original);
        const std::optional<QString> trashed = trash.moveToTrash(original, downloads);
        ASSERT_TRUE(trashed);
        EXPECT_TRUE(trashed->startsWith(home.path(".local/share/Trash/files/")));
        EXPECT_FALSE(QFileInfo::exists(original));
        EXPECT_EQ(TrashInfo::originalPath(contents(infoOf(*trashed))), QFile::encodeName(original));
        // A name with a percent sign must not stand raw in the record: "a%2Fb" has to be written
        // as "a%252Fb". For the other names this check always passes.
        EXPECT_FALSE(contents(infoOf(*trashed)).contains(QFile::encodeName(name)) && name.contains('%'));

        EXPECT_EQ(trash.putBack({original, *trashed}), Trash::PutBack::moved);
        EXPECT_EQ(inodeOf(original), inode);
        EXPECT_EQ(contents(original), QByteArray(3000, 'q'));
        EXPECT_FALSE(QFileInfo::exists(infoOf(*trashed)));
        // The item has already left the Trash, so a second undo reports missing, distinct from
        // failed.
        EXPECT_EQ(trash.putBack({original, *trashed}), Trash::PutBack::missing);
    }
    // Slashes stay as they are, while the newline, the space and the percent sign are escaped,
    // which keeps the path on one line.
    const QByteArray info = TrashInfo::make("/h/line\nbreak %.txt", clock.now());
    EXPECT_TRUE(info.contains("Path=/h/line%0Abreak%20%25.txt\n"));
    EXPECT_TRUE(info.contains("DeletionDate="));
}

TEST_F(LinuxTrashTest, SameNamesTakeFreeNamesAndARestoreNeverOverwrites)
{
    const QString original = home.put("Downloads/report.pdf", 10, 'a');
    const std::optional<QString> first = trash.moveToTrash(original, downloads);
    home.put("Downloads/report.pdf", 20, 'b');
    const std::optional<QString> second = trash.moveToTrash(original, downloads);
    ASSERT_TRUE(first && second);
    // Both came from the same path, so the second needs another name in the Trash or it would
    // replace the first.
    EXPECT_NE(*first, *second);

    home.put("Downloads/report.pdf", 30, 'c'); // the place is taken again
    EXPECT_EQ(trash.putBack({original, *first}), Trash::PutBack::failed);
    EXPECT_EQ(contents(original), QByteArray(30, 'c'));
    EXPECT_EQ(contents(*first), QByteArray(10, 'a'));
    // The record must survive a refused restore, or the item could no longer be put back once the
    // place is free.
    EXPECT_TRUE(QFileInfo::exists(infoOf(*first)));
}

TEST_F(LinuxTrashTest, AStaleUndoIsRefused)
{
    // The Trash emptied, then another file of the same name trashed from elsewhere.
    const QString a = home.put("Downloads/x.txt", 10, 'a');
    const std::optional<QString> trashedA = trash.moveToTrash(a, downloads);
    ASSERT_TRUE(trashedA);
    // The root is the files folder alone, yet the matching record in the neighbouring info folder
    // goes too.
    EXPECT_TRUE(trash.remove(*trashedA, {home.path(".local/share/Trash/files")}));
    EXPECT_FALSE(QFileInfo::exists(infoOf(*trashedA)));
    const QString b = home.put("Documents/x.txt", 10, 'b');
    const std::optional<QString> trashedB = trash.moveToTrash(b, {home.path("Documents")});
    // The rest of the test depends on this: both undo entries now name the same trashed path, and
    // only the record tells whose file lies there.
    ASSERT_EQ(trashedA, trashedB);

    // The record names Documents/x.txt while this undo asks for Downloads/x.txt, so the file must
    // not move.
    EXPECT_EQ(trash.putBack({a, *trashedA}), Trash::PutBack::failed);
    EXPECT_FALSE(QFileInfo::exists(a));
    // The refusal left the item and its record intact, so the rightful undo still works.
    EXPECT_EQ(trash.putBack({b, *trashedB}), Trash::PutBack::moved);
    EXPECT_EQ(contents(b), QByteArray(10, 'b'));
    // A path outside any Trash is never "put back".
    EXPECT_EQ(trash.putBack({home.path("Documents/y.txt"), b}), Trash::PutBack::failed);
}

TEST_F(LinuxTrashTest, ActsOnlyBeneathItsRootsAndThroughNoLink)
{
    const QString outside = home.put("Documents/keep.txt", 10);
    EXPECT_FALSE(trash.moveToTrash(outside, downloads));
    EXPECT_FALSE(trash.remove(outside, downloads));
    EXPECT_TRUE(QFileInfo::exists(outside));

    home.mkdir("Documents/inner");
    home.put("Documents/inner/keep.txt", 10);
    ::symlink(QFile::encodeName(home.path("Documents/inner")).constData(),
              QFile::encodeName(home.path("Downloads/via")).constData());
    // The path text starts with the root, but its middle part is a link leading out of it.
    EXPECT_FALSE(trash.moveToTrash(home.path("Downloads/via/keep.txt"), downloads));
    EXPECT_FALSE(trash.remove(home.path("Downloads/via/keep.txt"), downloads));
    // Comparing path prefixes would accept this one, since ".." leaves the root only when the path
    // is resolved.
    EXPECT_FALSE(trash.remove(home.path("Downloads/../Documents/inner/keep.txt"), downloads));
    EXPECT_TRUE(QFileInfo::exists(home.path("Documents/inner/keep.txt")));

    // The link itself may go; what it points at stays.
    EXPECT_TRUE(trash.remove(home.path("Downloads/via"), downloads));
    EXPECT_TRUE(QFileInfo::exists(home.path("Documents/inner/keep.txt")));
}

TEST_F(LinuxTrashTest, DeletingAFolderRemovesItAllAndATrashEntryItsRecord)
{
    home.put("Downloads/tree/a/b/c.txt", 10);
    ::symlink("/", QFile::encodeName(home.path("Downloads/tree/root")).constData());
    // The tree holds a link to "/": it has to be unlinked as an entry, never walked into.
    EXPECT_TRUE(trash.remove(home.path("Downloads/tree"), downloads));
    EXPECT_FALSE(QFileInfo::exists(home.path("Downloads/tree")));
    EXPECT_TRUE(QFileInfo::exists("/proc/self"));

    const std::optional<QString> trashed = trash.moveToTrash(home.put("Downloads/gone.txt"), downloads);
    ASSERT_TRUE(trashed);
    EXPECT_TRUE(trash.remove(*trashed, {home.path(".local/share/Trash/files")}));
    EXPECT_FALSE(QFileInfo::exists(*trashed));
    EXPECT_FALSE(QFileInfo::exists(infoOf(*trashed)));
}

TEST(LinuxTrash, WithoutADataHomeTheTrashIsMadeInTheHome)
{
    FixtureHome home;
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    const QByteArray oldHome = qgetenv("HOME"), oldData = qgetenv("XDG_DATA_HOME");
    // The environment is changed only while forThisUser() works out the folders, then restored so
    // that later tests see the old values.
    qputenv("HOME", QFile::encodeName(home.home()));
    qunsetenv("XDG_DATA_HOME");
    UserFolders folders = UserFolders::forThisUser();
    qputenv("HOME", oldHome);
    if (!oldData.isNull())
        qputenv("XDG_DATA_HOME", oldData);
    // An empty current directory exposes a relative or empty data path, because anything created
    // from one would land here.
    QDir::setCurrent(work.path());
    // Removes .local/share and then its parents while they are empty, so the Trash has to create
    // the whole chain.
    QDir().rmpath(home.path(".local/share"));
    EXPECT_EQ(folders.dataHome, home.path(".local/share"));

    LinuxClock clock;
    LinuxTrash trash(folders, clock);
    const QString file = home.put("Downloads/f.txt");
    const std::optional<QString> trashed = trash.moveToTrash(file, {home.path("Downloads")});
    // Restored before the assertion, which leaves the function on failure.
    QDir::setCurrent(previous);
    ASSERT_TRUE(trashed);
    EXPECT_EQ(*trashed, home.path(".local/share/Trash/files/f.txt"));
    EXPECT_TRUE(QDir(work.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
    struct stat st {};
    ::lstat(QFile::encodeName(home.path(".local/share/Trash")).constData(), &st);
    // The Trash is open to its owner only. If lstat failed, the zeroed struct would give mode 0
    // and fail here too.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(LinuxTrash, AFileOnAnotherVolumeGoesToThatVolumesTrash)
{
    FixtureHome home;
    struct stat shm {};
    struct stat mine {};
    // Equal device numbers mean one file system, where the file would go to the home Trash and
    // this test would prove nothing.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(QFile::encodeName(home.home()).constData(), &mine) != 0
        || shm.st_dev == mine.st_dev)
        GTEST_SKIP() << "/dev/shm is no volume of its own here";
    UserFolders folders = home.folders();
    // The real mount table is needed for the Trash to find the volume that holds /dev/shm.
    folders.mounts = QStringLiteral("/proc/self/mounts");
    FakeClock clock;
    LinuxTrash trash(folders, clock);
    QTemporaryDir place(QStringLiteral("/dev/shm/sorvel-trash-XXXXXX"));
    const QString trashDir = "/dev/shm/.Trash-" + QString::number(::getuid());
    // Remembers whether the user already had a Trash on this volume; the cleanup at the end
    // deletes it only if this test created it.
    const bool hadTrash = QFileInfo::exists(trashDir);
    const QString file = place.filePath("on volume.txt");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("v");
    }
    const std::optional<QString> trashed = trash.moveToTrash(file, {place.path()});
    ASSERT_TRUE(trashed);
    EXPECT_TRUE(trashed->startsWith(trashDir + "/files/"));
    const QString info = trashDir + "/info/" + trashed->section('/', -1) + ".trashinfo";
    // On a volume's own Trash the record holds the path relative to the mount point, so
    // "/dev/shm/" is cut off before comparing.
    EXPECT_EQ(TrashInfo::originalPath(contents(info)), QFile::encodeName(file.mid(QStringLiteral("/dev/shm/").size())));
    EXPECT_EQ(trash.putBack({file, *trashed}), Trash::PutBack::moved);
    EXPECT_EQ(contents(file), "v");
    if (!hadTrash)
        QDir(trashDir).removeRecursively();
}

TEST_F(LinuxTrashTest, EmptyingReachesNamesThatAreNotTextAndRecordsWithoutTheirItem)
{
    const QString files = home.path(".local/share/Trash/files");
    const QString info = home.path(".local/share/Trash/info");
    ASSERT_TRUE(QDir().mkpath(files) && QDir().mkpath(info));
    const QStringList roots{files, info};
    // Creates the file through plain system calls with raw bytes, so no string conversion can
    // change the name.
    const auto make = [](const QByteArray& path) {
        ::close(::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
        struct stat st {};
        return ::lstat(path.constData(), &st) == 0;
    };

    const QByteArray latin = "r\xe9sum\xe9.txt";
    ASSERT_TRUE(make(QFile::encodeName(files) + '/' + latin));
    ASSERT_TRUE(make(QFile::encodeName(info) + '/' + latin + ".trashinfo"));
    // FileName::decode keeps the stray bytes so that they can be encoded back to the same name on
    // disk.
    EXPECT_TRUE(trash.remove(files + '/' + FileName::decode(latin), roots));
    struct stat st {};
    EXPECT_NE(::lstat((QFile::encodeName(files) + '/' + latin).constData(), &st), 0);
    EXPECT_NE(::lstat((QFile::encodeName(info) + '/' + latin + ".trashinfo").constData(), &st), 0);
    // The same name read as text by the toolkit names another file, which is not there.
    EXPECT_FALSE(trash.remove(files + '/' + QFile::decodeName(latin), roots));

    // A record goes on its own only while its item is not in the Trash.
    home.put(".local/share/Trash/files/back.txt", 10);
    home.put(".local/share/Trash/info/back.txt.trashinfo", 10);
    // Deleting this record would leave back.txt in the Trash with no trace of where it came from.
    EXPECT_FALSE(trash.remove(info + "/back.txt.trashinfo", roots));
    EXPECT_TRUE(QFileInfo::exists(info + "/back.txt.trashinfo"));
    ASSERT_TRUE(QFile::remove(files + "/back.txt"));
    // With the item gone the record is an orphan and may go. Its content is only filler, so the
    // decision does not need a readable record.
    EXPECT_TRUE(trash.remove(info + "/back.txt.trashinfo", roots));
    EXPECT_FALSE(QFileInfo::exists(info + "/back.txt.trashinfo"));
}

} // namespace
