#include "Core/WorkerPool.h"

#include <QThreadPool>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// Every pool made, those whose owner ended while a job still ran included: the process waits for
// them all before it ends.
struct Pools {
    std::mutex mutex;
    std::vector<QThreadPool*> live;
    std::vector<QThreadPool*> left;

    // The left pools whose jobs are done go; the caller holds the mutex.
    void reap()
    {
        std::erase_if(left, [](QThreadPool* pool) {
            if (!pool->waitForDone(0))
                return false;
            delete pool;
            return true;
        });
    }
};

Pools& pools()
{
    static Pools all;
    return all;
}

} // namespace

WorkerPool::WorkerPool(int maxThreads, QThread::Priority priority)
    : m_pool(new QThreadPool)
{
    m_pool->setMaxThreadCount(std::max(1, maxThreads));
    m_pool->setThreadPriority(priority);
    Pools& all = pools();
    const std::lock_guard lock(all.mutex);
    all.live.push_back(m_pool);
}

WorkerPool::~WorkerPool()
{
    m_pool->clear();
    Pools& all = pools();
    const std::lock_guard lock(all.mutex);
    std::erase(all.live, m_pool);
    all.left.push_back(m_pool);
    all.reap();
}

bool WorkerPool::waitForAll(QDeadlineTimer deadline)
{
    const auto remaining = [&deadline] {
        return deadline.isForever() ? -1 : int(std::max<qint64>(0, deadline.remainingTime()));
    };
    bool done = QThreadPool::globalInstance()->waitForDone(remaining());
    // No job touches the list: holding it while waiting keeps every listed pool in place.
    Pools& all = pools();
    const std::lock_guard lock(all.mutex);
    for (QThreadPool* pool : all.live)
        done = pool->waitForDone(remaining()) && done;
    for (QThreadPool* pool : all.left)
        done = pool->waitForDone(remaining()) && done;
    all.reap();
    return done;
}
