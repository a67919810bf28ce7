#pragma once

#include <optional>
#include <string_view>

// The systemd cgroup path in a /proc/<pid>/cgroup text, and whether it is the legacy name=systemd
// hierarchy (mounted under "systemd/") rather than the unified one. The path points into the text.
struct SystemdCgroup {
    std::string_view path;
    bool legacy = false;

    [[nodiscard]] static std::optional<SystemdCgroup> in(std::string_view text);
};
