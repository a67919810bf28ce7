/*
 * Parses a mount table file with libmount into plain values, and finds the mount that covers a
 * path by searching them from the end.
 */
#include "Platform/Linux/MountTable.h"

#include <QFile>

#include <libmount.h>

#include <memory>

namespace {

struct TableFree {
    void operator()(libmnt_table* table) const { mnt_unref_table(table); }
};
struct IterFree {
    void operator()(libmnt_iter* iter) const { mnt_free_iter(iter); }
};

QString pathField(const char* text)
{
    return text ? QFile::decodeName(text) : QString();
}

} // namespace

std::optional<MountTable> MountTable::read(const QString& path)
{
    const std::unique_ptr<libmnt_table, TableFree> table(mnt_new_table());
    const std::unique_ptr<libmnt_iter, IterFree> iter(mnt_new_iter(MNT_ITER_FORWARD));
    if (!table || !iter)
        return std::nullopt;
    // A line the parser does not understand is skipped rather than failing the whole table.
    mnt_table_set_parser_errcb(table.get(), [](libmnt_table*, const char*, int) { return 1; });
    if (mnt_table_parse_file(table.get(), QFile::encodeName(path).constData()) != 0)
        return std::nullopt;
    MountTable result;
    // Each entry belongs to the table, so it is not released here and must not be used after the
    // table goes.
    libmnt_fs* fs = nullptr;
    // The call returns 0 for an entry, 1 at the end and a negative value on error, so an error
    // also ends the loop and keeps the entries gathered so far.
    while (mnt_table_next_fs(table.get(), iter.get(), &fs) == 0) {
        Mount mount;
        mount.target = pathField(mnt_fs_get_target(fs));
        mount.source = pathField(mnt_fs_get_source(fs));
        if (const char* type = mnt_fs_get_fstype(fs))
            mount.type = type;
        mount.device = mnt_fs_get_devno(fs);
        if (!mount.target.isEmpty())
            result.mounts.push_back(std::move(mount));
    }
    return result;
}

const MountTable::Mount* MountTable::topmostAt(const QString& target) const
{
    // Later mounts hide earlier ones on the same target: if entries 3 and 7 share it, 7 is
    // returned. The pointer refers into mounts and lasts only while that list is unchanged.
    for (auto it = mounts.rbegin(); it != mounts.rend(); ++it) {
        if (it->target == target)
            return &*it;
    }
    return nullptr;
}
