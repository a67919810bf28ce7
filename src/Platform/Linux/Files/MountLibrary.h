#pragma once

// The libmount functions the program calls, from the library opened at first use: only a worker reading
// the mount table needs them, long after the first frame, and mapping libmount with the program would
// make every start wait for it and what it pulls in.
#include <libmount.h>

#include <optional>

#define SORVEL_MOUNT_FUNCTIONS(X)                                                                          \
    X(mnt_new_table)                                                                                       \
    X(mnt_unref_table)                                                                                     \
    X(mnt_new_iter)                                                                                        \
    X(mnt_free_iter)                                                                                       \
    X(mnt_table_set_parser_errcb)                                                                          \
    X(mnt_table_parse_file)                                                                                \
    X(mnt_table_next_fs)                                                                                   \
    X(mnt_fs_get_target)                                                                                   \
    X(mnt_fs_get_source)                                                                                   \
    X(mnt_fs_get_fstype)                                                                                   \
    X(mnt_fs_get_devno)

struct MountLibrary {
#define SORVEL_MOUNT_FUNCTION(name) decltype(&::name) name = nullptr;
    SORVEL_MOUNT_FUNCTIONS(SORVEL_MOUNT_FUNCTION)
#undef SORVEL_MOUNT_FUNCTION

    // The functions of the library at `soname`; none when it cannot be opened or lacks one of them.
    [[nodiscard]] static std::optional<MountLibrary> load(const char* soname);

    // libmount as the program uses it, loaded by the first caller on any thread and never again tried;
    // null when it is unavailable.
    [[nodiscard]] static const MountLibrary* get();
};
