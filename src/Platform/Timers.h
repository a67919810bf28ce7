#pragma once

#include <functional>
#include <memory>

// One-shot waits on the main thread; tests hand in timers they fire by moving a clock.
class Timers {
public:
    // A wait in progress. Destroying it cancels the wait: `fire` is then never called.
    class Pending {
    public:
        virtual ~Pending() = default;
    };

    virtual ~Timers() = default;

    // Calls `fire` on the main thread once `seconds` have passed (a negative wait counts as none).
    [[nodiscard]] virtual std::unique_ptr<Pending> after(double seconds, std::function<void()> fire) = 0;
};
