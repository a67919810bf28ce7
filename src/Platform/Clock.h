#pragma once

#include <QDateTime>

#include <cstdint>

// Time as the program reads it; tests hand in a clock they move by hand.
class Clock {
public:
    // How monotonic ticks convert to nanoseconds: ns = ticks / denom * numer (1/1 when already ns).
    struct Timebase {
        uint64_t numer = 1;
        uint64_t denom = 1;
    };

    virtual ~Clock() = default;
    [[nodiscard]] virtual uint64_t monotonicTicks() const = 0;
    [[nodiscard]] virtual Timebase timebase() const = 0;
    [[nodiscard]] virtual QDateTime now() const = 0;
};
