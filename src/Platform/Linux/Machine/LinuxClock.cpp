/*
 * Reads the kernel's monotonic clock for measuring intervals and the system's wall clock, in UTC,
 * for dates.
 */
#include "Platform/Linux/Machine/LinuxClock.h"

#include <time.h>

uint64_t LinuxClock::monotonicTicks() const
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1'000'000'000u + uint64_t(ts.tv_nsec);
}

QDateTime LinuxClock::now() const
{
    return QDateTime::currentDateTimeUtc();
}
