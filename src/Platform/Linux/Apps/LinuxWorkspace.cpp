/*
 * Reports failure for every address and file without looking at it.
 */
#include "Platform/Linux/Apps/LinuxWorkspace.h"

bool LinuxWorkspace::openAddress(const QString& /*address*/)
{
    return false;
}

bool LinuxWorkspace::openFile(const QString& /*path*/)
{
    return false;
}
