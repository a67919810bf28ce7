/*
 * Fills a table of libmount function pointers by name, all of them or no table at all, and keeps
 * one such table for the life of the process.
 */
#include "Platform/Linux/Files/MountLibrary.h"

#include "Platform/Linux/Common/SharedLibrary.h"

std::optional<MountLibrary> MountLibrary::load(const char* soname)
{
    SharedLibrary library(soname);
    MountLibrary table;
#define SORVEL_MOUNT_RESOLVE(name) library.resolve(table.name, #name);
    SORVEL_MOUNT_FUNCTIONS(SORVEL_MOUNT_RESOLVE)
#undef SORVEL_MOUNT_RESOLVE
    if (!library.keepIfComplete())
        return std::nullopt;
    return table;
}

const MountLibrary* MountLibrary::get()
{
    static const std::optional<MountLibrary> library = load("libmount.so.1");
    return library ? &*library : nullptr;
}
