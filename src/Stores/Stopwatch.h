#pragma once

#include "Platform/Clock.h"

#include <cstdint>

// Seconds since a moment, on the monotonic clock: a change of the wall clock never shortens or
// stretches a wait.
class Stopwatch {
public:
    explicit Stopwatch(const Clock& clock)
        : m_clock(&clock)
        , m_start(clock.monotonicTicks())
    {
    }

    [[nodiscard]] double elapsed() const
    {
        const Clock::Timebase base = m_clock->timebase();
        const uint64_t ticks = m_clock->monotonicTicks() - m_start;
        return double(ticks) / double(base.denom) * double(base.numer) / 1e9;
    }

private:
    const Clock* m_clock;
    uint64_t m_start;
};
