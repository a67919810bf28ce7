#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// The whole disks the root file system lives on, as device numbers: the mount of "/" in the mount
// table, its partition's disk, and through device-mapper, LVM or software RAID the disks beneath.
// The roots are parameters so tests read fixture trees. Blocks: workers only.
namespace StartupDisks {

// None when "/" is not on a block device (an overlay, a network file system) or cannot be read.
[[nodiscard]] std::vector<uint64_t> read(const QString& procRoot, const QString& sysRoot, const QString& devRoot);

// The kernel's device number of a major and minor pair, as the disk service reports it.
[[nodiscard]] uint64_t deviceNumber(unsigned major, unsigned minor);

} // namespace StartupDisks
