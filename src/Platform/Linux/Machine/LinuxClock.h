#pragma once

#include "Platform/Clock.h"

// CLOCK_MONOTONIC is already in nanoseconds, so the timebase is 1/1.
class LinuxClock final : public Clock {
public:
    uint64_t monotonicTicks() const override;
    Timebase timebase() const override { return {1, 1}; }
    QDateTime now() const override;
};
