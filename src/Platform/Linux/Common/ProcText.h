#pragma once

#include "Platform/HostLoad.h"

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// Pure readers of the kernel's text files and the small mappings built on them, kept apart from the
// file access so they are tested on captured text.
namespace ProcText {

// A decimal integer, surrounding blanks allowed; empty when the text is not one.
[[nodiscard]] std::optional<int64_t> integer(std::string_view text);

// The aggregate "cpu" line of /proc/stat. Busy is user + nice + system + irq + softirq; idle is idle
// + iowait. Guest time is already inside user and nice, and steal is time the machine never had, so
// both stay out.
[[nodiscard]] std::optional<HostLoad::CpuTicks> cpuTicks(std::string_view procStat);

// The /proc/meminfo figures we use, in bytes.
struct MemInfo {
    std::optional<uint64_t> total;
    std::optional<uint64_t> available;
    std::optional<uint64_t> swapTotal;
    std::optional<uint64_t> swapFree;
};
[[nodiscard]] MemInfo memInfo(std::string_view text);

// Memory pressure stall figures (/proc/pressure/memory) to the kernel levels the sampler reads:
// 4 critical when every task stalled at least this share of the last 10 s, 2 warning when some did,
// else 1. Empty when the text carries no figures.
inline constexpr double pressureWarningAvg10 = 10.0;
inline constexpr double pressureCriticalAvg10 = 10.0;
[[nodiscard]] std::optional<int> pressureLevel(std::string_view psi);

// The fields of /proc/<pid>/stat we use. The command name may hold spaces and ')', so the fields are
// counted from the last ')'.
struct ProcessStat {
    std::string_view comm;
    int32_t ppid = 0;
    int32_t session = 0;
    uint64_t utime = 0;     // clock ticks
    uint64_t stime = 0;     // clock ticks
    uint64_t starttime = 0; // clock ticks since boot
    // What moves when the process runs or its memory changes: page faults, threads, resident pages
    // (fields 10, 12, 20, 24; the resident pages are empty when the line stops before them).
    uint64_t minflt = 0;
    uint64_t majflt = 0;
    int64_t threads = 0;
    std::optional<int64_t> residentPages;
};
[[nodiscard]] std::optional<ProcessStat> processStat(std::string_view text);

// Resident pages of /proc/<pid>/statm that belong to the process alone: resident minus the shared
// (file-backed and shared memory) pages, that is its anonymous pages.
[[nodiscard]] std::optional<uint64_t> statmAnonymousPages(std::string_view text);
// What a sample reads of /proc/<pid>/status, in one pass: the real user id (the user who started the
// process) and RssAnon + RssShmem in bytes (0 for a kernel thread, which has no memory lines); each
// empty when the text does not hold it.
struct ProcessStatus {
    std::optional<uint32_t> realUid;
    std::optional<uint64_t> ownResident;
};
[[nodiscard]] ProcessStatus processStatus(std::string_view text);
// RssAnon + RssShmem of /proc/<pid>/status, in bytes.
[[nodiscard]] std::optional<uint64_t> statusOwnResident(std::string_view text);
// The real user id (the user who started the process) of /proc/<pid>/status.
[[nodiscard]] std::optional<uint32_t> statusRealUid(std::string_view text);
// When the machine started ("btime" of /proc/stat), in seconds since the epoch.
[[nodiscard]] std::optional<int64_t> bootTime(std::string_view procStat);
// "Anonymous" of /proc/<pid>/smaps_rollup, in bytes.
[[nodiscard]] std::optional<uint64_t> smapsRollupAnonymous(std::string_view text);

// One thermal zone: its temperature and its trip points, in millidegrees Celsius.
struct ThermalZone {
    struct Trip {
        QByteArray type; // "passive", "active", "hot", "critical"
        int64_t temperature = 0;
    };
    int64_t temperature = 0;
    std::vector<Trip> trips;
};
// 0 nominal, 1 fair (a passive trip reached: the kernel slows the processors), 2 serious (hot),
// 3 critical; the worst zone wins. Fan ("active") trips and disabled trips (0 or below) play no part.
[[nodiscard]] int thermalState(const std::vector<ThermalZone>& zones);

// How far an energy counter moved, across at most one wrap at range (its maximum); 0 when the
// counter went back and no range is known.
[[nodiscard]] uint64_t counterDelta(uint64_t previous, uint64_t current, uint64_t range);

} // namespace ProcText
