#include "Design/Bands.h"

#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <atomic>

namespace Bands {

void split(int lines, int minimum, const std::function<void(int first, int end)>& work)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    const int count = std::clamp(lines / std::max(1, minimum), 1, std::max(1, pool->maxThreadCount()));
    if (count <= 1) {
        work(0, lines);
        return;
    }
    std::atomic<int> next{0};
    QSemaphore finished;
    const auto takeBands = [&] {
        for (int band = next.fetch_add(1); band < count; band = next.fetch_add(1))
            work(lines * band / count, lines * (band + 1) / count);
    };
    // Only threads free at this moment help, and the calling thread takes whatever band is left: the
    // work may itself run on the pool, and waiting for a queued helper could wait on a pool whose
    // every thread is waiting too.
    int helpers = 0;
    while (helpers < count - 1 && pool->tryStart([&] {
        takeBands();
        finished.release();
    }))
        ++helpers;
    takeBands();
    finished.acquire(helpers);
}

} // namespace Bands
