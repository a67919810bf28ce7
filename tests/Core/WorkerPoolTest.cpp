#include "Core/WorkerPool.h"

#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>

namespace {

// A job that waits until the test opens the gate; a gate never opened lets it go after a while, so
// that a pool whose end waited would show it instead of hanging the run.
struct Gate {
    std::promise<void> opener;
    std::shared_future<void> opened = opener.get_future().share();

    void open() { opener.set_value(); }
    void wait() const { opened.wait_for(std::chrono::seconds(30)); }
};

// The owner's end drops what has not started and waits for nothing: the job that runs ends on its
// own, with what it holds, and the process's wait at its end still sees it.
TEST(WorkerPoolTest, EndingDropsTheQueueAndLeavesTheRunningJob)
{
    Gate gate;
    auto ran = std::make_shared<std::atomic<int>>(0);
    auto queuedRan = std::make_shared<std::atomic<bool>>(false);
    {
        WorkerPool pool(1);
        (void)QtConcurrent::run(pool.pool(), [opened = gate.opened, ran] {
            opened.wait_for(std::chrono::seconds(30));
            ++*ran;
        });
        (void)QtConcurrent::run(pool.pool(), [queuedRan] { *queuedRan = true; });
    }
    EXPECT_EQ(*ran, 0) << "the end of the pool waited for its job";
    EXPECT_FALSE(WorkerPool::waitForAll(QDeadlineTimer(0))) << "the job left behind still runs";

    gate.open();
    EXPECT_TRUE(WorkerPool::waitForAll(QDeadlineTimer(QDeadlineTimer::Forever)));
    EXPECT_EQ(*ran, 1);
    EXPECT_FALSE(*queuedRan) << "a job that had not started runs no more";
}

} // namespace
