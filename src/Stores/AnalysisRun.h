#pragma once

#include "Platform/Timers.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Clock;

// The first analysis as a timeline: its phases one after the other, each lasting at least its
// minimum and at most its maximum, polled every 80 ms in between, then a short pause before the end.
// Every wait goes through the timers given; dropping the run drops the wait under way.
class AnalysisRun {
public:
    struct Phase {
        std::function<void()> start;  // what the phase sets going; may be empty
        std::function<bool()> ready;  // whether what it waits for is there
        double minimum = 0;           // seconds
        double maximum = 0;           // seconds
    };

    struct Listener {
        std::function<void(int index, bool running)> phase; // running, then done
        std::function<void(double)> progress;
        std::function<void()> finished;                     // after the pause that follows the last phase
    };

    static constexpr double tick = 0.08;
    static constexpr double endPause = 0.4;
    // Each quarter fills up to this share by the time 1.6 times its minimum has passed.
    static constexpr double fillCap = 0.95;
    static constexpr double fillStretch = 1.6;

    AnalysisRun(std::vector<Phase> phases, Timers& timers, const Clock& clock, Listener listener);

    // Runs the first phase's first poll at once.
    void start();
    [[nodiscard]] bool isWaiting() const { return m_wait != nullptr; }

    // The progress of phase `index` of `count`, `elapsed` seconds into it.
    [[nodiscard]] static double progressAt(int index, int count, double elapsed, double minimum);

private:
    void beginPhase();
    void poll();

    std::vector<Phase> m_phases;
    Timers& m_timers;
    const Clock& m_clock;
    Listener m_listener;
    size_t m_index = 0;
    uint64_t m_phaseStart = 0;
    std::unique_ptr<Timers::Pending> m_wait;
};
