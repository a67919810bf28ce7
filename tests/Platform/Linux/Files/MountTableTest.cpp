/*
 * Checks how a mount table is read and which mounts may hold a local trash. The captured tables
 * show one laptop in the two layouts the kernel offers, and both must give the same rows; small
 * tables written on the spot cover stacked mounts, bad lines and empty or missing files.
 * TrashPlaces is then given the same captures through UserFolders::mounts and must keep the local
 * mounts alone.
 */
#include "TestPaths.h"
#include "Platform/Linux/Files/MountTable.h"
#include "Platform/Linux/Files/TrashPlaces.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/sysmacros.h>

namespace {

const QString captured = QStringLiteral(SORVEL_FIXTURES "/mounts/");

// The laptop the two captured tables come from, as either layout must read it.
struct Expected {
    const char* target;
    const char* source;
    const char* type;
    unsigned major;
    unsigned minor;
};
// In the order of the captured tables, since rows are compared by index. Names are as they appear
// on disk: the tables write a blank as \040, a tab as \011 and a backslash as \134.
const Expected laptop[] = {
    {"/proc", "proc", "proc", 0, 21},
    {"/sys", "sysfs", "sysfs", 0, 22},
    {"/dev", "udev", "devtmpfs", 0, 5},
    {"/", "/dev/nvme0n1p2", "btrfs", 0, 31},
    {"/home", "/dev/nvme0n1p2", "btrfs", 0, 31},
    {"/boot/efi", "/dev/nvme0n1p1", "vfat", 259, 1},
    {"/tmp", "tmpfs", "tmpfs", 0, 34},
    {"/sys/fs/cgroup", "cgroup2", "cgroup2", 0, 26},
    {"/mnt/nas", "nas.local:/volume1/photos", "nfs4", 0, 45},
    {"/home/anne/serveur", "anne@serveur:/srv", "fuse.sshfs", 0, 46},
    {"/media/anne/Clé USB", "/dev/sdb1", "vfat", 8, 17},
    {"/media/anne/Sauvegarde\tdu\\lundi", "/dev/sdc1", "ext4", 8, 33},
    {"/run/user/1000", "tmpfs", "tmpfs", 0, 48},
    {"/run/user/1000/doc", "portal", "fuse.portal", 0, 49},
    {"/srv/ancien", "/dev/sda1", "ext4", 8, 1},
};

// Each call replaces the previous table in the folder. The file closes on return, so the text is
// on disk before the caller reads it. EXPECT is used because ASSERT can't leave a function that
// returns a value.
QString writeTable(const QTemporaryDir& dir, const QByteArray& text)
{
    const QString path = dir.filePath(QStringLiteral("mounts"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
}

} // namespace

TEST(MountTableTest, BothLayoutsOfOneTableReadAlikeEscapesUndone)
{
    const struct {
        const char* file;
        bool numbered; // only mountinfo gives the device numbers
    } layouts[] = {{"mountinfo", true}, {"mounts", false}};
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.file);
        const std::optional<MountTable> table = MountTable::read(captured + layout.file);
        ASSERT_TRUE(table);
        ASSERT_EQ(table->mounts.size(), std::size(laptop));
        for (size_t i = 0; i < std::size(laptop); ++i) {
            const Expected& row = laptop[i];
            SCOPED_TRACE(row.target);
            const MountTable::Mount& mount = table->mounts[i];
            EXPECT_EQ(mount.target, QString::fromUtf8(row.target));
            EXPECT_EQ(mount.source, QString::fromUtf8(row.source));
            EXPECT_EQ(mount.type, QByteArray(row.type));
            // The shorter layout has no device numbers, so each of its mounts carries 0, which
            // must not be taken for a real device.
            EXPECT_EQ(mount.device, layout.numbered ? makedev(row.major, row.minor) : dev_t(0));
        }
    }
}

TEST(MountTableTest, TheLastMountOnAPointCoversTheOthersAndABadLineIsPassedOver)
{
    QTemporaryDir dir;
    // Four lines give three mounts. The optional tags before the lone hyphen vary in number, none
    // on the first line and "shared:4" on the last, so type and source must be found from the
    // hyphen and not by a fixed position.
    const QString path = writeTable(dir, "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                         "this line is no mount\n"
                                         "2 1 0:5 / /proc rw - proc proc rw\n"
                                         "3 1 8:17 / / rw shared:4 - ext4 /dev/sdb1 rw\n");
    const std::optional<MountTable> table = MountTable::read(path);
    ASSERT_TRUE(table);
    ASSERT_EQ(table->mounts.size(), 3u);
    // Both sda1 and sdb1 sit on "/"; the later line hides the earlier, so 8:17 is the answer.
    const MountTable::Mount* root = table->topmostAt(QStringLiteral("/"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->source, "/dev/sdb1");
    EXPECT_EQ(root->device, makedev(8, 17));
    // The match is exact: "/home" lies beneath "/" but is no mount point here.
    EXPECT_EQ(table->topmostAt(QStringLiteral("/home")), nullptr);

    // A table that can't be read gives no value, while an empty one gives a table without mounts.
    EXPECT_FALSE(MountTable::read(dir.filePath(QStringLiteral("missing"))));
    const std::optional<MountTable> empty = MountTable::read(writeTable(dir, ""));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->mounts.empty());
}

// Of the fifteen rows six drop out: proc, sysfs, cgroup2, nfs4 and the two fuse mounts.
// Memory-backed ones such as "/tmp" stay. With the longest path first, a search by prefix meets
// "/home" before "/".
TEST(TrashPlacesTest, LocalMountsLeaveNetworkFuseAndKernelTablesOutInEitherLayout)
{
    // Longest first, each once; escaped blanks and backslashes are the real folder names.
    const std::vector<QString> local = {QStringLiteral("/media/anne/Sauvegarde\tdu\\lundi"),
                                        QStringLiteral("/media/anne/Clé USB"),
                                        QStringLiteral("/run/user/1000"),
                                        QStringLiteral("/srv/ancien"),
                                        QStringLiteral("/boot/efi"),
                                        QStringLiteral("/home"),
                                        QStringLiteral("/dev"),
                                        QStringLiteral("/tmp"),
                                        QStringLiteral("/")};
    for (const char* layout : {"mountinfo", "mounts"}) {
        SCOPED_TRACE(layout);
        UserFolders folders;
        folders.mounts = captured + layout;
        EXPECT_EQ(TrashPlaces(folders).localMounts(), local);
    }
    // An unreadable table leaves no local mounts rather than a guess such as "/".
    UserFolders none;
    none.mounts = captured + "missing";
    EXPECT_TRUE(TrashPlaces(none).localMounts().empty());
}
