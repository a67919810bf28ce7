/*
 * Turns a delay in seconds into a one-shot timer tied to the returned object, so destroying that
 * object cancels the wait.
 */
#include "Platform/Linux/Machine/MainThreadTimers.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

class TimerWait final : public Timers::Pending {
public:
    TimerWait(double seconds, std::function<void()> fire)
        : m_timer(new QTimer)
    {
        // A negative delay becomes 0, and an infinite or NaN one becomes the longest wait an int
        // of milliseconds holds, about 24.8 days; 0.25 s gives 250. Finite delays are capped
        // before the cast in start(), which could not represent a larger value.
        const double ms = std::isfinite(seconds) ? std::max(0.0, seconds * 1000.0)
                                                 : double(std::numeric_limits<int>::max());
        m_timer->setSingleShot(true);
        m_timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(m_timer, &QTimer::timeout, m_timer, std::move(fire));
        m_timer->start(int(std::min(ms, double(std::numeric_limits<int>::max()))));
    }

    ~TimerWait() override
    {
        // The owner may drop the wait from inside `fire`, while the timer is still delivering.
        m_timer->stop();
        m_timer->disconnect();
        m_timer->deleteLater();
    }

private:
    QTimer* m_timer;
};

} // namespace

std::unique_ptr<Timers::Pending> MainThreadTimers::after(double seconds, std::function<void()> fire)
{
    return std::make_unique<TimerWait>(seconds, std::move(fire));
}
