#pragma once

#include "Platform/ProcessRole.h"

#include <QString>

#include <cstdint>
#include <optional>

// One process as one walk of the process table saw it. Times are monotonic clock ticks (see
// Clock::timebase); a process is the same process only while both its pid and its start time are
// unchanged.
struct ProcessRecord {
    int32_t pid = 0;
    uint64_t start = 0;
    uint64_t cpuTicks = 0;  // user + system time
    uint64_t footprint = 0; // bytes of memory the process itself holds
    uint64_t energyNj = 0;  // billed energy so far, nanojoules; 0 when the system cannot tell
    QString executablePath; // empty when it cannot be read
    // The process the system holds responsible for it (for example the app that started it); empty
    // when the system names none.
    std::optional<int32_t> responsible;
    // What it does for the session or the system when it is no app's (a file indexer, the display
    // server, a system service); empty when the system says nothing of it.
    std::optional<ProcessRole> role;

    bool operator==(const ProcessRecord&) const = default;
};
