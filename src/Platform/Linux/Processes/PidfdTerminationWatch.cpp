#include "Platform/Linux/Processes/PidfdTerminationWatch.h"

#include "Platform/ProcessControl.h"

#include <QSocketNotifier>

#include <cerrno>

#include <sys/syscall.h>
#include <unistd.h>

#ifndef SYS_pidfd_open
#define SYS_pidfd_open 434
#endif

PidfdTerminationWatch::PidfdTerminationWatch(ProcessControl& control, QObject* parent)
    : QObject(parent)
    , m_control(control)
{
}

PidfdTerminationWatch::~PidfdTerminationWatch()
{
    for (const auto& [process, notifier] : m_followed)
        ::close(int(notifier->socket()));
}

void PidfdTerminationWatch::follow(const ProcessKey& process)
{
    if (process.pid <= 0 || m_followed.count(process))
        return;
    const int fd = int(::syscall(SYS_pidfd_open, process.pid, 0));
    if (fd < 0 && errno == ENOSYS)
        return; // a kernel without pidfds: nothing to follow by, the callers' polls still see the end
    // Checked once the fd is open: if it is still the process chosen, the fd follows that one.
    if (fd < 0 || m_control.hasEnded(process)) {
        if (fd >= 0)
            ::close(fd);
        QMetaObject::invokeMethod(this, [this, pid = process.pid] { Q_EMIT terminated(pid); }, Qt::QueuedConnection);
        return;
    }
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, process] { ended(process); });
    m_followed.emplace(process, notifier);
}

void PidfdTerminationWatch::ended(const ProcessKey& process)
{
    const auto it = m_followed.find(process);
    if (it == m_followed.end())
        return;
    QSocketNotifier* notifier = it->second;
    m_followed.erase(it);
    notifier->setEnabled(false);
    ::close(int(notifier->socket()));
    notifier->deleteLater();
    Q_EMIT terminated(process.pid);
}
