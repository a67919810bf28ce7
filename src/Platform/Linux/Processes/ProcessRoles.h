#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>

// Where a process runs, told from its systemd control group, seen from the user of this session:
// - an app unit of the user's manager (`app-….scope`, `app-….service`, a snap's scope, anything in an
//   `app-….slice`): an app, shown with it;
// - another unit of the user's manager: a background task of the session, unless it sits in the
//   manager's `session.slice`, where the desktop itself runs;
// - the login session's scope (`session-N.scope`): the desktop;
// - the system's units, the system manager itself, and any process of another user: the system;
// - a kernel thread: the kernel.
// A process whose control group says none of this (no systemd, a container's root group) is unknown.
class ProcessRoles {
public:
    struct Place {
        enum class Kind { unknown, app, userService, desktop, system, kernel };
        Kind kind = Kind::unknown;
        // The service unit it runs in ("pipewire.service"), whose description names it; empty in a
        // scope or a slice, which describe nothing of their processes.
        QString unit;
        bool userUnit = false; // the unit is the user's manager's, else the system's

        bool operator==(const Place&) const = default;
    };

    // cgroup: the process's systemd control group path ("/user.slice/user-1000.slice/…"), empty when
    // unreadable; uid: its real user, none when unreadable.
    [[nodiscard]] static Place place(std::string_view cgroup, int32_t pid, int32_t ppid,
                                     std::optional<uint32_t> uid, uint32_t ownUid);
};
