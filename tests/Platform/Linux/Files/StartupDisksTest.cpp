/*
 * Checks the way from the mounted root file system down to the whole disks beneath it. BlockTree
 * lays out proc, sys and dev folders that stand in for the machine's own, and StartupDisks::read
 * gets these three paths and returns device numbers. Devices, links and the mount table have to be
 * in place before read() is called. Expected results are ordered lists, so the order of the disks
 * counts too.
 */
#include "TestPaths.h"
#include "Platform/Linux/Files/StartupDisks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A small machine: sysfs block devices (disks with partitions, device-mapper and RAID devices with
// their slaves), /dev nodes and the mount table, in a temporary folder.
class BlockTree {
public:
    QString root() const { return m_dir.path(); }
    QString proc() const { return root() + "/proc"; }
    QString sys() const { return root() + "/sys"; }
    QString dev() const { return root() + "/dev"; }

    // Creates missing parent folders and replaces an existing file. A failed ASSERT ends this
    // helper alone; the test is marked as failed but runs on.
    void write(const QString& path, const QByteArray& text)
    {
        QDir().mkpath(QFileInfo(root() + "/" + path).path());
        QFile file(root() + "/" + path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // The target is stored as given, so a relative one resolves from the link's own folder:
    // "../dm-0" in dev/mapper leads to dev/dm-0.
    void link(const QString& target, const QString& path)
    {
        QDir().mkpath(QFileInfo(root() + "/" + path).path());
        ASSERT_TRUE(QFile::link(target, root() + "/" + path));
    }
    // A device in sysfs under `parent` (a disk for a partition) and its class entry.
    void device(const QString& name, const QByteArray& numbers, const QString& parent = {}, bool partition = false,
                const QStringList& slaves = {})
    {
        // A partition lies inside its disk's folder, as in sys/devices/block/sda/sda1, so the
        // parent folder is what names the disk.
        const QString place = parent.isEmpty() ? "sys/devices/block/" + name : "sys/devices/block/" + parent + "/" + name;
        write(place + "/dev", numbers + "\n");
        // This file marks a partition as such; a whole disk has none.
        if (partition)
            write(place + "/partition", "1\n");
        QDir().mkpath(root() + "/" + place + "/slaves");
        // Four steps up from sys/devices/block/dm-0/slaves is sys, so the link reaches
        // sys/class/block/sda3. The depth fits a device without a parent, so slaves go with an
        // empty parent.
        for (const QString& slave : slaves)
            link("../../../../class/block/" + slave, place + "/slaves/" + slave);
        link(root() + "/" + place, "sys/class/block/" + name);
        // An empty plain file takes the place of the node, which needs no root rights. The numbers
        // come from sysfs.
        write("dev/" + name, "");
    }
    // Adds to the table and rewrites it whole, so a second call stacks another root over the
    // first.
    void mountRoot(const QByteArray& numbers, const QByteArray& type, const QByteArray& source)
    {
        m_mounts += "1 0 " + numbers + " / / rw,relatime - " + type + " " + source + " rw\n"
                    "2 1 0:5 / /proc rw - proc proc rw\n";
        write("proc/self/mountinfo", m_mounts);
    }
    std::vector<uint64_t> read() const { return StartupDisks::read(proc(), sys(), dev()); }

private:
    QTemporaryDir m_dir;
    QByteArray m_mounts;
};

// SCSI disks have sixteen minor numbers each, so the second disk starts at 8:16 and its first
// partition is 8:17.
const uint64_t sda = StartupDisks::deviceNumber(8, 0);
const uint64_t sdb = StartupDisks::deviceNumber(8, 16);

void disks(BlockTree& tree)
{
    tree.device("sda", "8:0");
    tree.device("sda1", "8:1", "sda", true);
    tree.device("sda2", "8:2", "sda", true);
    tree.device("sda3", "8:3", "sda", true);
    tree.device("sdb", "8:16");
    tree.device("sdb1", "8:17", "sdb", true);
}

} // namespace

TEST(StartupDisksTest, TheRootFileSystemLeadsToItsDisks)
{
    // Device-mapper and RAID devices are followed through their slaves: 254:0 is dm-0, its slave
    // sda3 lies in sda, so the answer is sda. A btrfs root has an anonymous number such as 0:33
    // that sysfs doesn't list, so its source is followed instead: /dev/mapper/cryptroot links to
    // dm-0 and ends at sda as well. Where neither way leads to a known device, the answer is
    // empty.
    const struct {
        const char* name;
        QByteArray numbers;
        QByteArray type;
        QByteArray source;
        std::vector<uint64_t> disks;
    } rows[] = {
        {"partition", "8:1", "ext4", "/dev/sda1", {sda}},
        {"whole disk", "8:16", "ext4", "/dev/sdb", {sdb}},
        {"dm-crypt", "254:0", "ext4", "/dev/mapper/cryptroot", {sda}},
        {"LVM over two disks", "254:1", "ext4", "/dev/mapper/vg-root", {sda, sdb}},
        {"md RAID1", "9:0", "ext4", "/dev/md0", {sda, sdb}},
        {"btrfs, named by its source", "0:33", "btrfs", "/dev/mapper/cryptroot", {sda}},
        {"btrfs on a partition", "0:34", "btrfs", "/dev/sdb1", {sdb}},
        {"overlay", "0:40", "overlay", "overlay", {}},
        {"a source outside /dev", "0:41", "btrfs", "/tmp/image", {}},
        {"a device sysfs does not list", "8:99", "ext4", "/dev/sdz", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        BlockTree tree;
        disks(tree);
        tree.device("dm-0", "254:0", {}, false, {"sda3"});
        tree.device("dm-1", "254:1", {}, false, {"sda2", "sdb1"});
        tree.device("md0", "9:0", {}, false, {"sda1", "sdb1"});
        tree.link("../dm-0", "dev/mapper/cryptroot");
        tree.link("../dm-1", "dev/mapper/vg-root");
        tree.mountRoot(row.numbers, row.type, row.source);
        EXPECT_EQ(tree.read(), row.disks);
    }
}

TEST(StartupDisksTest, TheLastMountOfRootWinsAndAMissingTableTellsNothing)
{
    BlockTree tree;
    disks(tree);
    // Nothing has been mounted yet, so there is no mountinfo file, and the result is an empty
    // list.
    EXPECT_TRUE(tree.read().empty());
    tree.mountRoot("8:1", "ext4", "/dev/sda1");
    tree.mountRoot("8:17", "ext4", "/dev/sdb1");
    // The second root is 8:17, which is sdb1 and so belongs to sdb; sda must not be left in the
    // result.
    EXPECT_EQ(tree.read(), std::vector<uint64_t>{sdb});
}

TEST(StartupDisksTest, ACapturedTableWithTaggedMountsAndSubvolumesLeadsToItsDisk)
{
    // The table of a laptop: optional tags between the fields, the root a btrfs subvolume named by its
    // device, other disks mounted elsewhere.
    QFile captured(QStringLiteral(SORVEL_FIXTURES "/mounts/mountinfo"));
    ASSERT_TRUE(captured.open(QIODevice::ReadOnly));
    BlockTree tree;
    disks(tree);
    // The root of the captured table has number 0:31 and source /dev/nvme0n1p2, so its disk is
    // nvme0n1, 259:0. The same table mounts /dev/sda1 elsewhere, and sda exists in this tree, so a
    // reader that took in each mounted disk would return it too.
    tree.device("nvme0n1", "259:0");
    tree.device("nvme0n1p1", "259:1", "nvme0n1", true);
    tree.device("nvme0n1p2", "259:2", "nvme0n1", true);
    tree.write("proc/self/mountinfo", captured.readAll());
    EXPECT_EQ(tree.read(), std::vector<uint64_t>{StartupDisks::deviceNumber(259, 0)});
}
