#include "Stores/WriteQueue.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

// The first job holds the worker while the others are queued: they must still run after it, one by
// one, in the order they came, never on the main thread.
TEST(WriteQueue, RunsJobsOneAtATimeInOrderOffTheMainThread)
{
    QMutex mutex;
    std::vector<int> order;
    int running = 0;
    int mostAtOnce = 0;
    bool onMain = false;
    QSemaphore gate;

    WriteQueue queue;
    std::vector<QFuture<bool>> results;
    for (int i = 0; i < 6; ++i) {
        results.push_back(queue.enqueue([&, i] {
            {
                QMutexLocker lock(&mutex);
                mostAtOnce = std::max(mostAtOnce, ++running);
                onMain = onMain || QThread::currentThread() == qApp->thread();
            }
            if (i == 0)
                gate.acquire();
            QMutexLocker lock(&mutex);
            order.push_back(i);
            --running;
            return i % 2 == 0;
        }));
    }
    gate.release();
    queue.waitForDone();

    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(mostAtOnce, 1);
    EXPECT_FALSE(onMain);
    EXPECT_TRUE(results[0].result());
    EXPECT_FALSE(results[1].result());
}

// What every queue alive holds is landed by one call, the one the process's exit makes: a window
// system that lost its display ends the process from inside the event loop, past every destructor.
TEST(WriteQueue, WaitingForAllLandsTheWritesOfEveryQueue)
{
    QSemaphore gate;
    std::atomic<int> landed = 0;
    WriteQueue journal(QStringLiteral("history.json"));
    WriteQueue other;
    (void)journal.enqueue([&] {
        gate.acquire();
        return ++landed > 0;
    });
    (void)other.enqueue([&] { return ++landed > 0; });
    QThread::msleep(10);
    gate.release();
    WriteQueue::waitForAll();
    EXPECT_EQ(landed, 2);
}

// A failed write is said once on standard error until one lands again.
TEST(WriteQueue, SaysAFailureOnceUntilAWriteLands)
{
    static QStringList said;
    said.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { said << m; });
    {
        WriteQueue queue(QStringLiteral("history.json"));
        for (const bool result : {false, false, true, false})
            (void)queue.enqueue([result] { return result; });
        queue.waitForDone();
    }
    qInstallMessageHandler(previous);
    ASSERT_EQ(said.size(), 2);
    EXPECT_TRUE(said[0].contains("history.json"));
}

} // namespace
