#pragma once

#include "Platform/ProcessControl.h"

#include <map>
#include <utility>
#include <vector>

// Processes as a table: each known process is running, stopped or ended; every call is recorded.
// A signal to a process the table does not hold (or holds with another start time) fails.
class FakeProcessControl final : public ProcessControl {
public:
    enum class State { running, stopped, ended };
    enum class Call { stop, resume, terminate, kill };

    std::map<std::pair<int32_t, uint64_t>, State> processes;
    std::vector<std::pair<Call, ProcessKey>> calls;
    // Signals the system refuses (EPERM) although the process exists.
    std::vector<Call> refused;
    // Whether a terminate request ends the process at once.
    bool terminateEnds = true;

    void add(const ProcessKey& process, State state = State::running) { processes[{process.pid, process.start}] = state; }
    State* find(const ProcessKey& process)
    {
        const auto it = processes.find({process.pid, process.start});
        return it == processes.end() ? nullptr : &it->second;
    }

    bool stop(const ProcessKey& process) override { return send(Call::stop, process, State::stopped); }
    bool resume(const ProcessKey& process) override { return send(Call::resume, process, State::running); }
    bool terminate(const ProcessKey& process) override
    {
        State* s = find(process);
        return send(Call::terminate, process, terminateEnds ? State::ended : (s ? *s : State::running));
    }
    bool kill(const ProcessKey& process) override { return send(Call::kill, process, State::ended); }
    bool hasEnded(const ProcessKey& process) override
    {
        const State* s = find(process);
        return !s || *s == State::ended;
    }

private:
    bool send(Call call, const ProcessKey& process, State after)
    {
        calls.emplace_back(call, process);
        State* s = find(process);
        if (!s || *s == State::ended)
            return false;
        for (Call r : refused)
            if (r == call)
                return false;
        *s = after;
        return true;
    }
};
