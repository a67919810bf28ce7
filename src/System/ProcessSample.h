#pragma once

#include "Platform/ProcessRole.h"

#include <QString>

#include <cstdint>
#include <optional>

// One running process in one sample. Units: bytes, percent of the whole machine, milliwatts.
struct ProcessSample {
    int32_t pid = 0;
    int32_t responsiblePID = 0; // equals pid when nobody else is responsible for it
    QString path;               // empty when it cannot be read
    QString name;               // last component of path
    // What it does for the session or the system, as the system says; empty for none.
    std::optional<ProcessRole> role;
    uint64_t memory = 0;
    double cpu = 0;
    double energy = 0;
    uint64_t startTime = 0; // with pid, identifies the process for later actions

    bool operator==(const ProcessSample&) const = default;
};
