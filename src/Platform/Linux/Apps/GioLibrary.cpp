/*
 * Fills a table of GIO function pointers at run time and shares one copy process-wide.
 */
#include "Platform/Linux/Apps/GioLibrary.h"

#include "Platform/Linux/Common/SharedLibrary.h"

std::optional<GioLibrary> GioLibrary::load(const char* soname)
{
    SharedLibrary library(soname);
    GioLibrary table;
// The member's name doubles as the symbol looked up, so the two cannot differ.
#define SORVEL_GIO_RESOLVE(name) library.resolve(table.name, #name);
    SORVEL_GIO_FUNCTIONS(SORVEL_GIO_RESOLVE)
#undef SORVEL_GIO_RESOLVE
    if (!library.keepIfComplete())
        return std::nullopt;
    return table;
}

const GioLibrary* GioLibrary::get()
{
    static const std::optional<GioLibrary> library = load("libgio-2.0.so.0");
    return library ? &*library : nullptr;
}
