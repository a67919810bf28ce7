#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <sys/types.h>
#include <vector>

// A mount table as the kernel lists it, in either of its layouts (/proc/self/mountinfo, or the older
// /proc/self/mounts), in the kernel's order. The path is a parameter so tests read captured tables.
// Blocks: workers only.
struct MountTable {
    struct Mount {
        QString target;  // the mount point
        QString source;  // the device or share mounted there, as the table names it
        QByteArray type; // the file system type
        dev_t device = 0; // the device number st_dev reports beneath; 0 when the layout does not tell

        bool operator==(const Mount&) const = default;
    };

    std::vector<Mount> mounts;

    // None when the table cannot be read. A line that does not read as a mount is passed over.
    [[nodiscard]] static std::optional<MountTable> read(const QString& path);

    // The last mount on `target`: a later mount covers the earlier ones.
    [[nodiscard]] const Mount* topmostAt(const QString& target) const;
};
