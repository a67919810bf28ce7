/*
 * Refuses every scripting request with a fixed answer, whatever script, bundle or ask flag
 * arrives.
 */
#include "Platform/Linux/Apps/LinuxScripting.h"

std::optional<QString> LinuxScripting::run(const QString&)
{
    return std::nullopt;
}

Scripting::Permission LinuxScripting::permission(const QString&, bool)
{
    return Permission::unavailable;
}

bool LinuxScripting::openAutomationSettings()
{
    return false;
}
