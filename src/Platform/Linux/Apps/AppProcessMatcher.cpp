/*
 * Turns the records of one process walk into the user's app processes and the main process of
 * each. scan takes a process's lasting facts from a cache kept between passes, asks match for its
 * app afresh each time, since windows and entries may have changed, and then climbs from process
 * to process to settle the mains. The unit helpers feed the cached facts: appUnit cuts the unit
 * out of a cgroup path, and unitAppIds turns its name into candidate ids, which match tries last.
 * launchDate stands apart and turns start ticks into wall time.
 */
#include "Platform/Linux/Apps/AppProcessMatcher.h"

#include "Platform/Linux/Common/ProcText.h"
#include "Platform/Linux/Processes/ResponsibleProcess.h"

#include <QFile>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace {

// Deep enough for any real process tree; guards against a loop in a torn or made-up tree.
constexpr int maximumDepth = 256;

// systemd escapes what a unit name cannot hold as \xNN ('-' included, as \x2d).
QString unitUnescaped(std::string_view text)
{
    // Bytes are gathered first and decoded as UTF-8 at the end, because one non-ASCII character
    // may be spread over several escapes. An escape counts when both characters after \x are hex
    // digits; otherwise the backslash is copied as it stands.
    QByteArray out;
    out.reserve(qsizetype(text.size()));
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned value = 0;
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
    // A dash must stand at exactly these four places and a hex digit at the others. The length is
    // tested after the loop, so a shorter text that fits so far still fails.
    for (size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash != (text[i] == '-') || (!dash && !std::isxdigit(static_cast<unsigned char>(text[i]))))
            return false;
    }
    return text.size() == uuidSize;
}

} // namespace

AppProcessMatcher::AppProcessMatcher(QString procRoot, uint32_t uid)
    : m_procRoot(std::move(procRoot))
    , m_uid(uid)
{
}

std::optional<std::string_view> AppProcessMatcher::appUnit(std::string_view cgroupPath)
{
    if (const std::optional<std::string_view> unit = ResponsibleProcess::appUnit(cgroupPath))
        return unit;
    // Climbs from the last component, so the deepest snap scope wins. For
    // /a/snap.foo.bar-1.scope/b the first turn looks at b and the second at the scope; the result
    // is the path down to that scope, a view into cgroupPath.
    for (size_t end = cgroupPath.size(); end > 0;) {
        const size_t slash = cgroupPath.rfind('/', end - 1);
        if (slash == std::string_view::npos)
            break;
        const std::string_view part = cgroupPath.substr(slash + 1, end - slash - 1);
        if (part.starts_with("snap.") && part.ends_with(".scope"))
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
    if (unit.starts_with("snap.") && unit.ends_with(".scope")) {
        // snap.<snap>.<app>-<uuid>.scope: the snap's entries are named <snap>_<app>.desktop.
        std::string_view body = unit.substr(5, unit.size() - 5 - 6);
        // A uuid holds dashes itself, so cutting at the last dash would leave most of it behind;
        // it is dropped whole, with the dash before it. Another suffix is cut at the last dash,
        // and a body without one stays as it is.
        body = body.substr(0, body.size() > uuidSize && isUuid(body.substr(body.size() - uuidSize))
                                  ? body.size() - uuidSize - 1
                                  : body.rfind('-'));
        const size_t dot = body.find('.');
        if (dot != std::string_view::npos && dot > 0 && dot + 1 < body.size())
            ids.append(unitUnescaped(body.substr(0, dot)) + u'_' + unitUnescaped(body.substr(dot + 1)));
        return ids;
    }
    if (!unit.starts_with("app-"))
        return ids;
    std::string_view body = unit.substr(4);
    if (body.ends_with(".scope")) {
        // app[-<launcher>]-<id>-<random>.scope
        body.remove_suffix(6);
        if (const size_t dash = body.rfind('-'); dash != std::string_view::npos)
            body = body.substr(0, dash);
    } else if (body.ends_with(".service")) {
        // app[-<launcher>]-<id>[@<random>].service
        body.remove_suffix(8);
        body = body.substr(0, body.find('@'));
    } else {
        return ids;
    }
    // The id's own dashes are escaped, so its last word is the id; launchers that do not escape
    // them leave a longer tail to try.
    for (size_t from = body.size(); from != std::string_view::npos && from > 0;) {
        // Each turn moves the start back by one dash while the end stays put. From
        // gnome-firefox\x2desr it takes firefox\x2desr first and then the whole body, so the
        // shortest tail comes first.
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
    // The flag is set before the read, so a failed read is not tried again and later calls keep
    // returning empty.
    if (!m_bootTimeRead) {
        m_bootTimeRead = true;
        if (m_file.read(m_procRoot + QStringLiteral("/stat")))
            m_bootTime = ProcText::bootTime(m_file.contents());
    }
    if (!m_bootTime)
        return std::nullopt;
    // Ticks become nanoseconds and then milliseconds: with a 10 ms tick, 250 ticks give 2500 ms.
    // The boot time is in seconds, hence the factor of 1000 below.
    const int64_t sinceBootMs = int64_t(startTicks * ProcessWalk::nsPerTick() / 1'000'000);
    return QDateTime::fromMSecsSinceEpoch(*m_bootTime * 1000 + sinceBootMs);
}

AppProcessMatcher::Facts AppProcessMatcher::factsOf(const ProcessWalk::Record& record) const
{
    Facts facts;
    facts.start = record.startTicks;
    facts.comm = record.comm;
    facts.own = record.uid == m_uid;
    // Another user's process is cached with its identity alone, enough for scan to recognise and
    // skip it next time without deriving anything.
    if (!facts.own)
        return facts;
    facts.fixed = record.fixed;
    if (record.fixed) {
        if (const std::optional<std::string_view> unit = appUnit(record.fixed->cgroup)) {
            // Copied, since the view points into text the record holds, while the facts outlive
            // this pass.
            facts.unit.assign(*unit);
            facts.unitIds = unitAppIds(*unit);
        }
    }
    return facts;
}

const DesktopEntryIndex::App* AppProcessMatcher::match(Process& process, const DesktopEntryIndex& index,
                                                       const WindowClasses& windows) const
{
    const Facts& facts = *process.facts;
    const ProcessWalk::Fixed* fixed = facts.fixed.get();
    // The path yields an entry, but the app returned is the one the index finds under that entry's
    // id. A miss at either step falls through to the weaker clues below.
    if (fixed && fixed->launchedEntry) {
        if (const DesktopEntryIndex::App* entry = index.atPath(*fixed->launchedEntry)) {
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
    if (fixed && !fixed->executable.isEmpty()) {
        if (const DesktopEntryIndex::App* app = index.forProgram(fixed->executable))
            return app;
    }
    for (const QString& id : facts.unitIds) {
        if (const DesktopEntryIndex::App* app = index.find(id)) {
            // Tells scan that no stronger clue was found, which lets it link this process to the
            // unit's oldest one.
            process.byUnitAlone = true;
            return app;
        }
    }
    return nullptr;
}

AppProcessMatcher::Pass AppProcessMatcher::scan(const ProcessWalk::Round& round, const DesktopEntryIndex& index,
                                                 const WindowClasses& windows)
{
    ++m_pass;
    std::vector<Process> processes;
    processes.reserve(round.records.size() / 2);
    for (const ProcessWalk::Record& record : round.records) {
        Facts& facts = m_facts[record.pid];
        // A new slot has seen at 0, which no pass uses because m_pass is raised first. A reused
        // pid shows another start time, and an exec usually another name; either one replaces the
        // facts.
        if (facts.seen == 0 || facts.start != record.startTicks || facts.comm != record.comm)
            facts = factsOf(record);
        facts.seen = m_pass;
        // The pointer stays good while the map grows, as unordered_map does not move its elements,
        // and the erase below spares whatever this pass has seen.
        if (facts.own)
            processes.push_back({record.pid, record.ppid, &facts, nullptr, false});
    }
    std::erase_if(m_facts, [this](const auto& entry) { return entry.second.seen != m_pass; });
    // Must come before byPid and oldestInUnit are filled, since both store positions in this
    // vector. It also puts the mains in pid order.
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
            // Processes without an app take part too, so a unit's oldest may match nothing, and
            // then no link is made to it. On equal start times the lower pid stays.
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
        if (!start.app || pass.mainOf.contains(start.pid))
            continue;
        walked.clear();
        const Process* at = &start;
        int32_t main = 0;
        for (int depth = 0; depth < maximumDepth; ++depth) {
            // Joins a chain settled earlier. If 100 is the main of its child 101, a walk from 102,
            // a child of 101, stops at 101 and takes 100.
            if (const auto known = pass.mainOf.find(at->pid); known != pass.mainOf.end()) {
                main = known->second;
                break;
            }
            walked.push_back(at->pid);
            const Process* next = nullptr;
            if (const auto parent = byPid.find(at->ppid); parent != byPid.end()
                && processes[parent->second].app == at->app && at->ppid != at->pid) {
                next = &processes[parent->second];
            } else if (at->byUnitAlone) {
                // at() finds its key: byUnitAlone needs unit ids, those need a unit, and each
                // process with a unit was entered above.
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
        // Still 0 when the depth ran out. If two processes name each other as parent, 256 steps
        // end back on the start, which becomes the main of both; emplace ignores the repeated
        // pids.
        if (main == 0)
            main = at->pid;
        for (const int32_t pid : walked)
            pass.mainOf.emplace(pid, main);
    }
    for (const Process& process : processes) {
        if (process.app && pass.mainOf.at(process.pid) == process.pid)
            pass.mains.push_back({process.pid, process.facts->start, process.app});
    }
    return pass;
}
