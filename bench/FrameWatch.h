#pragma once

#include <QByteArray>

#include <functional>
#include <optional>

struct xcb_connection_t;

// Waits for a frame on an X server through the server's own damage reports: the wait sleeps until
// something is drawn on the screen, and only then is the screen looked at. A start measured this way
// shares the machine with nothing but the server's reports.
class FrameWatch {
public:
    explicit FrameWatch(const QByteArray& display);
    ~FrameWatch();
    FrameWatch(const FrameWatch&) = delete;
    FrameWatch& operator=(const FrameWatch&) = delete;

    // False when the server has no damage extension.
    [[nodiscard]] bool isReady() const { return m_damage != 0; }

    // Waits until `shown` holds, looking each time something was drawn: the milliseconds from `sinceNs`
    // (steadyNs()) to the report after which it held, or none at the deadline.
    [[nodiscard]] std::optional<double> waitFor(const std::function<bool()>& shown, qint64 sinceNs, int deadlineMs);

    // A monotonic clock in nanoseconds.
    [[nodiscard]] static qint64 steadyNs();

private:
    // Takes in the reports that have come; whether any did.
    bool drain();

    xcb_connection_t* m_connection = nullptr;
    uint32_t m_damage = 0;
    uint8_t m_notify = 0;
};
