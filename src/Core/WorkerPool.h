#pragma once

#include <QDeadlineTimer>
#include <QThread>

class QThreadPool;

// Worker threads for one owner that may end before its jobs do. Ending it drops the jobs not yet
// started and waits for none: a job that runs ends on its own, so it must own or share everything
// it uses and reach its owner only through its answer (takeOnLaterTurn). The process waits for
// what is left, within a bound, before the platform the jobs use goes (waitForAll).
class WorkerPool {
public:
    explicit WorkerPool(int maxThreads = QThread::idealThreadCount(),
                        QThread::Priority priority = QThread::InheritPriority);
    ~WorkerPool();

    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // For QtConcurrent::run.
    [[nodiscard]] QThreadPool* pool() const { return m_pool; }

    // Waits until every job of every pool, ended or not, and of Qt's global pool is done; false when
    // some still run at the deadline.
    [[nodiscard]] static bool waitForAll(QDeadlineTimer deadline);

private:
    QThreadPool* m_pool;
};
