#pragma once

#include "Platform/OperatingSystemVersion.h"
#include "System/BatteryStatus.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

// The raw facts of one health pass, read off the main thread; the rules judge them. Every fact that
// cannot be read carries its neutral value, so a pass always completes.
struct HealthReadings {
    struct BackupInfo {
        bool configured = false;
        std::optional<bool> automatic;
        std::optional<QDateTime> last;

        bool operator==(const BackupInfo&) const = default;
    };

    double uptime = 0;  // seconds since start-up; 0 when unknown
    uint64_t swapUsed = 0;
    std::optional<QString> smartStatus; // "Verified", "Failing", anything else is not a verdict
    // None when the machine's backup tool cannot be read at all.
    std::optional<BackupInfo> backup;
    QString model = QStringLiteral("Ordinateur");
    bool isMakersOwnChip = false;
    std::optional<QString> batteryCondition;
    std::optional<int> desktopItems; // only with Full Disk Access

    // Read on the worker with the rest, so the rules stay pure.
    std::optional<BatteryStatus> battery;
    bool isLaptop = false;
    // The running system when its releases are known to the rules; none on another system, whose own
    // name is then in systemName.
    std::optional<OperatingSystemVersion> knownRelease;
    QString systemName;
    // Each known or not: a setting the desktop does not publish is none.
    std::optional<bool> reduceTransparency;
    std::optional<bool> reduceMotion;
    // Whether the machine tells when it is warm, and when its processor is held back by heat.
    bool heatReadable = false;
    bool throttlingReadable = false;
};
