/*
 * Monotonic ticks and wall time stand still until advance() moves both together.
 */
#pragma once

#include "Platform/Clock.h"

// A clock the test moves by hand.
class FakeClock final : public Clock {
public:
    uint64_t ticks = 1'000'000'000;
    Timebase base{1, 1};
    QDateTime wall = QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);

    uint64_t monotonicTicks() const override { return ticks; }
    Timebase timebase() const override { return base; }
    QDateTime now() const override { return wall; }

    void advance(double seconds)
    {
        // advance(0.5) adds 500,000,000 ticks and 500 ms, whatever base holds.
        ticks += uint64_t(seconds * 1e9);
        wall = wall.addMSecs(qint64(seconds * 1000));
    }
};
