/*
 * Finds which process answers for another: the oldest in its app unit, else the nearest app main
 * among itself and its ancestors, else its topmost fitting ancestor. beginRound comes first: it
 * sets the round that lookups read and drops cached answers that no longer hold. responsibleFor
 * then answers from the cache or works the owner out and keeps it. Processes are told apart by pid
 * and start time together, so a reused pid does not inherit an answer.
 */
#include "Platform/Linux/Processes/ResponsibleProcess.h"

#include <QFile>

#include <charconv>

namespace {

// Deep enough for any real process tree; guards against a loop in a torn or made-up tree.
constexpr int maxDepth = 256;

} // namespace

ResponsibleProcess::ResponsibleProcess(QString cgroupRoot)
    : m_cgroupRoot(std::move(cgroupRoot))
{
}

// The round must not be null, as it is read at once. An answer is dropped when either the process
// or its owner has ended.
void ResponsibleProcess::beginRound(std::shared_ptr<const ProcessWalk::Round> round)
{
    m_round = std::move(round);
    const auto gone = [this](const Owner& owner) { return !stillRunning(owner); };
    std::erase_if(m_owners, [&](const auto& entry) {
        const Record* self = m_round->find(entry.first.pid);
        return !self || self->startTicks != entry.first.start || gone(entry.second);
    });
    std::erase_if(m_unitMains, [&](const auto& entry) { return gone(entry.second); });
    // Another set of running apps may name another owner for any process outside an app unit.
    if (m_round->appMains != m_appMains) {
        m_appMains = m_round->appMains;
        // Owners found through a unit stay, because they do not depend on which apps run.
        std::erase_if(m_owners, [](const auto& entry) { return !entry.second.byUnit; });
    }
}

// Empty has two meanings: the pid is not in the round, or the process answers for itself.
std::optional<int32_t> ResponsibleProcess::responsibleFor(int32_t pid)
{
    const Record* self = m_round ? m_round->find(pid) : nullptr;
    if (!self)
        return std::nullopt;
    const ProcessKey key{pid, self->startTicks};
    auto cached = m_owners.find(key);
    if (cached == m_owners.end()) {
        const std::optional<Owner> found = owner(*self);
        if (!found)
            return std::nullopt;
        cached = m_owners.emplace(key, *found).first;
    }
    return cached->second.pid == pid ? std::nullopt : std::optional<int32_t>(cached->second.pid);
}

std::optional<ResponsibleProcess::Owner> ResponsibleProcess::owner(const Record& self)
{
    // The conditional makes a temporary string that this reference keeps alive, so the views cut
    // from it below hold until the function returns. A process without fixed facts gets an empty
    // path and so no unit, which is why self.fixed can be followed inside the branch.
    const std::string& path = self.fixed ? self.fixed->cgroup : std::string();
    if (const std::optional<std::string_view> unit = appUnit(path)) {
        const std::string unitDir = QFile::encodeName(m_cgroupRoot).toStdString()
            + (self.fixed->legacyCgroup ? "/systemd" : "") + std::string(*unit);
        std::optional<Owner> main;
        // The unit's main is kept until that process ends, which spares reading the group's file
        // for each member. A failed lookup is not kept, and the search goes on through the
        // ancestors.
        if (const auto cached = m_unitMains.find(unitDir); cached != m_unitMains.end())
            main = cached->second;
        else if ((main = oldestIn(unitDir)))
            m_unitMains[unitDir] = *main;
        if (main)
            return main;
    }
    if (const std::optional<Owner> app = nearestAppMain(self))
        return app;

    bool underServiceManager = false;
    for (size_t at = 0; at < path.size();) {
        size_t end = path.find('/', at);
        if (end == std::string::npos)
            end = path.size();
        const std::string_view part = std::string_view(path).substr(at, end - at);
        if (part.starts_with("user@") && part.ends_with(".service"))
            underServiceManager = true;
        at = end + 1;
    }
    return topAncestor(self, underServiceManager);
}

// pid 1 is left out by number; the climbs stop at it because its parent is 0.
bool ResponsibleProcess::isServiceManager(const Record& record)
{
    return record.pid != 1 && record.comm == "systemd";
}

std::optional<ResponsibleProcess::Owner> ResponsibleProcess::nearestAppMain(const Record& self) const
{
    if (m_round->appMains.empty())
        return std::nullopt;
    const Record* at = &self;
    for (int depth = 0; depth < maxDepth && at; ++depth) {
        // Tested before any stop condition, beginning with the process itself, so an app main is
        // its own owner.
        if (m_round->isAppMain(at->pid, at->startTicks))
            return Owner{at->pid, at->startTicks, false};
        // pid 1, the kernel's thread parent and the service managers start no app's own children.
        if (at->ppid <= 0 || at->ppid == at->pid || isServiceManager(*at))
            break;
        const Record* up = m_round->find(at->ppid);
        // A parent younger than its child is a reused pid: the real parent is gone.
        if (!up || up->ppid == 0 || up->startTicks > at->startTicks)
            break;
        at = up;
    }
    return std::nullopt;
}

// Climbs while the parent still fits; with no fitting parent the process owns itself. Say 520 and
// its parent 510 are in session 510, and 510's parent 500 is in session 500. Outside a service
// manager the climb from 520 ends at 510; under one it goes on to 500.
ResponsibleProcess::Owner ResponsibleProcess::topAncestor(const Record& self, bool underServiceManager) const
{
    Owner top{self.pid, self.startTicks, false};
    int32_t parent = self.ppid;
    for (int depth = 0; depth < maxDepth && parent > 0 && parent != top.pid; ++depth) {
        const Record* up = m_round->find(parent);
        // pid 1 and the kernel's thread parent are the roots of the tree: nobody owns their children.
        if (!up || up->ppid == 0 || isServiceManager(*up))
            break;
        if (!underServiceManager && up->session != self.session)
            break;
        top = {parent, up->startTicks, false};
        parent = up->ppid;
    }
    return top;
}

// Only members that the round also holds can win; a process that joined the group after the walk
// has no record and is passed over.
std::optional<ResponsibleProcess::Owner> ResponsibleProcess::oldestIn(const std::string& cgroupDir)
{
    const std::string procs = cgroupDir + "/cgroup.procs";
    if (!m_file.read(procs.c_str()))
        return std::nullopt;
    std::vector<int32_t> pids;
    const char* at = m_file.contents().data();
    const char* const end = at + m_file.contents().size();
    while (at < end) {
        int32_t pid = 0;
        const auto [next, ec] = std::from_chars(at, end, pid);
        if (ec == std::errc() && pid > 0)
            pids.push_back(pid);
        // Skips the line break after a number. Where no number could be read, next equals at, so
        // the loop still moves on by one character.
        at = next + 1;
    }
    std::optional<Owner> oldest;
    for (const int32_t pid : pids) {
        const Record* record = m_round->find(pid);
        // Start ticks are coarse, so two members can share one; the lower pid then wins and the
        // file's order does not matter.
        if (record && (!oldest || record->startTicks < oldest->start
                       || (record->startTicks == oldest->start && pid < oldest->pid)))
            oldest = Owner{pid, record->startTicks, true};
    }
    return oldest;
}

bool ResponsibleProcess::stillRunning(const Owner& owner) const
{
    const Record* record = m_round->find(owner.pid);
    return record && record->startTicks == owner.start;
}

// Answers the path up to and including the unit: "/user.slice/app-a.scope/tab" gives
// "/user.slice/app-a.scope". An "app-" slice does not count here, only a scope or a service.
std::optional<std::string_view> ResponsibleProcess::appUnit(std::string_view cgroupPath)
{
    // The deepest app unit wins; an app's own sub-groups stay inside it.
    size_t end = cgroupPath.size();
    while (end > 0) {
        const size_t slash = cgroupPath.rfind('/', end - 1);
        if (slash == std::string_view::npos)
            break;
        const std::string_view part = cgroupPath.substr(slash + 1, end - slash - 1);
        if (part.starts_with("app-") && (part.ends_with(".scope") || part.ends_with(".service")))
            return cgroupPath.substr(0, end);
        end = slash;
    }
    return std::nullopt;
}
