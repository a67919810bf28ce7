#pragma once

#include "Platform/ProcessRecord.h"

#include <vector>

// The running processes and their resource counters.
class ProcessTable {
public:
    virtual ~ProcessTable() = default;

    // Every process of one walk, in pid order: the counters as they are now, and what stays while a
    // process runs (its path, its responsible process, its role), learnt once per process. A process
    // whose counters cannot be read is left out; empty when the list cannot be read. May wait on the
    // service manager for a new process's role: called from workers only, one caller at a time.
    [[nodiscard]] virtual std::vector<ProcessRecord> read() = 0;
};
