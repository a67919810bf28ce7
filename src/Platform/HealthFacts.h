#pragma once

#include <QFuture>
#include <QString>

#include <cstdint>
#include <optional>

// The machine's facts a health pass reads. The file reads block and are called from a worker; the
// disk's verdict comes as a future whose answer may never arrive (the caller bounds the wait).
class HealthFacts {
public:
    // What the machine lets the program see of its heat.
    struct HeatSources {
        bool heat = false;       // a temperature with a level where the system starts cooling
        bool throttling = false; // a way to tell that the processor is held back

        bool operator==(const HeatSources&) const = default;
    };

    virtual ~HealthFacts() = default;

    // Seconds since start-up, sleep included; none when unreadable.
    [[nodiscard]] virtual std::optional<double> uptime() = 0;
    // Bytes of swap in use; none when unreadable.
    [[nodiscard]] virtual std::optional<uint64_t> swapUsed() = 0;
    [[nodiscard]] virtual HeatSources heatSources() = 0;
    // The start-up disk's self-test verdict, "Verified" or "Failing"; none when no answer tells.
    // Called on the main thread; returns at once.
    [[nodiscard]] virtual QFuture<std::optional<QString>> smartStatus() = 0;
};
