#pragma once

#include <QFuture>
#include <QThreadPool>

#include <functional>

// Runs file writes one after another, in the order they were queued, on a worker thread of its own,
// so the last write queued is the one that lands last. Destroying the queue waits for the writes.
class WriteQueue {
public:
    WriteQueue();
    ~WriteQueue();

    WriteQueue(const WriteQueue&) = delete;
    WriteQueue& operator=(const WriteQueue&) = delete;

    // The job's result tells whether the write landed.
    QFuture<bool> enqueue(std::function<bool()> job);

    // Blocks until every queued write has run.
    void waitForDone();

private:
    QThreadPool m_pool;
};
