#pragma once

#include "Platform/Scripting.h"

// Linux desktops have no app scripting of this kind and no browser that answers it: every script
// fails, the permission is unavailable and there is no settings page. No process is started.
class LinuxScripting final : public Scripting {
public:
    std::optional<QString> run(const QString& script) override;
    Permission permission(const QString& bundleID, bool ask) override;
    bool openAutomationSettings() override;
};
