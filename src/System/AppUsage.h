#pragma once

#include "Platform/RunningApplication.h"

#include <QIcon>
#include <QString>

#include <optional>
#include <vector>

// One row of a snapshot: an app of the user, or a named background task summed from its processes.
struct AppUsage {
    enum class Kind { app, background, system };

    int32_t id = 0;
    QString name;
    std::optional<QString> bundleID;
    QIcon icon;
    Kind kind = Kind::app;
    bool isProtected = false;
    double cpu = 0;
    uint64_t memory = 0;
    std::optional<double> idleFor;
    std::optional<RunningApplication> runningApp;
    bool isMenuBarApp = false;
    double energy = 0;
    bool preventsSleep = false;
    std::optional<QString> systemNote;
    std::vector<int32_t> pids;

    // One French line on the row: what it is, or how long it has been idle.
    [[nodiscard]] QString statusNote() const;
};
