#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

// One installed app that may be uninstalled.
struct UninstallCandidate {
    QString bundleID; // also its identity in the list
    QString name;     // without ".app"
    QString url;      // the app bundle: what is measured, shown and moved
    std::optional<int64_t> size;        // none until measured, and when the measure came too late
    std::optional<QDateTime> lastUsed;  // none when the system keeps no date for it
    QString location; // where the system lists the app; its bundle is found again from here

    bool operator==(const UninstallCandidate&) const = default;
};
