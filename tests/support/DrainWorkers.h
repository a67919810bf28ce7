#pragma once

#include "Core/WorkerPool.h"

#include <QDeadlineTimer>

// What main does before the platform ends, for a test's fakes: the stores' end waits for no worker,
// so a rig waits for the jobs still running before the fakes they use go.
inline void drainWorkers()
{
    (void)WorkerPool::waitForAll(QDeadlineTimer(QDeadlineTimer::Forever));
}

// For stores made in a test's body: declared after the fakes and before the store, it ends the
// store's jobs between the two.
struct DrainedWorkers {
    DrainedWorkers() = default;
    DrainedWorkers(const DrainedWorkers&) = delete;
    DrainedWorkers& operator=(const DrainedWorkers&) = delete;
    ~DrainedWorkers() { drainWorkers(); }
};
