/*
 * Reads a mount table through libmount into plain values and finds the mount that covers a given
 * mount point. read() copies each field while the library's table is alive, so the result does not
 * depend on it afterwards, and topmostAt() relies on the order read() keeps.
 */
#include "Platform/Linux/Files/MountTable.h"

#include "Platform/Linux/Files/MountLibrary.h"

#include <QFile>

#include <memory>

namespace {

// Each drop calls into libmount, which the reader has loaded before it holds anything to drop.
struct TableFree {
    void operator()(libmnt_table* table) const { MountLibrary::get()->mnt_unref_table(table); }
};
struct IterFree {
    void operator()(libmnt_iter* iter) const { MountLibrary::get()->mnt_free_iter(iter); }
};

QString pathField(const char* text)
{
    return text ? QFile::decodeName(text) : QString();
}

} // namespace

std::optional<MountTable> MountTable::read(const QString& path)
{
    const MountLibrary* libmount = MountLibrary::get();
    if (!libmount)
        return std::nullopt;
    const std::unique_ptr<libmnt_table, TableFree> table(libmount->mnt_new_table());
    const std::unique_ptr<libmnt_iter, IterFree> iter(libmount->mnt_new_iter(MNT_ITER_FORWARD));
    if (!table || !iter)
        return std::nullopt;
    // A line the parser does not understand is skipped rather than failing the whole table.
    libmount->mnt_table_set_parser_errcb(table.get(), [](libmnt_table*, const char*, int) { return 1; });
    if (libmount->mnt_table_parse_file(table.get(), QFile::encodeName(path).constData()) != 0)
        return std::nullopt;
    MountTable result;
    libmnt_fs* fs = nullptr;
    // Both the end of the table and an error give a nonzero result and end the loop. `fs` is
    // borrowed from the table and is not released here.
    while (libmount->mnt_table_next_fs(table.get(), iter.get(), &fs) == 0) {
        Mount mount;
        mount.target = pathField(libmount->mnt_fs_get_target(fs));
        mount.source = pathField(libmount->mnt_fs_get_source(fs));
        if (const char* type = libmount->mnt_fs_get_fstype(fs))
            mount.type = type;
        mount.device = libmount->mnt_fs_get_devno(fs);
        if (!mount.target.isEmpty())
            result.mounts.push_back(std::move(mount));
    }
    return result;
}

const MountTable::Mount* MountTable::topmostAt(const QString& target) const
{
    // Searching from the end finds the latest of two mounts on "/mnt". The text must match
    // exactly, and the pointer is valid only while `mounts` is unchanged.
    for (auto it = mounts.rbegin(); it != mounts.rend(); ++it) {
        if (it->target == target)
            return &*it;
    }
    return nullptr;
}
