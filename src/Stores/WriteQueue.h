#pragma once

#include <QFuture>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <functional>

// Runs file writes one after another, in the order they were queued, on a worker thread of its own,
// so the last write queued is the one that lands last. Destroying the queue waits for the writes.
//
// A write that fails is not tried again by the queue: its owner writes the whole state at its next
// change. The first failure after a success is said once on standard error (the app keeps no log).
class WriteQueue {
public:
    // `what` names the file in that line.
    explicit WriteQueue(QString what = {});
    ~WriteQueue();

    WriteQueue(const WriteQueue&) = delete;
    WriteQueue& operator=(const WriteQueue&) = delete;

    // The job's result tells whether the write landed.
    QFuture<bool> enqueue(std::function<bool()> job);

    // Blocks until every queued write has run.
    void waitForDone();

    // Blocks until the writes of every queue alive have run. Runs at the process's exit too, so that
    // an exit called from deep inside the event loop (a window system that lost its display does so)
    // still lands what was queued.
    static void waitForAll();

private:
    QString m_what;
    std::atomic<bool> m_failing = false;
    QThreadPool m_pool;
};
