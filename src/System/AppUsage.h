#pragma once

#include "Platform/ProcessKey.h"
#include "Platform/RunningApplication.h"

#include <QIcon>
#include <QString>

#include <optional>
#include <vector>

// One row of a snapshot: an app of the user, or a background task or system item summed from its processes.
struct AppUsage {
    enum class Kind { app, background, system };

    int32_t id = 0;
    uint64_t startTime = 0; // of the `id` process: with it, names the row's process for later actions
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
    std::vector<uint64_t> starts; // the start time of each of `pids`, in the same order

    // The row's own process for as long as it lives: a reused pid is another row.
    [[nodiscard]] ProcessKey identity() const { return {id, startTime}; }

    // One French line on the row: what it is, or how long it has been idle.
    [[nodiscard]] QString statusNote() const;
};
