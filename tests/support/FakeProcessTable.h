#pragma once

#include "Platform/ProcessTable.h"

#include <algorithm>

// A process table filled row by row; each read() hands out the rows as they stand, in pid order. A
// process whose counters are refused is simply not a row.
class FakeProcessTable final : public ProcessTable {
public:
    std::vector<ProcessRecord> rows;
    int reads = 0;

    ProcessRecord& add(ProcessRecord record)
    {
        rows.push_back(std::move(record));
        return rows.back();
    }
    ProcessRecord* find(int32_t pid)
    {
        for (ProcessRecord& r : rows)
            if (r.pid == pid)
                return &r;
        return nullptr;
    }

    std::vector<ProcessRecord> read() override
    {
        ++reads;
        std::vector<ProcessRecord> walk = rows;
        std::stable_sort(walk.begin(), walk.end(),
                         [](const ProcessRecord& a, const ProcessRecord& b) { return a.pid < b.pid; });
        return walk;
    }
};
