/*
 * Finds the disks beneath "/" by going from the mount table to a name in the sysfs block class,
 * then down from that name to devices that have nothing beneath them. read picks the name by
 * device number or by mount source, and addDisks follows it recursively, collecting device numbers
 * into one vector. A step that cannot be resolved adds nothing, so the result may be empty or hold
 * just the disks that were found.
 */
#include "Platform/Linux/Files/StartupDisks.h"

#include "Platform/Linux/Files/MountTable.h"
#include "Platform/Linux/Common/ProcFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <sys/sysmacros.h>

namespace {

// The mount of "/"; none when the table cannot be read or has none.
std::optional<MountTable::Mount> rootMount(const QString& procRoot)
{
    const std::optional<MountTable> table = MountTable::read(procRoot + QStringLiteral("/self/mountinfo"));
    const MountTable::Mount* root = table ? table->topmostAt(QStringLiteral("/")) : nullptr;
    return root ? std::optional(*root) : std::nullopt;
}

// The block device's name in the sysfs block class.
QString blockNamed(const QString& sysRoot, unsigned major, unsigned minor)
{
    const QDir dir(sysRoot + QStringLiteral("/class/block"));
    // Each block device has a dev file with its numbers as text, such as "8:1", so the wanted pair
    // is compared in that form.
    const QByteArray wanted = QByteArray::number(major) + ':' + QByteArray::number(minor);
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot)) {
        if (ProcFile::firstLine(dir.filePath(name) + QStringLiteral("/dev")) == wanted)
            return name;
    }
    return {};
}

// A file system on no numbered device of its own (btrfs) names its device as the source.
QString blockOfSource(const QString& sysRoot, const QString& devRoot, const QString& source)
{
    if (!source.startsWith(QStringLiteral("/dev/")))
        return {};
    // mid(4) drops "/dev" and keeps the slash, so "/dev/mapper/root" becomes devRoot plus
    // "/mapper/root". Resolving the link leads to the real node, whose last part is the name sysfs
    // uses.
    const QString node = QFileInfo(devRoot + source.mid(4)).canonicalFilePath();
    if (node.isEmpty())
        return {};
    const QString name = QFileInfo(node).fileName();
    return QFileInfo::exists(sysRoot + QStringLiteral("/class/block/") + name) ? name : QString();
}

void addDisks(const QString& sysRoot, const QString& name, int depth, std::vector<uint64_t>& disks)
{
    // The depth limit ends the recursion should the slaves lead in a circle. An empty name is how
    // the lookups above say they found nothing.
    if (depth > 8 || name.isEmpty() || name.contains(QLatin1Char('/')))
        return;
    QString device = QFileInfo(sysRoot + QStringLiteral("/class/block/") + name).canonicalFilePath();
    if (device.isEmpty())
        return;
    // A partition's sysfs folder sits inside its disk's: ".../sda/sda1" holds a partition file, so
    // its parent ".../sda" is taken.
    if (QFileInfo::exists(device + QStringLiteral("/partition")))
        device = QFileInfo(device).path();
    const QStringList slaves = QDir(device + QStringLiteral("/slaves"))
                                   .entryList(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // A device built on others is not recorded itself; those it lists as slaves are followed in
    // its place, and each may again be a partition or a stacked device.
    if (!slaves.isEmpty()) {
        for (const QString& slave : slaves)
            addDisks(sysRoot, slave, depth + 1, disks);
        return;
    }
    const std::optional<QByteArray> dev = ProcFile::firstLine(device + QStringLiteral("/dev"));
    if (!dev)
        return;
    const QList<QByteArray> numbers = dev->split(':');
    bool majorOk = false;
    bool minorOk = false;
    const unsigned major = numbers.value(0).toUInt(&majorOk);
    const unsigned minor = numbers.value(1).toUInt(&minorOk);
    if (numbers.size() != 2 || !majorOk || !minorOk)
        return;
    const uint64_t number = StartupDisks::deviceNumber(major, minor);
    // Two partitions of one disk may both lie beneath the root, and the disk is still listed once.
    if (std::find(disks.begin(), disks.end(), number) == disks.end())
        disks.push_back(number);
}

} // namespace

uint64_t StartupDisks::deviceNumber(unsigned major, unsigned minor)
{
    return uint64_t(makedev(major, minor));
}

std::vector<uint64_t> StartupDisks::read(const QString& procRoot, const QString& sysRoot, const QString& devRoot)
{
    const std::optional<MountTable::Mount> mount = rootMount(procRoot);
    if (!mount)
        return {};
    // Major 0 belongs to numbers the kernel hands out to file systems without a block device, so
    // no sysfs entry would match it and the mount's source is used.
    const QString name = major(mount->device) != 0 ? blockNamed(sysRoot, major(mount->device), minor(mount->device))
                                                   : blockOfSource(sysRoot, devRoot, mount->source);
    std::vector<uint64_t> disks;
    addDisks(sysRoot, name, 0, disks);
    return disks;
}
