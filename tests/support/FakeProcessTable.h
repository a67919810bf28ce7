#pragma once

#include "Platform/ProcessTable.h"

#include <map>

// A process table filled row by row. A row without usage plays a process whose counters are refused.
class FakeProcessTable final : public ProcessTable {
public:
    struct Row {
        int32_t pid = 0;
        std::optional<Usage> usage;
        QString path;
        std::optional<int32_t> responsible;
        std::optional<ProcessRole> role;
    };

    std::vector<Row> rows;
    std::map<int32_t, int> pathReads;

    Row& add(int32_t pid, Usage usage, QString path = {}, std::optional<int32_t> responsible = {})
    {
        rows.push_back({pid, usage, std::move(path), responsible, std::nullopt});
        return rows.back();
    }
    Row* find(int32_t pid)
    {
        for (Row& r : rows)
            if (r.pid == pid)
                return &r;
        return nullptr;
    }

    std::vector<int32_t> listPids() override
    {
        std::vector<int32_t> pids;
        for (const Row& r : rows)
            pids.push_back(r.pid);
        return pids;
    }
    std::optional<Usage> usage(int32_t pid) override
    {
        const Row* r = find(pid);
        return r ? r->usage : std::nullopt;
    }
    QString executablePath(int32_t pid) override
    {
        ++pathReads[pid];
        const Row* r = find(pid);
        return r ? r->path : QString();
    }
    std::optional<int32_t> responsibleFor(int32_t pid) override
    {
        const Row* r = find(pid);
        return r ? r->responsible : std::nullopt;
    }
    std::optional<ProcessRole> role(int32_t pid) override
    {
        const Row* r = find(pid);
        return r ? r->role : std::nullopt;
    }
};
