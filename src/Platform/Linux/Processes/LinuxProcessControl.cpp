/*
 * Sends stop, continue, terminate and kill signals to a process identified by pid and start time,
 * so that a reused pid is never taken for the process chosen. The four actions go through send(),
 * which relies on matches() to compare the key with the process's stat text; hasEnded() is the
 * same comparison negated. True from an action means that the kernel accepted the signal, not that
 * the process has reacted.
 */
#include "Platform/Linux/Processes/LinuxProcessControl.h"

#include "Platform/Linux/Processes/ProcessWalk.h"
#include "Platform/Linux/Common/ProcText.h"
#include "Platform/Linux/Common/ProcFile.h"

#include <cerrno>
#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

#ifndef SYS_pidfd_open
// Older system headers lack this name. A kernel without the call answers ENOSYS, which send()
// takes as its cue for a plain kill().
constexpr long SYS_pidfd_open = 434;
#endif
#ifndef SYS_pidfd_send_signal
constexpr long SYS_pidfd_send_signal = 424;
#endif

// A file descriptor closed when it leaves scope.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) { }
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same number twice, and the second close could hit a file opened in
    // between.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    [[nodiscard]] int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

LinuxProcessControl::LinuxProcessControl(QString procRoot, Delivery delivery)
    : m_procRoot(std::move(procRoot))
    , m_delivery(delivery)
    , m_nsPerTick(ProcessWalk::nsPerTick())
{
}

bool LinuxProcessControl::stop(const ProcessKey& process)
{
    return send(process, SIGSTOP);
}

bool LinuxProcessControl::resume(const ProcessKey& process)
{
    return send(process, SIGCONT);
}

bool LinuxProcessControl::terminate(const ProcessKey& process)
{
    // A process may handle or ignore SIGTERM, and a stopped one acts on it only once resumed, so
    // hasEnded() has to tell the outcome.
    return send(process, SIGTERM);
}

bool LinuxProcessControl::kill(const ProcessKey& process)
{
    return send(process, SIGKILL);
}

bool LinuxProcessControl::hasEnded(const ProcessKey& process)
{
    // Also true when the pid now belongs to another process or its stat file cannot be read.
    return !matches(process);
}

bool LinuxProcessControl::isAlive(std::string_view statText, uint64_t startNs, uint64_t nsPerTick)
{
    const std::optional<ProcText::ProcessStat> stat = ProcText::processStat(statText);
    // Equality is exact because the key's start is the same product: tick 500 at 10,000,000 ns per
    // tick matches only 5,000,000,000.
    if (!stat || stat->starttime * nsPerTick != startNs)
        return false;
    // The state is the first field after the name; a zombie has ended and only waits to be reaped.
    const size_t close = statText.rfind(')');
    // The name may itself hold spaces and parentheses: in "812 (my) app) S 1" only the last
    // parenthesis leads to the state, S.
    const size_t state = statText.find_first_not_of(' ', close + 1);
    return state != std::string_view::npos && statText[state] != 'Z' && statText[state] != 'X';
}

bool LinuxProcessControl::matches(const ProcessKey& process) const
{
    if (process.pid <= 0)
        return false;
    ProcFile file;
    if (!file.read(QStringLiteral("%1/%2/stat").arg(m_procRoot).arg(process.pid)))
        return false;
    return isAlive(file.contents(), process.start, m_nsPerTick);
}

bool LinuxProcessControl::send(const ProcessKey& process, int signal)
{
    // To kill(), 0 means the caller's process group and -1 every process it may signal, so such
    // pids must not get further.
    if (process.pid <= 0)
        return false;
    int opened = -1;
    if (m_delivery == Delivery::pidfd) {
        opened = int(::syscall(SYS_pidfd_open, process.pid, 0));
        if (opened < 0 && errno != ENOSYS)
            return false; // no such process (or not ours to open)
    }
    const Fd fd(opened);
    // Checked after the fd is open: if this is still the process chosen, the fd pins it.
    if (!matches(process))
        return false;
    if (fd.get() >= 0)
        return ::syscall(SYS_pidfd_send_signal, fd.get(), signal, nullptr, 0) == 0;
    // The global kill() is named in full, since the member of that name would hide it.
    return ::kill(process.pid, signal) == 0;
}
