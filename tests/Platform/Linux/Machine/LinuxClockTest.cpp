/*
 * Compares the clock's ticks with the kernel's monotonic clock read directly, and its wall time
 * with Qt's current UTC time.
 */
#include "Platform/Linux/Machine/LinuxClock.h"

#include <gtest/gtest.h>
#include <time.h>

TEST(LinuxClockTest, MonotonicNanosecondsAndUtcWallClock)
{
    LinuxClock clock;
    EXPECT_EQ(clock.timebase().numer, 1u);
    EXPECT_EQ(clock.timebase().denom, 1u);

    timespec before{};
    // Read before the ticks: taken after them, it could be larger, and the unsigned difference
    // below would wrap.
    clock_gettime(CLOCK_MONOTONIC, &before);
    const uint64_t ticks = clock.monotonicTicks();
    const uint64_t beforeNs = uint64_t(before.tv_sec) * 1'000'000'000u + uint64_t(before.tv_nsec);
    EXPECT_GE(ticks, beforeNs) << "the same clock, in nanoseconds";
    EXPECT_LT(ticks - beforeNs, 60'000'000'000u);
    EXPECT_GE(clock.monotonicTicks(), ticks);

    const QDateTime now = clock.now();
    EXPECT_EQ(now.timeSpec(), Qt::UTC);
    EXPECT_LT(qAbs(now.secsTo(QDateTime::currentDateTimeUtc())), 60);
}
