#pragma once

#include "Platform/Linux/Common/ProcFile.h"
#include "Platform/Linux/Processes/ProcessWalk.h"
#include "Platform/ProcessKey.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Which process owns another in the user's session: the main (oldest) process of its app scope
// (the systemd unit a desktop starts each app in); outside one, itself or its nearest ancestor that
// is the main process of a running app (an app started from a terminal or by a launcher that makes
// no unit keeps its children); else its topmost ancestor below the user's service manager, or,
// outside the user's manager, the topmost ancestor within its own session (its session leader)
// without climbing to pid 1. Answers come from one process walk, are kept by pid and start time and
// checked against the owner's start time, so neither a reused pid nor a dead owner is ever named.
class ResponsibleProcess {
public:
    explicit ResponsibleProcess(QString cgroupRoot);

    // Opens a round on a walk: answers for processes it no longer holds are dropped.
    void beginRound(std::shared_ptr<const ProcessWalk::Round> round);

    // The owner of pid; empty when it owns itself or is gone.
    [[nodiscard]] std::optional<int32_t> responsibleFor(int32_t pid);

    // The app unit of a cgroup path ("…/app-firefox-1234.scope/…" → "…/app-firefox-1234.scope"),
    // empty when the path is in none.
    [[nodiscard]] static std::optional<std::string_view> appUnit(std::string_view cgroupPath);

private:
    struct Owner {
        int32_t pid = 0;
        uint64_t start = 0;
        bool byUnit = false; // the unit's main: stays right whichever apps run
    };
    using Record = ProcessWalk::Record;

    [[nodiscard]] std::optional<Owner> owner(const Record& self);
    [[nodiscard]] std::optional<Owner> oldestIn(const std::string& cgroupDir);
    [[nodiscard]] std::optional<Owner> nearestAppMain(const Record& self) const;
    [[nodiscard]] Owner topAncestor(const Record& self, bool underServiceManager) const;
    [[nodiscard]] bool stillRunning(const Owner& owner) const;
    [[nodiscard]] static bool isServiceManager(const Record& record);

    QString m_cgroupRoot;
    std::shared_ptr<const ProcessWalk::Round> m_round;
    std::vector<ProcessKey> m_appMains; // of the round before
    std::unordered_map<ProcessKey, Owner, ProcessKey::Hash> m_owners;
    std::unordered_map<std::string, Owner> m_unitMains;
    ProcFile m_file;
};
