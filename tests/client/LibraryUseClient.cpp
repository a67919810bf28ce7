// A fresh process of the app's library that says which of the libraries the app opens at first use it
// has loaded: at its start, and again after the one use its argument names ("mounts": a mount table
// read, "launch": a desktop entry started, "backup": the backup tool's settings read). Each use fails
// harmlessly (nothing there to read or start); only the loading matters. Writes "start: NAMES" and
// "after: NAMES", the sonames space-separated.
#include "Platform/Linux/Settings/DejaDupSettings.h"
#include "Platform/Linux/Apps/GioLauncher.h"
#include "Platform/Linux/Machine/LinuxClock.h"
#include "Platform/Linux/Files/MountTable.h"

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <string>

namespace {

std::string loaded()
{
    std::string names;
    for (const char* soname : {"libgio-2.0.so.0", "libgobject-2.0.so.0", "libmount.so.1"}) {
        // Loads nothing: answers only whether the process has the library already.
        if (void* handle = dlopen(soname, RTLD_LAZY | RTLD_NOLOAD)) {
            dlclose(handle);
            names += (names.empty() ? "" : " ") + std::string(soname);
        }
    }
    return names;
}

} // namespace

int main(int argc, char** argv)
{
    std::printf("start: %s\n", loaded().c_str());
    const char* use = argc > 1 ? argv[1] : "";
    const QString nowhere = QStringLiteral("/nonexistent/sorvel");
    if (std::strcmp(use, "mounts") == 0) {
        (void)MountTable::read(nowhere);
    } else if (std::strcmp(use, "launch") == 0) {
        (void)GioLauncher::launch(nowhere + QStringLiteral(".desktop"), {}, {});
    } else if (std::strcmp(use, "backup") == 0) {
        const LinuxClock clock;
        (void)DejaDupSettings(clock, nowhere).read();
    } else {
        return 2;
    }
    std::printf("after: %s\n", loaded().c_str());
    return 0;
}
