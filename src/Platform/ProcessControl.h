#pragma once

#include "Platform/ProcessKey.h"

// Signals to one process, named by pid and start time: a process whose pid was taken by another one
// since it was chosen is never signalled. Each call answers whether the signal reached the process
// it names; a process that ended (or is a zombie) counts as gone.
class ProcessControl {
public:
    virtual ~ProcessControl() = default;

    // Stops the process until resumed (job-control stop).
    [[nodiscard]] virtual bool stop(const ProcessKey& process) = 0;
    // Lets a stopped process run again.
    [[nodiscard]] virtual bool resume(const ProcessKey& process) = 0;
    // Asks the process to end (it may clean up, or refuse).
    [[nodiscard]] virtual bool terminate(const ProcessKey& process) = 0;
    // Ends the process at once.
    [[nodiscard]] virtual bool kill(const ProcessKey& process) = 0;
    // True once the process no longer runs (ended, reaped, a zombie, or its pid reused).
    [[nodiscard]] virtual bool hasEnded(const ProcessKey& process) = 0;
};
