#pragma once

#include "Platform/ProcessRole.h"

#include <QString>

#include <optional>

// The well-known programs of Linux desktops and systems, by the names people know them under in
// French: the display servers, the desktops' shells and window managers, the sound servers, the
// file indexers and a few system services. Programs not listed are named by their unit or their
// own name.
class DesktopComponents {
public:
    struct Component {
        QString name;
        // What the program always is for its user; none when that depends on where it runs (a
        // message bus is the session's for its user, the system's for everyone else).
        std::optional<ProcessRole::Kind> kind;

        bool operator==(const Component&) const = default;
    };

    // The component a program is, by its executable's file name, or by the kernel's name for the
    // process, cut at 15 characters, when the executable cannot be read (commCut true).
    [[nodiscard]] static std::optional<Component> find(const QString& program, bool commCut = false);
};
