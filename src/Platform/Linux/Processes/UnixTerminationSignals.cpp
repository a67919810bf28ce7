#include "Platform/Linux/Processes/UnixTerminationSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The handler may run on any thread at any moment: it reads one lock-free atomic and writes.
std::atomic<int> g_writeFd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

void onSignal(int)
{
    const int savedErrno = errno;
    const int fd = g_writeFd.load();
    if (fd >= 0) {
        // A full pipe already holds a pending request, so a lost byte loses nothing.
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

UnixTerminationSignals::UnixTerminationSignals(QObject* parent)
    : TerminationSignals(parent)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_readFd = fds[0];
    m_writeFd = fds[1];
    m_notifier = new QSocketNotifier(m_readFd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UnixTerminationSignals::drain);

    m_previousWriteFd = g_writeFd.exchange(m_writeFd);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART; // reads and waits elsewhere in the program go on undisturbed
    for (size_t i = 0; i < std::size(handled); ++i) {
        ::sigaction(handled[i], nullptr, &m_previous[i]);
        // A signal the program was started with ignored stays ignored: a shell's background job
        // must not end on the interrupt typed for the job in front.
        if (m_previous[i].sa_handler != SIG_IGN)
            ::sigaction(handled[i], &action, nullptr);
    }
}

UnixTerminationSignals::~UnixTerminationSignals()
{
    if (!m_notifier)
        return;
    for (size_t i = 0; i < std::size(handled); ++i)
        ::sigaction(handled[i], &m_previous[i], nullptr);
    g_writeFd.store(m_previousWriteFd);
    delete m_notifier;
    ::close(m_readFd);
    ::close(m_writeFd);
}

void UnixTerminationSignals::drain()
{
    // Several signals before the loop woke up are one request.
    char bytes[64];
    bool any = false;
    ssize_t n = 0;
    while ((n = ::read(m_readFd, bytes, sizeof bytes)) > 0 || (n < 0 && errno == EINTR))
        any = any || n > 0;
    if (any)
        Q_EMIT terminationRequested();
}
