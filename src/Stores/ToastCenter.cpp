#include "Stores/ToastCenter.h"

#include <algorithm>
#include <cmath>

namespace {

// Callers pass a few seconds; a duration that is not a number or negative leaves at once, and an
// endless one is bounded so that every toast does leave.
double waitFor(double duration)
{
    constexpr double longest = 24 * 3600;
    if (std::isnan(duration) || duration < 0)
        return 0;
    return std::min(duration, longest);
}

} // namespace

ToastCenter::ToastCenter(Timers& timers, QObject* parent)
    : QObject(parent)
    , m_timers(timers)
{
}

void ToastCenter::show(Toast toast)
{
    const QUuid id = toast.id;
    const double wait = waitFor(toast.duration);
    const bool changed = !m_current || m_current->id != id;
    m_current = std::move(toast);

    // Replacing the pending wait cancels it: an older toast's timer never removes a newer toast.
    m_dismissal = m_timers.after(wait, [this, id] {
        if (m_current && m_current->id == id) {
            m_current.reset();
            Q_EMIT currentChanged();
        }
    });
    if (changed)
        Q_EMIT currentChanged();
}

void ToastCenter::runAction()
{
    if (!m_current || !m_current->action)
        return;
    // A copy: the action may show a toast of its own, which replaces the one being run.
    const std::function<void()> action = m_current->action;
    action();
}
