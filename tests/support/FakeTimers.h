/*
 * after() stores each wait with an absolute due tick in nanoseconds, and advance() steps the clock
 * from one due tick to the next, running the callbacks on the caller's stack. A wait and its
 * handle share one flag, cleared when the wait fires or the handle is destroyed.
 */
#pragma once

#include "FakeClock.h"
#include "Platform/Timers.h"

#include <cmath>
#include <memory>
#include <vector>

// Waits that fire only when the test moves the clock with advance().
class FakeTimers final : public Timers {
public:
    explicit FakeTimers(FakeClock& clock)
        : m_clock(clock)
    {
    }

    std::unique_ptr<Pending> after(double seconds, std::function<void()> fire) override
    {
        auto alive = std::make_shared<bool>(true);
        const double wait = std::isfinite(seconds) ? std::max(0.0, seconds) : 1e12;
        m_waits.push_back({m_clock.ticks + uint64_t(std::llround(wait * 1e9)), std::move(fire), alive});
        return std::make_unique<Handle>(alive);
    }

    // Moves the clock, firing each wait that falls due, earliest first, at its own time.
    void advance(double seconds)
    {
        const uint64_t target = m_clock.ticks + uint64_t(std::llround(seconds * 1e9));
        for (;;) {
            Wait* next = nullptr;
            for (Wait& w : m_waits) {
                // Strict comparison keeps waits due together in the order they were added. With
                // waits at 1 s and 3 s, advance(2) fires the first at 1 s and stops at 2 s.
                if (*w.alive && w.due <= target && (!next || w.due < next->due))
                    next = &w;
            }
            if (!next)
                break;
            m_clock.advance(double(next->due - m_clock.ticks) / 1e9);
            *next->alive = false;
            // Moved out first, since a callback that calls after() can reallocate m_waits and
            // leave next dangling.
            auto fire = std::move(next->fire);
            fire(); // may add waits
        }
        m_clock.advance(double(target - m_clock.ticks) / 1e9);
        std::erase_if(m_waits, [](const Wait& w) { return !*w.alive; });
    }

    int pending() const
    {
        int n = 0;
        for (const Wait& w : m_waits)
            n += *w.alive ? 1 : 0;
        return n;
    }

private:
    struct Wait {
        uint64_t due;
        std::function<void()> fire;
        std::shared_ptr<bool> alive;
    };
    class Handle final : public Pending {
    public:
        explicit Handle(std::shared_ptr<bool> alive)
            : m_alive(std::move(alive))
        {
        }
        // Dropping the handle cancels the wait; its entry stays until advance() erases it.
        ~Handle() override { *m_alive = false; }

    private:
        std::shared_ptr<bool> m_alive;
    };

    FakeClock& m_clock;
    std::vector<Wait> m_waits;
};
