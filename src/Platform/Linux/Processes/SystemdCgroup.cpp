/*
 * Walks the text line by line in one pass, skipping lines with fewer than two colons, and prefers
 * the legacy systemd line to the unified one wherever each stands.
 */
#include "Platform/Linux/Processes/SystemdCgroup.h"

std::optional<SystemdCgroup> SystemdCgroup::in(std::string_view text)
{
    std::optional<SystemdCgroup> unified;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        // Only the first two colons divide a line, so "0::/a:b" keeps the whole path "/a:b".
        const size_t first = line.find(':');
        const size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos)
            continue;
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        const std::string_view path = line.substr(second + 1);
        // On hybrid systems systemd keeps its tree in the named legacy hierarchy.
        if (controllers == "name=systemd")
            return SystemdCgroup{path, true};
        // Remembered, not returned: a name=systemd line may still follow.
        if (line.substr(0, first) == "0" && controllers.empty())
            unified = SystemdCgroup{path, false};
    }
    return unified;
}
