/*
 * Finds which of one user's processes belong to which desktop app, and which process is the main
 * one of each group. scan() lists the proc folder, takes each process's facts from m_facts or
 * reads them anew, matches them against the desktop entries, then walks up from each matched
 * process to its main. Facts outlive a pass, so the costly reads happen for new or changed
 * processes, and the pass number tells which records to drop. The reads share the one buffer in
 * m_file, so a view into its contents must be copied before the next read.
 */
#include "Platform/Linux/AppProcessMatcher.h"

#include "Platform/Linux/LinuxProcessTable.h"
#include "Platform/Linux/LinuxText.h"
#include "Platform/Linux/ResponsibleProcess.h"

#include <QFile>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <dirent.h>

namespace {

// Deep enough for any real process tree; guards against a loop in a torn or made-up tree.
constexpr int maximumDepth = 256;

bool startsWith(std::string_view s, std::string_view prefix)
{
    return s.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view s, std::string_view suffix)
{
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// systemd escapes what a unit name cannot hold as \xNN ('-' included, as \x2d).
QString unitUnescaped(std::string_view text)
{
    // Bytes are gathered first and decoded as UTF-8 at the end, since one character may be spelt
    // as several escapes.
    QByteArray out;
    out.reserve(qsizetype(text.size()));
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned value = 0;
        // An escape counts only with all four characters there and both digits taken by
        // from_chars: "\x2d" becomes '-', while a cut-off "\x2" is copied as it stands.
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x'
            && std::from_chars(text.data() + i + 2, text.data() + i + 4, value, 16).ptr == text.data() + i + 4) {
            out.append(char(value));
            i += 3;
        } else {
            out.append(text[i]);
        }
    }
    return QString::fromUtf8(out);
}

constexpr size_t uuidSize = 36;

bool isUuid(std::string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash != (text[i] == '-') || (!dash && !std::isxdigit(static_cast<unsigned char>(text[i]))))
            return false;
    }
    return text.size() == uuidSize;
}

std::optional<std::string_view> variable(std::string_view environ, std::string_view name)
{
    size_t at = 0;
    while (at < environ.size()) {
        size_t end = environ.find('\0', at);
        if (end == std::string_view::npos)
            end = environ.size();
        const std::string_view item = environ.substr(at, end - at);
        // The '=' right after the name is what keeps GIO_LAUNCHED_DESKTOP_FILE from matching
        // GIO_LAUNCHED_DESKTOP_FILE_PID, which starts the same way. The view returned points into
        // `environ`.
        if (item.size() > name.size() && startsWith(item, name) && item[name.size()] == '=')
            return item.substr(name.size() + 1);
        at = end + 1;
    }
    return std::nullopt;
}

} // namespace

AppProcessMatcher::AppProcessMatcher(QString procRoot, uint32_t uid)
    : m_procRoot(std::move(procRoot))
    , m_paths(m_procRoot)
    , m_uid(uid)
{
}

std::optional<QString> AppProcessMatcher::launchedEntry(std::string_view environ, int32_t pid)
{
    const std::optional<std::string_view> file = variable(environ, "GIO_LAUNCHED_DESKTOP_FILE");
    const std::optional<std::string_view> launched = variable(environ, "GIO_LAUNCHED_DESKTOP_FILE_PID");
    // Children inherit these variables from the process that was launched. The pid must be the
    // process's own, or a program started from within an app would pass for that app.
    if (!file || file->empty() || !launched || LinuxText::integer(*launched) != pid)
        return std::nullopt;
    return QFile::decodeName(QByteArray(file->data(), qsizetype(file->size())));
}

std::optional<std::string_view> AppProcessMatcher::appUnit(std::string_view cgroupPath)
{
    if (const std::optional<std::string_view> unit = ResponsibleProcess::appUnit(cgroupPath))
        return unit;
    // Goes from the last path component up to the first. For "/a/snap.x.y-1.scope/sub", "sub"
    // fails and the answer is "/a/snap.x.y-1.scope": the path up to and with the unit, which
    // unitAppIds() cuts down to the unit's own name.
    for (size_t end = cgroupPath.size(); end > 0;) {
        const size_t slash = cgroupPath.rfind('/', end - 1);
        if (slash == std::string_view::npos)
            break;
        const std::string_view part = cgroupPath.substr(slash + 1, end - slash - 1);
        if (startsWith(part, "snap.") && endsWith(part, ".scope"))
            return cgroupPath.substr(0, end);
        end = slash;
    }
    return std::nullopt;
}

QStringList AppProcessMatcher::unitAppIds(std::string_view unit)
{
    if (const size_t slash = unit.rfind('/'); slash != std::string_view::npos)
        unit = unit.substr(slash + 1);
    QStringList ids;
    if (startsWith(unit, "snap.") && endsWith(unit, ".scope")) {
        // snap.<snap>.<app>-<uuid>.scope: the snap's entries are named <snap>_<app>.desktop.
        std::string_view body = unit.substr(5, unit.size() - 5 - 6);
        // A uuid holds dashes itself, so cutting at the last dash would leave part of it behind;
        // the 36 characters and the dash before them go together. Without a uuid the cut is at the
        // last dash, and a body with no dash stays whole.
        body = body.substr(0, body.size() > uuidSize && isUuid(body.substr(body.size() - uuidSize))
                                  ? body.size() - uuidSize - 1
                                  : body.rfind('-'));
        const size_t dot = body.find('.');
        if (dot != std::string_view::npos && dot > 0 && dot + 1 < body.size())
            ids.append(unitUnescaped(body.substr(0, dot)) + u'_' + unitUnescaped(body.substr(dot + 1)));
        return ids;
    }
    if (!startsWith(unit, "app-"))
        return ids;
    std::string_view body = unit.substr(4);
    if (endsWith(body, ".scope")) {
        // app[-<launcher>]-<id>-<random>.scope
        body.remove_suffix(6);
        if (const size_t dash = body.rfind('-'); dash != std::string_view::npos)
            body = body.substr(0, dash);
    } else if (endsWith(body, ".service")) {
        // app[-<launcher>]-<id>[@<random>].service
        body.remove_suffix(8);
        // With no '@', find gives npos and the whole body is kept.
        body = body.substr(0, body.find('@'));
    } else {
        return ids;
    }
    // The id's own dashes are escaped, so its last word is the id; launchers that do not escape
    // them leave a longer tail to try.
    for (size_t from = body.size(); from != std::string_view::npos && from > 0;) {
        const size_t dash = body.rfind('-', from - 1);
        const size_t start = dash == std::string_view::npos ? 0 : dash + 1;
        if (start < body.size())
            ids.append(unitUnescaped(body.substr(start)));
        from = dash;
    }
    ids.removeAll(QString());
    return ids;
}

std::optional<QDateTime> AppProcessMatcher::launchDate(uint64_t startTicks)
{
    // The flag is set before the read, so a failed read is not tried again and later calls answer
    // none. The read refills m_file, so no view into it may be held across this call.
    if (!m_bootTimeRead) {
        m_bootTimeRead = true;
        if (m_file.read((m_paths.prefix() + "stat").c_str()))
            m_bootTime = LinuxText::bootTime(m_file.contents());
    }
    if (!m_bootTime)
        return std::nullopt;
    // Multiplies before dividing to keep the fraction of a second: at 100 ticks a second,
    // nsPerTick is 10,000,000 and 250 ticks give 2500 ms after boot.
    const int64_t sinceBootMs = int64_t(startTicks * LinuxProcessTable::nsPerTick() / 1'000'000);
    return QDateTime::fromMSecsSinceEpoch(*m_bootTime * 1000 + sinceBootMs);
}

AppProcessMatcher::Facts AppProcessMatcher::readFacts(int32_t pid, uint64_t start, std::string_view comm)
{
    Facts facts;
    facts.start = start;
    facts.comm.assign(comm);
    // Another user's process, or one whose status cannot be read, stops here with `own` false. Its
    // start and comm are already filled in, so scan() finds the record unchanged next time and
    // does not read it again.
    if (!m_file.read(m_paths.of(pid, "status")) || LinuxText::statusRealUid(m_file.contents()) != m_uid)
        return facts;
    facts.own = true;
    facts.executable = LinuxProcessTable::executableAt(m_paths.of(pid, "exe"));
    if (m_file.read(m_paths.of(pid, "environ")))
        facts.launchedEntry = launchedEntry(m_file.contents(), pid);
    if (m_file.read(m_paths.of(pid, "cgroup"))) {
        if (const auto cgroup = ResponsibleProcess::systemdCgroup(m_file.contents())) {
            if (const std::optional<std::string_view> unit = appUnit(cgroup->path)) {
                // The unit is a view into m_file's buffer, so it is copied into the record, which
                // lives on after the next read.
                facts.unit.assign(*unit);
                facts.unitIds = unitAppIds(*unit);
            }
        }
    }
    return facts;
}

// Tries the clues in a fixed order and stops at the first that names an app: the entry it was
// launched from, its window classes, its executable, then its unit. byUnitAlone is set for the
// last one, and scan() then lets the process join the unit's oldest one.
const DesktopEntryIndex::App* AppProcessMatcher::match(Process& process, const DesktopEntryIndex& index,
                                                       const WindowClasses& windows) const
{
    const Facts& facts = *process.facts;
    if (facts.launchedEntry) {
        if (const DesktopEntryIndex::App* entry = index.atPath(*facts.launchedEntry)) {
            // The entry's id is looked up again, so the app returned is the one the index holds
            // for that id; when it holds none, the next clues are tried.
            if (const DesktopEntryIndex::App* app = index.find(entry->id))
                return app;
        }
    }
    if (const auto found = windows.find(process.pid); found != windows.end()) {
        for (const WindowClass& window : found->second) {
            if (const DesktopEntryIndex::App* app = index.forWindowClass(window.instance, window.className))
                return app;
        }
    }
    if (!facts.executable.isEmpty()) {
        if (const DesktopEntryIndex::App* app = index.forProgram(facts.executable))
            return app;
    }
    for (const QString& id : facts.unitIds) {
        if (const DesktopEntryIndex::App* app = index.find(id)) {
            process.byUnitAlone = true;
            return app;
        }
    }
    return nullptr;
}

AppProcessMatcher::Pass AppProcessMatcher::scan(const DesktopEntryIndex& index, const WindowClasses& windows)
{
    ++m_pass;
    std::vector<Process> processes;
    DIR* dir = ::opendir(m_paths.prefix().c_str());
    if (dir) {
        processes.reserve(512);
        while (const dirent* entry = ::readdir(dir)) {
            const char* name = entry->d_name;
            const char* const end = name + std::char_traits<char>::length(name);
            int32_t pid = 0;
            const auto [stop, ec] = std::from_chars(name, end, pid);
            // The whole name must be a positive number, which leaves out "self" or "12a". A
            // process that ended after the listing fails the read and is skipped.
            if (ec != std::errc() || stop != end || pid <= 0 || !m_file.read(m_paths.of(pid, "stat")))
                continue;
            const std::optional<LinuxText::ProcessStat> stat = LinuxText::processStat(m_file.contents());
            if (!stat)
                continue; // gone mid-read
            Facts& facts = m_facts[pid];
            // A different start time means the pid now belongs to another process; a different
            // comm, as after an exec, means the old facts may no longer hold.
            if (facts.seen == 0 || facts.start != stat->starttime || facts.comm != stat->comm) {
                const std::string comm(stat->comm); // the buffer is about to be reused
                facts = readFacts(pid, stat->starttime, comm);
            }
            // Marked for other users' processes too, so that their records survive the pass and
            // spare the reads next time.
            facts.seen = m_pass;
            if (facts.own)
                processes.push_back({pid, stat->ppid, &facts, nullptr, false});
        }
        ::closedir(dir);
    }
    // The processes point at records in m_facts. Those carry this pass's number, so this erase
    // leaves them alone. When the folder could not be opened nothing was marked, and the records
    // all go.
    std::erase_if(m_facts, [this](const auto& entry) { return entry.second.seen != m_pass; });
    // Must come before the two maps below, which hold indexes into this vector. It also lets the
    // lower pid stand as the oldest when two start at the same tick, and puts the mains in pid
    // order.
    std::sort(processes.begin(), processes.end(), [](const Process& a, const Process& b) { return a.pid < b.pid; });

    std::unordered_map<int32_t, size_t> byPid;
    std::unordered_map<std::string_view, size_t> oldestInUnit;
    byPid.reserve(processes.size());
    for (size_t i = 0; i < processes.size(); ++i) {
        Process& process = processes[i];
        process.app = match(process, index, windows);
        byPid.emplace(process.pid, i);
        if (const std::string& unit = process.facts->unit; !unit.empty()) {
            const auto [it, added] = oldestInUnit.emplace(unit, i);
            const Process& oldest = processes[it->second];
            if (!added && process.facts->start < oldest.facts->start)
                it->second = i;
        }
    }

    // Each process's main: up through parents of the same app, and from a process known by its
    // unit alone to the unit's oldest process when that one is of the same app. Both steps reach an
    // older process, so the walk ends; the depth bound only guards a torn tree.
    Pass pass;
    std::vector<int32_t> walked;
    for (const Process& start : processes) {
        // An earlier walk may have passed through this process and settled it already.
        if (!start.app || pass.mainOf.contains(start.pid))
            continue;
        walked.clear();
        const Process* at = &start;
        int32_t main = 0;
        // Say 20 has parent 30, of the same app, and 30 has no such parent: the walk from 20 notes
        // 20 and 30, gives both the main 30, and the later turn of 30 is skipped. A walk that
        // meets a settled process takes over its main.
        for (int depth = 0; depth < maximumDepth; ++depth) {
            if (const auto known = pass.mainOf.find(at->pid); known != pass.mainOf.end()) {
                main = known->second;
                break;
            }
            walked.push_back(at->pid);
            const Process* next = nullptr;
            // A parent of another app ends the climb, so a program started from a terminal does
            // not get the terminal as its main.
            if (const auto parent = byPid.find(at->ppid); parent != byPid.end()
                && processes[parent->second].app == at->app && at->ppid != at->pid) {
                next = &processes[parent->second];
            } else if (at->byUnitAlone) {
                // at() finds the unit: byUnitAlone needs ids, ids come from a unit that is not
                // empty, and the loop above entered each such unit.
                const Process& oldest = processes[oldestInUnit.at(at->facts->unit)];
                if (&oldest != at && oldest.app == at->app)
                    next = &oldest;
            }
            if (!next) {
                main = at->pid;
                break;
            }
            at = next;
        }
        // Pids here are above 0, so 0 means the depth ran out; the process reached last then
        // stands as the main.
        if (main == 0)
            main = at->pid;
        for (const int32_t pid : walked)
            pass.mainOf.emplace(pid, main);
    }
    for (const Process& process : processes) {
        // Each matched process has an entry by now, so at() does not throw. An app started twice,
        // with neither process above the other, has two mains.
        if (process.app && pass.mainOf.at(process.pid) == process.pid)
            pass.mains.push_back({process.pid, process.facts->start, process.app});
    }
    return pass;
}
