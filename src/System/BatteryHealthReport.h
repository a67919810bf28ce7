#pragma once

#include "Platform/Clock.h"
#include "Platform/PowerSource.h"
#include "System/BatteryCondition.h"

#include <QDateTime>

#include <memory>
#include <mutex>
#include <optional>

class QThreadPool;

// The battery as the system's own report describes it.
struct BatteryHealthReport {
    BatteryCondition condition = BatteryCondition::normal;
    std::optional<double> maximumCapacity; // 0.01 to 1.0
    QString raw;

    bool operator==(const BatteryHealthReport&) const = default;

    // Slow: waits for the system's report. Call from a worker.
    [[nodiscard]] static std::optional<BatteryHealthReport> read(PowerSource& source);
    // Empty when the health text is empty.
    [[nodiscard]] static std::optional<BatteryHealthReport> fromReport(const PowerSource::BatteryReport& report);
    // "87%" → 0.87; empty outside 1 to 100 or when the text does not start with digits.
    [[nodiscard]] static std::optional<double> parseMaximumCapacity(const QString& text);

    class Cache;
};

// The last report, refreshed in the background at most every 1800 s while someone keeps asking.
// Never waits for the report: the first call answers none.
class BatteryHealthReport::Cache {
public:
    Cache(PowerSource& source, const Clock& clock, QThreadPool* pool = nullptr);

    [[nodiscard]] std::optional<BatteryHealthReport> cached();

private:
    struct State {
        std::mutex lock;
        std::optional<BatteryHealthReport> value;
        std::optional<QDateTime> readAt;
        bool reading = false;
    };

    PowerSource& m_source;
    const Clock& m_clock;
    QThreadPool* m_pool;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
