#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

// What each app window did with the pings sent to it: a window whose ping stays unanswered longer
// than the timeout makes its process unresponsive. Longer is counted by the server: a ping is late
// once the server answered a request made more than the timeout after it, so that a server that
// stalls (and holds every answer) makes no app look hung. Times are nanoseconds of a monotonic clock.
class PingBook {
public:
    explicit PingBook(uint64_t timeoutNs);

    // The windows listed now, with the process of each; the others are forgotten. A listed window
    // keeps its pending ping unless it now belongs to another process.
    void setWindows(const std::map<uint32_t, int32_t>& pidByWindow);
    // The windows that have no ping waiting for an answer.
    [[nodiscard]] std::vector<uint32_t> due() const;
    void sent(uint32_t window, uint32_t serial, uint64_t now);
    // Answers that match no waiting ping (another client's ping, an old serial) are ignored.
    void answered(uint32_t window, uint32_t serial);

    // The server answered a request made at `askedAt`.
    void heard(uint64_t askedAt);

    [[nodiscard]] bool isUnresponsive(int32_t pid) const;

private:
    struct Pending {
        uint32_t serial = 0;
        uint64_t sentAt = 0;
    };
    struct Window {
        int32_t pid = 0;
        std::optional<Pending> pending;
    };

    uint64_t m_timeoutNs;
    std::map<uint32_t, Window> m_windows;
    uint64_t m_heard = 0;
};
