/*
 * Plays phases in order on a chain of one-shot timers: `beginPhase` starts one, `poll` re-arms
 * itself until it may end, then moves on. Past the last phase, a pause comes before the finish is
 * reported.
 */
#include "Stores/AnalysisRun.h"

#include "Platform/Clock.h"

#include <algorithm>

AnalysisRun::AnalysisRun(std::vector<Phase> phases, Timers& timers, const Clock& clock, Listener listener)
    : m_phases(std::move(phases))
    , m_timers(timers)
    , m_clock(clock)
    , m_listener(std::move(listener))
{
}

void AnalysisRun::start()
{
    m_index = 0;
    // Cancels the wait of an earlier run, which would otherwise advance this one.
    m_wait.reset();
    beginPhase();
}

double AnalysisRun::progressAt(int index, int count, double elapsed, double minimum)
{
    // The share grows with time but stops at `fillCap`. With index 1 of 4 and a share of 0.5,
    // progress is 0.375.
    const double share = minimum > 0 ? std::min(fillCap, elapsed / (fillStretch * minimum)) : fillCap;
    return (index + share) / double(std::max(1, count));
}

void AnalysisRun::beginPhase()
{
    if (m_index >= m_phases.size()) {
        if (m_listener.progress)
            m_listener.progress(1);
        m_wait = m_timers.after(endPause, [this] {
            m_wait.reset();
            if (m_listener.finished)
                m_listener.finished();
        });
        return;
    }
    if (m_listener.phase)
        m_listener.phase(int(m_index), true);
    m_phaseStart = m_clock.monotonicTicks();
    if (m_phases[m_index].start)
        m_phases[m_index].start();
    poll();
}

void AnalysisRun::poll()
{
    const Phase& phase = m_phases[m_index];
    const Clock::Timebase base = m_clock.timebase();
    // Ticks become seconds through the timebase: with numer 125 and denom 3, 24,000,000 ticks make
    // 1 second.
    const double t = double(m_clock.monotonicTicks() - m_phaseStart) / double(base.denom) * double(base.numer) / 1e9;
    const int count = int(m_phases.size());
    if (m_listener.progress)
        m_listener.progress(progressAt(int(m_index), count, t, phase.minimum));
    const bool ready = phase.ready ? phase.ready() : true;
    // Work that is ready early still waits for the minimum; the maximum ends the phase even when
    // it is not ready.
    if ((t >= phase.minimum && ready) || t >= phase.maximum) {
        if (m_listener.phase)
            m_listener.phase(int(m_index), false);
        if (m_listener.progress)
            m_listener.progress(double(m_index + 1) / count);
        ++m_index;
        beginPhase();
        return;
    }
    m_wait = m_timers.after(tick, [this] {
        m_wait.reset();
        poll();
    });
}
