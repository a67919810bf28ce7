#pragma once

#include "Platform/StartupItems.h"
#include "System/LaunchAgentInfo.h"
#include "Platform/LoginItemInfo.h"

#include <optional>
#include <vector>

// Reads, without changing anything, what opens when the user logs in: the agents that start at login
// (the system's own left out) and the user's login items. Blocking: call it from a worker.
class StartupScanner {
public:
    explicit StartupScanner(StartupItems& items)
        : m_items(items)
    {
    }

    [[nodiscard]] std::vector<LaunchAgentInfo> launchAgents();
    // None when the login items cannot be listed; empty when there are none.
    [[nodiscard]] std::optional<std::vector<LoginItemInfo>> loginItems() { return m_items.loginItems(); }

    // The application bundle a program lies in: its text up to the first ".app/", plus ".app".
    [[nodiscard]] static std::optional<QString> bundleOfProgram(const QString& program);

private:
    [[nodiscard]] std::optional<QString> appPath(const StartupItems::AgentRecord& record);

    StartupItems& m_items;
};
