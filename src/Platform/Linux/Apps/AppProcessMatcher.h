#pragma once

#include "Platform/Linux/Apps/DesktopEntryIndex.h"
#include "Platform/Linux/Common/ProcFile.h"
#include "Platform/Linux/Common/ProcPath.h"
#include "Platform/Linux/Processes/ProcessWalk.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Finds the user's processes that are apps. A process belongs to the app whose desktop entry it was
// launched from (GIO_LAUNCHED_DESKTOP_FILE naming that very process), else whose window class its
// windows carry, else whose program it runs, else whose app unit (the systemd scope or service a
// desktop starts each app in) it lives in. It is the app's main process when its parent does not
// belong to the same app and, known by its unit alone, when it is the unit's oldest process.
// It reads nothing of the processes itself: it matches the records of a process walk, and keeps
// what it derives from them once per pid, start time and name. Not thread-safe.
class AppProcessMatcher {
public:
    struct WindowClass {
        QByteArray instance;
        QByteArray className;
    };
    using WindowClasses = std::unordered_map<int32_t, std::vector<WindowClass>>; // by _NET_WM_PID

    struct Main {
        int32_t pid = 0;
        uint64_t startTicks = 0; // kernel clock ticks since boot
        const DesktopEntryIndex::App* app = nullptr;
    };
    struct Pass {
        std::vector<Main> mains;                     // in pid order
        std::unordered_map<int32_t, int32_t> mainOf; // every process of an app -> its main pid
    };

    AppProcessMatcher(QString procRoot, uint32_t uid);

    // Matches one walk's processes. The entries live in the index: use the pass before it changes.
    [[nodiscard]] Pass scan(const ProcessWalk::Round& round, const DesktopEntryIndex& index,
                            const WindowClasses& windows);

    // The wall time a process started; empty when the boot time cannot be read.
    [[nodiscard]] std::optional<QDateTime> launchDate(uint64_t startTicks);

    // The app unit in a cgroup path: the deepest "app-….scope/.service" (or a snap's
    // "snap.….scope"); empty when there is none.
    [[nodiscard]] static std::optional<std::string_view> appUnit(std::string_view cgroupPath);
    // The desktop-file ids an app unit's name may stand for, likeliest first:
    // "app-gnome-firefox\x2desr-1200.scope" -> firefox-esr, gnome-firefox-esr;
    // "app-org.example.Notes@autostart.service" -> org.example.Notes; "snap.foo.bar-<uuid>.scope" -> foo_bar.
    [[nodiscard]] static QStringList unitAppIds(std::string_view unitName);

private:
    struct Facts {
        uint64_t start = 0;
        std::string comm; // changes on exec, when the other facts change too
        bool own = false;
        std::shared_ptr<const ProcessWalk::Fixed> fixed;
        std::string unit; // the app unit's cgroup path; empty for none
        QStringList unitIds;
        uint64_t seen = 0; // the last pass that met the process
    };
    struct Process {
        int32_t pid = 0;
        int32_t ppid = 0;
        const Facts* facts = nullptr;
        const DesktopEntryIndex::App* app = nullptr;
        bool byUnitAlone = false;
    };

    [[nodiscard]] Facts factsOf(const ProcessWalk::Record& record) const;
    [[nodiscard]] const DesktopEntryIndex::App* match(Process& process, const DesktopEntryIndex& index,
                                                      const WindowClasses& windows) const;

    QString m_procRoot;
    uint32_t m_uid;
    std::optional<int64_t> m_bootTime;
    bool m_bootTimeRead = false;
    std::unordered_map<int32_t, Facts> m_facts; // checked against the start time before use
    uint64_t m_pass = 0;
    ProcFile m_file;
};
