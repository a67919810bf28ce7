#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

// One installed app that may be uninstalled.
struct UninstallCandidate {
    QString bundleID; // also its identity in the list
    QString name;     // without ".app"
    QString url;      // the app bundle
    std::optional<int64_t> size;        // none until measured, and when the measure came too late
    std::optional<QDateTime> lastUsed;  // none when the system keeps no date for it

    bool operator==(const UninstallCandidate&) const = default;
};
