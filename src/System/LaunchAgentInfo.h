#pragma once

#include <QString>

#include <optional>

// One background agent that starts at login, as the startup store reads it.
struct LaunchAgentInfo {
    QString label;
    QString file;
    std::optional<QString> appPath; // the application it belongs to, when one is found
    bool keepAlive = false;
    bool disabled = false; // the user switched it off
    bool programMissing = false;

    bool operator==(const LaunchAgentInfo&) const = default;
};
