#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

// The platform's handle of one running app: what it is, and which process it is, so that a later
// action can make sure it still talks to the same process (pid plus start time).
struct RunningApplication {
    enum class ActivationPolicy { regular, accessory, prohibited };

    int32_t pid = 0;
    uint64_t startTime = 0;
    std::optional<QString> bundleID;
    std::optional<QString> localizedName;
    QString bundlePath; // where the app is installed (its bundle location); empty when unknown
    QString iconName;   // the platform's icon name; empty for none
    std::optional<QDateTime> launchDate;
    ActivationPolicy activationPolicy = ActivationPolicy::regular;
    bool isHidden = false;
    bool isActive = false;

    bool operator==(const RunningApplication&) const = default;
};
