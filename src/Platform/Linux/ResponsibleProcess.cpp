/*
 * Finds the process that answers for another by reading its cgroup, then the oldest process of its
 * app unit, and failing that its chain of parents. Control runs from responsibleFor through owner
 * to oldestIn or topAncestor, and these learn about processes through facts, which fills m_seen
 * for the round. beginRound must open each round: until it does, the facts already in m_seen are
 * taken as current. The one m_file buffer is shared by all the reads, so text taken from it has to
 * be used or copied before the next read.
 */
#include "Platform/Linux/ResponsibleProcess.h"

#include "Platform/Linux/LinuxText.h"
#include "Platform/Linux/ProcFile.h"

#include <QFile>

#include <charconv>
#include <vector>

namespace {

bool endsWith(std::string_view s, std::string_view suffix)
{
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool startsWith(std::string_view s, std::string_view prefix)
{
    return s.substr(0, prefix.size()) == prefix;
}

// Deep enough for any real process tree; guards against a loop in a torn or made-up tree.
constexpr int maxDepth = 256;

} // namespace

ResponsibleProcess::ResponsibleProcess(QString procRoot, QString cgroupRoot)
    : m_procRoot(std::move(procRoot))
    , m_cgroupRoot(std::move(cgroupRoot))
    , m_paths(m_procRoot)
{
}

void ResponsibleProcess::beginRound()
{
    // The starts of the round now ending have to be copied before m_seen is cleared, since both
    // prunings below judge their entries by them.
    m_lastStarts.clear();
    for (const auto& [pid, facts] : m_seen)
        m_lastStarts.emplace(pid, facts.start);
    m_seen.clear();
    std::erase_if(m_owners, [this](const auto& entry) {
        const auto seen = m_lastStarts.find(entry.first.pid);
        // A different start time under the same pid means the number was reused. An answer kept
        // for pid 700 started at 5000 goes when 700 was last seen with start 9000.
        return seen == m_lastStarts.end() || seen->second != entry.first.start;
    });
    std::erase_if(m_unitMains, [this](const auto& entry) {
        // Here the value is tested, not the key: a unit's main process must itself have been seen
        // last round, or the unit is searched again.
        const auto seen = m_lastStarts.find(entry.second.pid);
        return seen == m_lastStarts.end() || seen->second != entry.second.start;
    });
}

void ResponsibleProcess::note(int32_t pid, const LinuxText::ProcessStat& stat)
{
    // pid 1 is left out of the flag although it may be called systemd too; topAncestor stops at it
    // through its parent pid of 0.
    m_seen[pid] = Facts{stat.starttime, stat.ppid, stat.session, pid != 1 && stat.comm == "systemd"};
}

std::optional<int32_t> ResponsibleProcess::responsibleFor(int32_t pid)
{
    const std::optional<Facts> self = facts(pid);
    if (!self)
        return std::nullopt;
    const ProcessKey key{pid, self->start};
    if (const auto cached = m_owners.find(key); cached != m_owners.end()) {
        // An answer naming the process itself needs no further check, because its start was just
        // matched through the key. Another owner is looked up again and its answer dropped if it
        // has ended or its pid was reused.
        if (cached->second.pid == pid || stillRunning(cached->second))
            return cached->second.pid == pid ? std::nullopt : std::optional<int32_t>(cached->second.pid);
        m_owners.erase(cached);
    }
    const std::optional<Owner> found = owner(pid, *self);
    if (!found)
        return std::nullopt;
    // Self-ownership is stored as well, so a process that owns itself does not repeat the cgroup
    // read and the climb.
    m_owners[key] = *found;
    return found->pid == pid ? std::nullopt : std::optional<int32_t>(found->pid);
}

std::optional<ResponsibleProcess::Owner> ResponsibleProcess::owner(int32_t pid, const Facts& self)
{
    std::optional<Cgroup> cgroup;
    if (m_file.read(m_paths.of(pid, "cgroup")))
        cgroup = systemdCgroup(m_file.contents());
    // Copied out of the file's buffer, because oldestIn and facts read other files into the same
    // m_file while the path is still in use.
    const std::string path = cgroup ? std::string(cgroup->path) : std::string();

    if (const std::optional<std::string_view> unit = appUnit(path)) {
        // With the root /sys/fs/cgroup, the unit /user.slice/app-x-1.scope gives
        // /sys/fs/cgroup/user.slice/app-x-1.scope, or
        // /sys/fs/cgroup/systemd/user.slice/app-x-1.scope in the legacy hierarchy.
        const std::string unitDir = QFile::encodeName(m_cgroupRoot).toStdString()
            + (cgroup->legacy ? "/systemd" : "") + std::string(*unit);
        std::optional<Owner> main;
        if (const auto cached = m_unitMains.find(unitDir); cached != m_unitMains.end() && stillRunning(cached->second))
            main = cached->second;
        else if ((main = oldestIn(unitDir)))
            m_unitMains[unitDir] = *main;
        // A unit whose process list can't be read, or whose processes have all gone, falls through
        // to the search among the ancestors.
        if (main)
            return main;
    }

    bool underServiceManager = false;
    for (size_t at = 0; at < path.size();) {
        size_t end = path.find('/', at);
        if (end == std::string::npos)
            end = path.size();
        const std::string_view part = std::string_view(path).substr(at, end - at);
        if (startsWith(part, "user@") && endsWith(part, ".service"))
            underServiceManager = true;
        at = end + 1;
    }
    return topAncestor(pid, self, underServiceManager);
}

ResponsibleProcess::Owner ResponsibleProcess::topAncestor(int32_t pid, const Facts& self, bool underServiceManager)
{
    Owner top{pid, self.start};
    int32_t parent = self.ppid;
    // A parent equal to the current top would be a process that is its own parent, so the climb
    // ends there.
    for (int depth = 0; depth < maxDepth && parent > 0 && parent != top.pid; ++depth) {
        const std::optional<Facts> up = facts(parent);
        // pid 1 and the kernel's thread parent are the roots of the tree: nobody owns their children.
        if (!up || up->ppid == 0 || up->serviceManager)
            break;
        // For a process of session 500 whose parents are 510 and 500 in that session, then 400 in
        // session 400, the climb ends with 500 on top. Under the user's manager the sessions may
        // differ, and the manager itself is the stop.
        if (!underServiceManager && up->session != self.session)
            break;
        top = {parent, up->start};
        parent = up->ppid;
    }
    return top;
}

std::optional<ResponsibleProcess::Owner> ResponsibleProcess::oldestIn(const std::string& cgroupDir)
{
    const std::string procs = cgroupDir + "/cgroup.procs";
    if (!m_file.read(procs.c_str()))
        return std::nullopt;
    // The pids are all gathered before any start time is asked for: startOf may read a stat into
    // m_file and overwrite the text being parsed.
    std::vector<int32_t> pids;
    const char* at = m_file.contents().data();
    const char* const end = at + m_file.contents().size();
    while (at < end) {
        int32_t pid = 0;
        const auto [next, ec] = std::from_chars(at, end, pid);
        if (ec == std::errc() && pid > 0)
            pids.push_back(pid);
        // When no number is found, from_chars leaves next at the starting point, so the extra step
        // still moves on by one character and the loop ends.
        at = next + 1;
    }
    std::optional<Owner> oldest;
    for (const int32_t pid : pids) {
        const std::optional<uint64_t> start = startOf(pid);
        // Start times are counted in ticks and can be equal; the lower pid then wins, so 812 is
        // chosen over 815 whatever their order in the file.
        if (start && (!oldest || *start < oldest->start || (*start == oldest->start && pid < oldest->pid)))
            oldest = Owner{pid, *start};
    }
    return oldest;
}

bool ResponsibleProcess::stillRunning(const Owner& owner)
{
    // A process that is gone gives an empty optional, which compares unequal to any start time.
    return startOf(owner.pid) == owner.start;
}

std::optional<uint64_t> ResponsibleProcess::startOf(int32_t pid)
{
    const std::optional<Facts> read = facts(pid);
    return read ? std::optional(read->start) : std::nullopt;
}

std::optional<ResponsibleProcess::Facts> ResponsibleProcess::facts(int32_t pid)
{
    // Each process's stat is read at most once a round, by the caller or here.
    if (const auto seen = m_seen.find(pid); seen != m_seen.end())
        return seen->second;
    if (!m_file.read(m_paths.of(pid, "stat")))
        return std::nullopt;
    const std::optional<LinuxText::ProcessStat> stat = LinuxText::processStat(m_file.contents());
    if (!stat)
        return std::nullopt;
    note(pid, *stat);
    return m_seen[pid];
}

std::optional<std::string_view> ResponsibleProcess::appUnit(std::string_view cgroupPath)
{
    // The deepest app unit wins; an app's own sub-groups stay inside it.
    size_t end = cgroupPath.size();
    while (end > 0) {
        // Walks from the end towards the root. In /a.slice/app-x-1.scope/sub the part sub is
        // passed over, then app-x-1.scope matches, and the path is cut just after it.
        const size_t slash = cgroupPath.rfind('/', end - 1);
        if (slash == std::string_view::npos)
            break;
        const std::string_view part = cgroupPath.substr(slash + 1, end - slash - 1);
        if (startsWith(part, "app-") && (endsWith(part, ".scope") || endsWith(part, ".service")))
            return cgroupPath.substr(0, end);
        end = slash;
    }
    return std::nullopt;
}

std::optional<ResponsibleProcess::Cgroup> ResponsibleProcess::systemdCgroup(std::string_view text)
{
    std::optional<Cgroup> unified;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        const size_t first = line.find(':');
        // Lines have the form id:controllers:path. Splitting at the first two colons alone leaves
        // a path that contains colons whole.
        const size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos)
            continue;
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        const std::string_view path = line.substr(second + 1);
        // On hybrid systems systemd keeps its tree in the named legacy hierarchy.
        if (controllers == "name=systemd")
            return Cgroup{path, true};
        // The unified line, such as 0::/user.slice, is remembered while the loop goes on, since a
        // name=systemd line further down takes precedence.
        if (line.substr(0, first) == "0" && controllers.empty())
            unified = Cgroup{path, false};
    }
    return unified;
}
