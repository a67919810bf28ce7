/*
 * Starts the benchmark helper in one of three modes, as a process tree, a floor reader or a churn,
 * and ends it with the object that owns it. Only the tree waits for a word from the helper before
 * it counts as ready, and for its processes to go when it ends.
 */
#include "ForkTree.h"

#include <QDeadlineTimer>
#include <QThread>

#include <csignal>
#include <dirent.h>

namespace {

// Asks first, then kills after ten seconds. A process that was never started is passed over, as
// with a churn of 0.
void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(process.processId()), SIGTERM);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
}

} // namespace

int ForkTree::machineProcesses()
{
    int count = 0;
    if (DIR* dir = ::opendir("/proc")) {
        while (const dirent* entry = ::readdir(dir))
            count += entry->d_name[0] >= '1' && entry->d_name[0] <= '9' ? 1 : 0;
        ::closedir(dir);
    }
    return count;
}

ForkTree::ForkTree(int machineProcesses)
    : m_before(ForkTree::machineProcesses())
{
    // With 250 processes running and 3,000 asked for, the helper is told to make 2,750.
    const int missing = machineProcesses - m_before;
    if (missing <= 0) {
        m_ready = true;
        return;
    }
    m_root.start(QStringLiteral(SORVEL_BENCH_HELPER), {QStringLiteral("tree"), QString::number(missing)});
    // Each step runs only if the one before succeeded, and the helper has two minutes to write its
    // first line.
    m_ready = m_root.waitForStarted() && m_root.waitForReadyRead(120000) && m_root.readLine().startsWith("ready");
}

ForkTree::~ForkTree()
{
    // Each process of the tree dies with its parent: ending the root ends them all, level by level.
    // The next case counts the machine's processes once they are gone.
    if (m_root.state() == QProcess::NotRunning)
        return;
    stop(m_root);
    QDeadlineTimer deadline(60000);
    // The margin of 20 allows for unrelated processes started since the first count; after a
    // minute the wait is given up.
    while (machineProcesses() > m_before + 20 && !deadline.hasExpired())
        QThread::msleep(50);
}

RawFloor::RawFloor(int paceSeconds)
{
    m_process.start(QStringLiteral(SORVEL_BENCH_HELPER), {QStringLiteral("floor"), QString::number(paceSeconds)});
    m_process.waitForStarted();
}

RawFloor::~RawFloor()
{
    stop(m_process);
}

Churn::Churn(int perSecond)
{
    if (perSecond <= 0)
        return;
    m_process.start(QStringLiteral(SORVEL_BENCH_HELPER), {QStringLiteral("churn"), QString::number(perSecond)});
    m_process.waitForStarted();
}

Churn::~Churn()
{
    stop(m_process);
}
