#include "Platform/WriteQueue.h"

#include <QtConcurrent/QtConcurrentRun>

WriteQueue::WriteQueue()
{
    // One thread: the pool then runs its queue first in, first out.
    m_pool.setMaxThreadCount(1);
    m_pool.setThreadPriority(QThread::LowPriority);
}

WriteQueue::~WriteQueue()
{
    m_pool.waitForDone();
}

QFuture<bool> WriteQueue::enqueue(std::function<bool()> job)
{
    return QtConcurrent::run(&m_pool, std::move(job));
}

void WriteQueue::waitForDone()
{
    m_pool.waitForDone();
}
