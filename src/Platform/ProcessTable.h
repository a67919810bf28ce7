#pragma once

#include "Platform/ProcessRole.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// The running processes and their resource counters. listPids() opens a round: the other calls
// answer for the processes as they were when it was opened.
class ProcessTable {
public:
    // Counters of one process. Times are monotonic clock ticks (see Clock::timebase); a process is
    // the same process only while both its pid and its start time are unchanged.
    struct Usage {
        uint64_t start = 0;
        uint64_t cpuTicks = 0;   // user + system time
        uint64_t footprint = 0;  // bytes of memory the process itself holds
        uint64_t energyNj = 0;   // billed energy so far, nanojoules; 0 when the system cannot tell
    };

    virtual ~ProcessTable() = default;

    // Every pid, in the system's order. Empty when the list cannot be read.
    [[nodiscard]] virtual std::vector<int32_t> listPids() = 0;
    // Empty when the process is gone or its counters cannot be read.
    [[nodiscard]] virtual std::optional<Usage> usage(int32_t pid) = 0;
    // Full path of the executable; empty when it cannot be read.
    [[nodiscard]] virtual QString executablePath(int32_t pid) = 0;
    // The process the system holds responsible for pid (for example the app that started it);
    // empty when the system names none.
    [[nodiscard]] virtual std::optional<int32_t> responsibleFor(int32_t pid) = 0;
    // What the process does for the session or the system when it is no app's (a file indexer, the
    // display server, a system service); empty when the system says nothing of it. May wait on the
    // service manager: asked from workers only, once per process.
    [[nodiscard]] virtual std::optional<ProcessRole> role(int32_t pid) = 0;
};
