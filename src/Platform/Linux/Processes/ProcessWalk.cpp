/*
 * Takes rounds of the processes in procfs, reusing from the last walk what a process's stat shows
 * to be unchanged. A walk lists the pids, merges them with the list kept from before, lets the app
 * matcher add its answer, and publishes the round as the latest. Walking, matching and publishing
 * each have their own lock, taken one after another and not nested, so a slow matcher does not
 * hold up another walk's reading. The pid order set while listing carries through to the records,
 * where the merge and the binary searches depend on it.
 */
#include "Platform/Linux/Processes/ProcessWalk.h"

#include "Platform/Linux/Common/ProcText.h"
#include "Platform/Linux/Processes/SystemdCgroup.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Finds one variable in a block of NUL-separated items and answers a view into that block; the
// first match wins. The '=' right after the name matters: GIO_LAUNCHED_DESKTOP_FILE is also the
// start of GIO_LAUNCHED_DESKTOP_FILE_PID.
std::optional<std::string_view> variable(std::string_view environ, std::string_view name)
{
    size_t at = 0;
    while (at < environ.size()) {
        size_t end = environ.find('\0', at);
        if (end == std::string_view::npos)
            end = environ.size();
        const std::string_view item = environ.substr(at, end - at);
        if (item.size() > name.size() && item.starts_with(name) && item[name.size()] == '=')
            return item.substr(name.size() + 1);
        at = end + 1;
    }
    return std::nullopt;
}

} // namespace

// A binary search, correct only while records stay in pid order. The pointer lives as long as the
// round does.
const ProcessWalk::Record* ProcessWalk::Round::find(int32_t pid) const
{
    const auto at = std::lower_bound(records.begin(), records.end(), pid,
                                     [](const Record& r, int32_t p) { return r.pid < p; });
    return at != records.end() && at->pid == pid ? &*at : nullptr;
}

// The start time is compared too, so a new process on a reused pid does not pass for the app that
// had it before.
bool ProcessWalk::Round::isAppMain(int32_t pid, uint64_t startTicks) const
{
    const auto at = std::lower_bound(appMains.begin(), appMains.end(), pid,
                                     [](const ProcessKey& k, int32_t p) { return k.pid < p; });
    return at != appMains.end() && at->pid == pid && at->start == startTicks;
}

// m_paths is built from the member because the argument has been moved from by then, so m_procRoot
// must stay declared before it.
ProcessWalk::ProcessWalk(QString procRoot, std::optional<uint32_t> ownUid)
    : m_procRoot(std::move(procRoot))
    , m_ownUid(ownUid ? ownUid : std::optional<uint32_t>(getuid()))
    , m_paths(m_procRoot)
{
}

// Asked of the system once and then kept: 100 ticks a second give 10,000,000 ns per tick, which is
// also the fallback when the rate is unknown.
uint64_t ProcessWalk::nsPerTick()
{
    static const uint64_t ns = [] {
        const long hz = sysconf(_SC_CLK_TCK);
        return hz > 0 ? uint64_t(1'000'000'000 / hz) : uint64_t(10'000'000);
    }();
    return ns;
}

QString ProcessWalk::executableAt(const char* exeLink)
{
    QString path = ProcFile::linkTarget(exeLink);
    // An executable replaced on disk (an update) keeps running from its old file.
    static const QString deleted = QStringLiteral(" (deleted)");
    if (path.endsWith(deleted))
        path.chop(deleted.size());
    return path;
}

// Answers an empty list when the folder cannot be opened.
std::vector<int32_t> ProcessWalk::pidsIn(const char* procDir)
{
    std::vector<int32_t> pids;
    DIR* dir = ::opendir(procDir);
    if (!dir)
        return pids;
    pids.reserve(512);
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        const char* const end = name + std::char_traits<char>::length(name);
        int32_t pid = 0;
        // Only a name that is a number to its last character counts, so "self" or "12a" is passed
        // over.
        const auto [stop, ec] = std::from_chars(name, end, pid);
        if (ec == std::errc() && stop == end && pid > 0)
            pids.push_back(pid);
    }
    ::closedir(dir);
    // readdir promises no order, while walk's merge and Round::find need ascending pids.
    std::sort(pids.begin(), pids.end());
    return pids;
}

// Called by walk with m_walking held, since it uses m_file and m_sharedFixed. The reader serves
// one file after another, so the cgroup path is copied out before environ is read.
std::shared_ptr<const ProcessWalk::Fixed> ProcessWalk::readFixed(int32_t pid, std::optional<uint32_t> uid)
{
    auto fixed = std::make_shared<Fixed>();
    fixed->executable = executableAt(m_paths.of(pid, "exe"));
    if (!fixed->executable.isEmpty())
        fixed->program = QFileInfo(fixed->executable).fileName();
    if (m_file.read(m_paths.of(pid, "cgroup"))) {
        if (const auto cgroup = SystemdCgroup::in(m_file.contents())) {
            fixed->cgroup.assign(cgroup->path);
            fixed->legacyCgroup = cgroup->legacy;
        }
    }
    if (uid && uid == m_ownUid && m_file.read(m_paths.of(pid, "environ")))
        fixed->launchedEntry = launchedEntry(m_file.contents(), pid);
    // A launch entry belongs to this very process; putting it in a shared record would hand it to
    // its siblings.
    if (fixed->launchedEntry)
        return fixed;
    // The processes of one program in one control group (a browser's helpers, a pool of workers) share
    // one record: what is kept grows with the programs, not with the processes.
    std::string key = fixed->cgroup;
    // This byte parts the two strings and keeps equal paths in the legacy and unified hierarchies
    // from sharing a record.
    key += fixed->legacyCgroup ? '\1' : '\0';
    key += fixed->executable.toStdString();
    // When the key is already there the older record is returned and the one just built is
    // dropped.
    return m_sharedFixed.try_emplace(std::move(key), std::move(fixed)).first->second;
}

// For example, an app started as pid 4200 carries 4200 in the pid variable. Its child 4300
// inherits the same text, the numbers differ, and the child gets no entry.
std::optional<QString> ProcessWalk::launchedEntry(std::string_view environ, int32_t pid)
{
    const std::optional<std::string_view> file = variable(environ, "GIO_LAUNCHED_DESKTOP_FILE");
    const std::optional<std::string_view> launched = variable(environ, "GIO_LAUNCHED_DESKTOP_FILE_PID");
    if (!file || file->empty() || !launched || ProcText::integer(*launched) != pid)
        return std::nullopt;
    return QFile::decodeName(QByteArray(file->data(), qsizetype(file->size())));
}

std::shared_ptr<const ProcessWalk::Round> ProcessWalk::walk(bool matchApps)
{
    auto round = std::make_shared<Round>();
    {
        const std::lock_guard lock(m_walking);
        round->number = ++m_rounds;
        const std::vector<int32_t> pids = pidsIn(m_paths.prefix().c_str());
        round->records.reserve(pids.size());
        // What is known of each process is one compact list in pid order, read in step with the
        // folder's pids and made anew each walk: a process gone is simply not carried over.
        std::vector<Known> known;
        known.reserve(pids.size());
        // Both lists ascend, so this only moves forward. With 10, 20 and 30 known and pids 10 and
        // 30 found, reaching 30 steps over 20, which is thereby forgotten.
        auto last = m_known.begin();
        for (const int32_t pid : pids) {
            if (!m_file.read(m_paths.of(pid, "stat")))
                continue;
            const std::optional<ProcText::ProcessStat> stat = ProcText::processStat(m_file.contents());
            if (!stat)
                continue; // gone mid-read
            Record record;
            record.pid = pid;
            record.ppid = stat->ppid;
            record.session = stat->session;
            record.cpuTicks = stat->utime + stat->stime;
            record.startTicks = stat->starttime;
            record.comm.assign(stat->comm);
            // Taken from stat before status is read: activity between the two reads that shows in
            // the next stat causes status to be read again.
            const Activity activity{record.cpuTicks, stat->minflt, stat->majflt, stat->threads, stat->residentPages};
            while (last != m_known.end() && last->pid < pid)
                ++last;
            Known* const previous = last != m_known.end() && last->pid == pid ? &*last : nullptr;
            // Without a resident page count the comparison proves too little, so status is read
            // again. Start time and name must match as well, or a reused pid could inherit another
            // process's footprint.
            if (previous && activity.residentPages && previous->measuredAt == activity
                && previous->startTicks == record.startTicks && previous->comm == record.comm) {
                record.ownResident = previous->ownResident;
                record.uid = previous->uid;
            } else {
                if (!m_file.read(m_paths.of(pid, "status")))
                    continue;
                const ProcText::ProcessStatus status = ProcText::processStatus(m_file.contents());
                // A process without this figure is left out of the round and out of the kept list,
                // so the next walk starts afresh with it.
                if (!status.ownResident)
                    continue;
                record.ownResident = *status.ownResident;
                record.uid = status.realUid;
            }

            // Moving empties the old entry, so from here on only the new one may be read.
            Known& now = known.emplace_back(previous ? std::move(*previous) : Known{});
            now.pid = pid;
            // A new process on an old pid, or a program executed anew, is another set of facts.
            if (!now.fixed || now.startTicks != record.startTicks || now.comm != record.comm) {
                now.startTicks = record.startTicks;
                now.comm = record.comm;
                now.fixed = readFixed(pid, record.uid);
            }
            now.measuredAt = activity;
            now.uid = record.uid;
            now.ownResident = record.ownResident;
            record.fixed = now.fixed;
            round->records.push_back(std::move(record));
        }
        m_known = std::move(known);
        // Must follow the replacement of m_known, which lets go of processes that ended. A count
        // of 1 means only this map holds the record. Rounds hold records too: when a program's
        // last process ends, the latest round still keeps its record, which can go at a later
        // walk.
        std::erase_if(m_sharedFixed, [](const auto& entry) { return entry.second.use_count() == 1; });
    }
    if (matchApps) {
        // The matcher is called with m_matching held, so it must not call setAppMatcher or a
        // matching walk itself: the mutex is not recursive. latest() and walk(false) do not take
        // it.
        const std::lock_guard lock(m_matching);
        if (m_matcher) {
            round->appMains = m_matcher(*round);
            // isAppMain searches this list by pid, whatever order the matcher answered in.
            std::sort(round->appMains.begin(), round->appMains.end(),
                      [](const ProcessKey& a, const ProcessKey& b) { return a.pid < b.pid; });
        }
    }
    const std::lock_guard lock(m_latestLock);
    // Walks can finish matching out of turn: if round 7 is published while round 6 is still
    // matching, 6 does not replace it, though its caller still receives 6.
    if (!m_latest || m_latest->number < round->number)
        m_latest = round;
    return round;
}

std::shared_ptr<const ProcessWalk::Round> ProcessWalk::latest() const
{
    const std::lock_guard lock(m_latestLock);
    return m_latest;
}

void ProcessWalk::setAppMatcher(AppMatcher matcher)
{
    // Waits for a matcher call in progress, as walk holds this lock throughout the call.
    const std::lock_guard lock(m_matching);
    m_matcher = std::move(matcher);
}

// Compares link texts byte for byte, so the target must be written as procfs shows it, such as
// "socket:[12345]". It uses local buffers rather than m_paths and m_file, and so needs no lock.
bool ProcessWalk::anyProcessHolds(const QByteArray& target) const
{
    const std::string prefix = QFile::encodeName(m_procRoot).toStdString() + '/';
    std::string path;
    char link[4096];
    for (const int32_t pid : pidsIn(prefix.c_str())) {
        path.assign(prefix).append(std::to_string(pid)).append("/fd");
        const int fdDir = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fdDir < 0)
            continue;
        // On success the stream owns the descriptor and closedir closes it; on failure it is still
        // ours to close.
        DIR* fds = ::fdopendir(fdDir);
        if (!fds) {
            ::close(fdDir);
            continue;
        }
        bool found = false;
        while (const dirent* fd = ::readdir(fds)) {
            if (fd->d_name[0] == '.')
                continue;
            // readlinkat adds no terminating NUL, hence the comparison by length. A failure gives
            // -1, which equals no size.
            const ssize_t n = ::readlinkat(fdDir, fd->d_name, link, sizeof link);
            if (n == target.size() && std::memcmp(link, target.constData(), size_t(n)) == 0) {
                found = true;
                break;
            }
        }
        ::closedir(fds);
        if (found)
            return true;
    }
    return false;
}
