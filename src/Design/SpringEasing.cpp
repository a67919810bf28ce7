#include "Design/SpringEasing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Guards against a zero or negative tuning, which would give no motion or a runaway spring.
constexpr double minimumResponse = 0.01;
constexpr double minimumDamping = 0.01;

} // namespace

SpringEasing::SpringEasing(double response, double dampingFraction)
    : m_response(std::max(response, minimumResponse))
    , m_damping(std::max(dampingFraction, minimumDamping))
{
}

double SpringEasing::valueAt(double seconds) const
{
    if (seconds <= 0)
        return 0;
    const double omega = 2 * std::numbers::pi / m_response;
    const double decay = std::exp(-m_damping * omega * seconds);
    if (m_damping < 1) {
        const double omegaD = omega * std::sqrt(1 - m_damping * m_damping);
        const double phase = omegaD * seconds;
        return 1 - decay * (std::cos(phase) + m_damping * omega / omegaD * std::sin(phase));
    }
    if (m_damping == 1)
        return 1 - decay * (1 + omega * seconds);
    // Overdamped: two real roots, the slow one dominating the approach.
    const double root = omega * std::sqrt(m_damping * m_damping - 1);
    const double r1 = -m_damping * omega + root;
    const double r2 = -m_damping * omega - root;
    return 1 - (r2 * std::exp(r1 * seconds) - r1 * std::exp(r2 * seconds)) / (r2 - r1);
}

double SpringEasing::settlingTime() const
{
    const double omega = 2 * std::numbers::pi / m_response;
    double rate = m_damping * omega;
    if (m_damping > 1)
        rate = m_damping * omega - omega * std::sqrt(m_damping * m_damping - 1);
    // An underdamped spring's error stays under its envelope e^(-rate t) / sqrt(1 - damping^2); a
    // critically or over-damped one carries an extra linear factor, which half as long again covers.
    if (m_damping < 1)
        return (-std::log(settleTolerance) - 0.5 * std::log(1 - m_damping * m_damping)) / rate;
    return -std::log(settleTolerance) / rate * 1.5;
}
