/*
 * Sorts one process into a place by comparing strings and numbers alone, reading nothing from the
 * system. The control group path is cut into parts, then the checks run in order: kernel thread,
 * another user's process, system unit, and last the layers of this user's own slice. The first
 * check that fits answers, so moving one changes the results.
 */
#include "Platform/Linux/Processes/ProcessRoles.h"

#include <string>
#include <vector>

namespace {

// kthreadd, the parent of every kernel thread.
constexpr int32_t kernelThreads = 2;

// The parts are views into the path, valid only while the caller's text lives. Empty parts are
// dropped, so the leading slash of "/user.slice/a.scope" leaves "user.slice" at index 0.
std::vector<std::string_view> parts(std::string_view path)
{
    std::vector<std::string_view> list;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        if (!part.empty())
            list.push_back(part);
        if (slash == std::string_view::npos)
            break;
        // Must follow the npos check: npos + 1 wraps to 0, nothing would be removed and the loop
        // would not end.
        path.remove_prefix(slash + 1);
    }
    return list;
}

bool endsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool startsWith(std::string_view text, std::string_view start)
{
    return text.substr(0, start.size()) == start;
}

bool isUnit(std::string_view part)
{
    return endsWith(part, ".service") || endsWith(part, ".scope");
}

// The innermost service unit among the parts from `from` on; empty when the innermost unit is a scope.
QString leafService(const std::vector<std::string_view>& list, size_t from)
{
    // Counts one above the index because size_t cannot go below 0. Sub-groups beneath a unit are
    // stepped over: "a.service/worker" still answers "a.service".
    for (size_t i = list.size(); i > from; --i) {
        if (!isUnit(list[i - 1]))
            continue;
        if (!endsWith(list[i - 1], ".service"))
            return {};
        return QString::fromUtf8(list[i - 1].data(), qsizetype(list[i - 1].size()));
    }
    return {};
}

} // namespace

ProcessRoles::Place ProcessRoles::place(std::string_view cgroup, int32_t pid, int32_t ppid,
                                        std::optional<uint32_t> uid, uint32_t ownUid)
{
    using Kind = Place::Kind;
    if (pid == kernelThreads || ppid == kernelThreads)
        return {Kind::kernel, {}, false};
    const std::vector<std::string_view> list = parts(cgroup);
    const bool inSystem = !list.empty() && (list[0] == "system.slice" || list[0] == "init.scope" || list[0] == "machine.slice");
    // An unreadable uid skips this check and leaves the decision to the path.
    if (uid && *uid != ownUid) {
        // Another user's processes are never this user's to act on, wherever they run.
        return {Kind::system, list.size() > 1 && list[0] == "system.slice" ? leafService(list, 1) : QString(), false};
    }
    if (inSystem)
        return {Kind::system, list[0] == "system.slice" ? leafService(list, 1) : QString(), false};
    const std::string own = std::to_string(ownUid);
    // The size check comes first, as it guards the reads of list[1] and list[2].
    if (list.size() < 3 || list[0] != "user.slice" || list[1] != "user-" + own + ".slice")
        return {};
    if (startsWith(list[2], "session-") && endsWith(list[2], ".scope"))
        return {Kind::desktop, {}, false};
    if (list[2] != "user@" + own + ".service")
        return {};
    // An app's unit, or a slice a desktop groups one app's units in (a terminal's shells).
    for (size_t i = 3; i < list.size(); ++i) {
        if ((startsWith(list[i], "app-") && (isUnit(list[i]) || endsWith(list[i], ".slice")))
            || (startsWith(list[i], "snap.") && endsWith(list[i], ".scope")))
            return {Kind::app, {}, true};
    }
    // Runs only after the whole path has shown no app, so an app unit beneath session.slice is
    // still an app.
    for (size_t i = 3; i < list.size(); ++i) {
        if (list[i] == "session.slice")
            return {Kind::desktop, leafService(list, 3), true};
    }
    // The unit stays empty for a scope, or for a path that ends at the user's manager itself,
    // where no parts remain from index 3 on.
    return {Kind::userService, leafService(list, 3), true};
}
