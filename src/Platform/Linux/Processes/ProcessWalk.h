#pragma once

#include "Platform/Linux/Common/ProcFile.h"
#include "Platform/Linux/Common/ProcPath.h"
#include "Platform/ProcessKey.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// The one look at every process in procfs that the process table, the app matcher and the activity
// finder all read. A round reads each process's stat and status once; what never changes while a
// process runs the same program (its executable, its control group, the desktop entry that launched
// it) is read once per process, known by pid, start time and name. A process's status is read again
// only when its stat shows it ran, faulted pages in or out, or changed its thread count or resident
// pages since the last read; otherwise its footprint and user are those last read. A round is
// immutable once made and may be read from any thread; walks are made one at a time.
class ProcessWalk {
public:
    struct Fixed {
        QString executable;                   // empty when it cannot be read
        QString program;                      // the executable's file name, shared by its processes
        std::string cgroup;                   // the systemd control group path; empty when unreadable
        bool legacyCgroup = false;            // in the named legacy hierarchy rather than the unified one
        std::optional<QString> launchedEntry; // the desktop entry that launched this very process
    };
    struct Record {
        int32_t pid = 0;
        int32_t ppid = 0;
        int32_t session = 0;
        uint64_t cpuTicks = 0;   // user + system, kernel clock ticks
        uint64_t startTicks = 0; // kernel clock ticks since boot
        std::string comm;
        std::optional<uint32_t> uid; // the real user id
        uint64_t ownResident = 0;    // RssAnon + RssShmem, bytes
        std::shared_ptr<const Fixed> fixed;
    };
    struct Round {
        uint64_t number = 0;
        std::vector<Record> records; // in pid order
        // The main process of each running app as the apps layer matched it on this round (start in
        // kernel clock ticks), in pid order; empty when nobody matches apps.
        std::vector<ProcessKey> appMains;

        [[nodiscard]] const Record* find(int32_t pid) const;
        [[nodiscard]] bool isAppMain(int32_t pid, uint64_t startTicks) const;
    };
    // Runs after each walk, before the round is handed out; answers the round's app mains.
    using AppMatcher = std::function<std::vector<ProcessKey>(const Round&)>;

    // ownUid: whose processes may have been launched from a desktop entry (only theirs are asked).
    explicit ProcessWalk(QString procRoot = QStringLiteral("/proc"), std::optional<uint32_t> ownUid = {});

    [[nodiscard]] const QString& procRoot() const { return m_procRoot; }

    // Walks now; the app matcher runs on the round unless told not to (a caller that only wants the
    // processes). Thread-safe.
    [[nodiscard]] std::shared_ptr<const Round> walk(bool matchApps = true);
    // The newest round made so far; null before the first. Thread-safe.
    [[nodiscard]] std::shared_ptr<const Round> latest() const;

    // One matcher at most; an empty function removes it. Returns once no walk is calling the old one.
    void setAppMatcher(AppMatcher matcher);

    // Whether some process lists target among its open files; processes that vanish or refuse to
    // show their files are passed over. Thread-safe.
    [[nodiscard]] bool anyProcessHolds(const QByteArray& target) const;

    // Nanoseconds per kernel clock tick: a start time in ticks times this is a ProcessTable start.
    [[nodiscard]] static uint64_t nsPerTick();
    // The program a /proc/<pid>/exe link runs; empty when it cannot be read.
    [[nodiscard]] static QString executableAt(const char* exeLink);
    // The desktop entry that launched the process, when its environment names the process itself
    // (children inherit the variables, so another pid means another app launched it).
    [[nodiscard]] static std::optional<QString> launchedEntry(std::string_view environ, int32_t pid);
    // The process ids in a procfs folder, in pid order.
    [[nodiscard]] static std::vector<int32_t> pidsIn(const char* procDir);

private:
    // What a process's stat shows of its activity: while it stays the same, so does its status.
    struct Activity {
        uint64_t cpuTicks = 0;
        uint64_t minflt = 0;
        uint64_t majflt = 0;
        int64_t threads = 0;
        std::optional<int64_t> residentPages;
        bool operator==(const Activity&) const = default;
    };
    struct Known {
        int32_t pid = 0;
        uint64_t startTicks = 0;
        std::string comm;
        std::shared_ptr<const Fixed> fixed;
        std::optional<Activity> measuredAt; // the activity when the status below was read
        std::optional<uint32_t> uid;
        uint64_t ownResident = 0;
    };

    [[nodiscard]] std::shared_ptr<const Fixed> readFixed(int32_t pid, std::optional<uint32_t> uid);

    QString m_procRoot;
    std::optional<uint32_t> m_ownUid;

    std::mutex m_walking; // guards what a walk reads and keeps below
    ProcPath m_paths;
    ProcFile m_file;
    std::vector<Known> m_known; // in pid order, as the last walk met them
    // The records processes share, by control group and program; each goes once no process holds it.
    std::unordered_map<std::string, std::shared_ptr<const Fixed>> m_sharedFixed;
    uint64_t m_rounds = 0;

    std::mutex m_matching;
    AppMatcher m_matcher;

    mutable std::mutex m_latestLock;
    std::shared_ptr<const Round> m_latest;
};
