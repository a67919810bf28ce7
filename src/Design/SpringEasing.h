#pragma once

// A damped spring pulled from 0 to 1, described the way designers tune it: the response is the
// period of the undamped oscillation in seconds, the damping fraction 1 for no overshoot and less
// for a little bounce. Every spring of the interface runs on this one curve.
class SpringEasing {
public:
    // The spring counts as settled once it stays within this distance of its target.
    static constexpr double settleTolerance = 0.001;

    SpringEasing(double response, double dampingFraction);

    [[nodiscard]] double response() const { return m_response; }
    [[nodiscard]] double dampingFraction() const { return m_damping; }

    // Position at `seconds` after release: 0 at the start, tending to 1 (it may overshoot).
    [[nodiscard]] double valueAt(double seconds) const;
    // How long the spring takes to settle; animations end there and land exactly on 1.
    [[nodiscard]] double settlingTime() const;

private:
    double m_response;
    double m_damping;
};
