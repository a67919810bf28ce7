#pragma once

#include "Platform/Linux/LinuxText.h"
#include "Platform/Linux/ProcFile.h"
#include "Platform/ProcessKey.h"
#include "Platform/Linux/ProcPath.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

// Which process owns another in the user's session: the main (oldest) process of its app scope
// (the systemd unit a desktop starts each app in), else its topmost ancestor below the user's
// service manager, or, outside the user's manager, the topmost ancestor within its own session
// (its session leader) without climbing to pid 1. Answers are cached by pid and start time and
// checked against the owner's start time, so neither a reused pid nor a dead owner is ever named.
class ResponsibleProcess {
public:
    // Times are the kernel's start times in clock ticks since boot.
    ResponsibleProcess(QString procRoot, QString cgroupRoot);

    // Opens a new round of lookups: answers for processes that were not seen in the round before
    // are dropped.
    void beginRound();
    // What the caller read of pid's stat this round, so it is not read again.
    void note(int32_t pid, const LinuxText::ProcessStat& stat);

    // The owner of pid; empty when it owns itself or is gone.
    [[nodiscard]] std::optional<int32_t> responsibleFor(int32_t pid);

    // The app unit of a cgroup path ("…/app-firefox-1234.scope/…" → "…/app-firefox-1234.scope"),
    // empty when the path is in none.
    [[nodiscard]] static std::optional<std::string_view> appUnit(std::string_view cgroupPath);
    // The systemd cgroup path in a /proc/<pid>/cgroup text, and whether it is the legacy
    // name=systemd hierarchy (mounted under "systemd/") rather than the unified one.
    struct Cgroup {
        std::string_view path;
        bool legacy = false;
    };
    [[nodiscard]] static std::optional<Cgroup> systemdCgroup(std::string_view text);

private:
    struct Facts {
        uint64_t start = 0;
        int32_t ppid = 0;
        int32_t session = 0;
        bool serviceManager = false;
    };
    struct Owner {
        int32_t pid = 0;
        uint64_t start = 0;
    };

    [[nodiscard]] std::optional<Facts> facts(int32_t pid);
    [[nodiscard]] std::optional<uint64_t> startOf(int32_t pid);
    [[nodiscard]] std::optional<Owner> owner(int32_t pid, const Facts& facts);
    [[nodiscard]] std::optional<Owner> oldestIn(const std::string& cgroupDir);
    [[nodiscard]] Owner topAncestor(int32_t pid, const Facts& facts, bool underServiceManager);
    [[nodiscard]] bool stillRunning(const Owner& owner);

    QString m_procRoot;
    QString m_cgroupRoot;
    std::unordered_map<int32_t, Facts> m_seen;          // this round
    std::unordered_map<int32_t, uint64_t> m_lastStarts; // the round before
    std::unordered_map<ProcessKey, Owner, ProcessKey::Hash> m_owners;
    std::unordered_map<std::string, Owner> m_unitMains;
    ProcPath m_paths;
    ProcFile m_file;
};
