#include "Design/Bands.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

// Every line is worked on once, whatever the count, and a pool whose every thread splits its own work
// at the same time still finishes: the shadows and backdrops made ahead split theirs on the pool.
TEST(Bands, EveryLineOnceEvenFromEveryThreadOfThePool)
{
    for (const int lines : {0, 1, 31, 32, 1000, 4097}) {
        SCOPED_TRACE(lines);
        std::vector<std::atomic<int>> seen(static_cast<size_t>(lines));
        Bands::split(lines, 32, [&seen](int first, int end) {
            for (int line = first; line < end; ++line)
                seen[size_t(line)].fetch_add(1);
        });
        for (int line = 0; line < lines; ++line)
            ASSERT_EQ(seen[size_t(line)].load(), 1) << line;
    }

    QThreadPool* pool = QThreadPool::globalInstance();
    const int jobs = 2 * pool->maxThreadCount();
    std::atomic<int> done{0};
    for (int job = 0; job < jobs; ++job)
        (void)QtConcurrent::run(pool, [&done] {
            std::atomic<long> sum{0};
            Bands::split(2000, 16, [&sum](int first, int end) {
                for (int line = first; line < end; ++line)
                    sum += line;
            });
            if (sum == 1999L * 2000 / 2)
                ++done;
        });
    ASSERT_TRUE(pool->waitForDone(30000)) << "the pool's jobs waited on each other";
    EXPECT_EQ(done.load(), jobs);
}

} // namespace
