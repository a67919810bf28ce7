/*
 * Turns the system's battery report into a condition and a capacity fraction, and keeps the last
 * result for callers that cannot wait. A call to cached() answers from shared state and, when that
 * state is stale, starts a job on the pool that reads the report and stores it for later calls.
 * One lock guards the state on both sides.
 */
#include "System/BatteryHealthReport.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace {
constexpr qint64 refreshSeconds = 1800;
}

std::optional<double> BatteryHealthReport::parseMaximumCapacity(const QString& text)
{
    qsizetype end = 0;
    while (end < text.size() && text[end].isDigit())
        ++end;
    bool ok = false;
    // Without leading digits the string is empty and toInt refuses it; "87.5%" stops at the point
    // and gives 0.87.
    const int n = text.left(end).toInt(&ok);
    if (!ok || n < 1 || n > 100)
        return std::nullopt;
    return n / 100.0;
}

std::optional<BatteryHealthReport> BatteryHealthReport::fromReport(const PowerSource::BatteryReport& report)
{
    if (report.health.isEmpty())
        return std::nullopt;
    BatteryHealthReport health;
    health.raw = report.health;
    health.condition = report.health == QLatin1String("Good") ? BatteryCondition::normal
                                                               : BatteryCondition::serviceRecommended;
    if (report.maximumCapacity)
        health.maximumCapacity = parseMaximumCapacity(*report.maximumCapacity);
    return health;
}

std::optional<BatteryHealthReport> BatteryHealthReport::read(PowerSource& source)
{
    const auto report = source.batteryReport();
    return report ? fromReport(*report) : std::nullopt;
}

BatteryHealthReport::Cache::Cache(PowerSource& source, const Clock& clock, QThreadPool* pool)
    : m_source(source)
    , m_clock(clock)
    , m_pool(pool ? pool : QThreadPool::globalInstance())
{
}

std::optional<BatteryHealthReport> BatteryHealthReport::Cache::cached()
{
    std::lock_guard guard(m_state->lock);
    const QDateTime now = m_clock.now();
    const bool stale = !m_state->readAt || m_state->readAt->secsTo(now) > refreshSeconds;
    if (!m_state->reading && stale) {
        // Set under the lock before the job starts, so calls made meanwhile do not start a second
        // one. The job shares ownership of the state and may finish after the cache is gone, but
        // it holds the source and clock by reference, so they must outlive it.
        m_state->reading = true;
        // The lock is never held while the report is produced: it can take seconds.
        (void)QtConcurrent::run(m_pool, [state = m_state, &source = m_source, &clock = m_clock] {
            const auto result = BatteryHealthReport::read(source);
            std::lock_guard guard(state->lock);
            if (result) // a failed read keeps the previous report
                state->value = result;
            // Stamped after a failure too, so a failing source is not asked again until the
            // interval has passed.
            state->readAt = clock.now();
            state->reading = false;
        });
    }
    return m_state->value;
}
