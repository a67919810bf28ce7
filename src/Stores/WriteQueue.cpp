#include "Stores/WriteQueue.h"

#include <QtConcurrent/QtConcurrentRun>

#include <cstdlib>
#include <mutex>
#include <set>

namespace {

std::mutex g_queuesMutex;
std::set<WriteQueue*>& liveQueues()
{
    static std::set<WriteQueue*> queues;
    return queues;
}

} // namespace

WriteQueue::WriteQueue(QString what)
    : m_what(std::move(what))
{
    // One thread: the pool then runs its queue first in, first out.
    m_pool.setMaxThreadCount(1);
    m_pool.setThreadPriority(QThread::LowPriority);
    const std::lock_guard lock(g_queuesMutex);
    // The list is made before the exit wait is registered, so that it is still there when that runs.
    liveQueues().insert(this);
    static std::once_flag atExit;
    std::call_once(atExit, [] { std::atexit(&WriteQueue::waitForAll); });
}

WriteQueue::~WriteQueue()
{
    {
        const std::lock_guard lock(g_queuesMutex);
        liveQueues().erase(this);
    }
    m_pool.waitForDone();
}

QFuture<bool> WriteQueue::enqueue(std::function<bool()> job)
{
    return QtConcurrent::run(&m_pool, [this, job = std::move(job)] {
        const bool landed = job();
        if (landed)
            m_failing = false;
        else if (!m_failing.exchange(true))
            qWarning("Sorvel : « %s » n'a pas pu être enregistré ; nouvel essai au prochain changement.",
                     qUtf8Printable(m_what.isEmpty() ? QStringLiteral("fichier") : m_what));
        return landed;
    });
}

void WriteQueue::waitForDone()
{
    m_pool.waitForDone();
}

void WriteQueue::waitForAll()
{
    const std::lock_guard lock(g_queuesMutex);
    for (WriteQueue* queue : liveQueues())
        queue->m_pool.waitForDone();
}
