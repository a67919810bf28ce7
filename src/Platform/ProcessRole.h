#pragma once

#include <QString>

// What a process that belongs to no app does for the machine, as the system tells it: a task the
// session runs in the background (the sound server, a file indexer), or a part of the desktop or
// the system itself (the display server, a system service, the kernel). Processes given the same
// name are shown together as one.
struct ProcessRole {
    enum class Kind { backgroundTask, systemItem };

    Kind kind = Kind::systemItem;
    QString name;

    bool operator==(const ProcessRole&) const = default;
};
