/*
 * Tells when something drawn on an X display first satisfies a caller's check. The constructor
 * asks for damage reports on the root window, drain empties the event queue and rearms the report,
 * and waitFor sleeps on the connection's socket between the two, calling the check only after a
 * drawing.
 */
#include "FrameWatch.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <poll.h>
#include <time.h>

#include <cstdlib>

FrameWatch::FrameWatch(const QByteArray& display)
{
    m_connection = xcb_connect(display.constData(), nullptr);
    if (xcb_connection_has_error(m_connection))
        return;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(m_connection, &xcb_damage_id);
    if (!extension || !extension->present)
        return;
    // The server answers damage requests only from a client that said which version it speaks.
    std::free(xcb_damage_query_version_reply(m_connection, xcb_damage_query_version(m_connection, 1, 1), nullptr));
    // The server assigns each extension its event numbers, so the base has to be asked for.
    m_notify = uint8_t(extension->first_event + XCB_DAMAGE_NOTIFY);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    m_damage = xcb_generate_id(m_connection);
    // The root's damage takes in what is drawn in every window on it; one report until it is taken away.
    xcb_damage_create(m_connection, m_damage, root, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    xcb_flush(m_connection);
}

FrameWatch::~FrameWatch()
{
    // xcb_connect returns an object even when it fails, and that one must be released too.
    if (m_connection)
        xcb_disconnect(m_connection);
}

// Start times given to waitFor must come from this same clock.
qint64 FrameWatch::steadyNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

bool FrameWatch::drain()
{
    bool drawn = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        // The top bit only marks an event sent by another client, so it is masked off before
        // comparing.
        drawn = drawn || (event->response_type & 0x7f) == m_notify;
        std::free(event);
    }
    if (drawn) {
        // Taken away, so that the next drawing is reported again.
        xcb_damage_subtract(m_connection, m_damage, XCB_NONE, XCB_NONE);
        xcb_flush(m_connection);
    }
    return drawn;
}

std::optional<double> FrameWatch::waitFor(const std::function<bool()>& shown, qint64 sinceNs, int deadlineMs)
{
    if (!isReady())
        return std::nullopt;
    (void)drain();
    if (shown())
        return double(steadyNs() - sinceNs) / 1e6;
    const qint64 deadline = steadyNs() + qint64(deadlineMs) * 1'000'000;
    while (!xcb_connection_has_error(m_connection)) {
        const qint64 left = deadline - steadyNs();
        if (left <= 0)
            return std::nullopt;
        // The extra millisecond keeps a remainder such as 0.4 ms from becoming a timeout of 0,
        // which would spin.
        pollfd socket{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        (void)::poll(&socket, 1, int(left / 1'000'000) + 1);
        if (!drain())
            continue;
        // Taken before the check, so a slow check does not lengthen the result.
        const qint64 drawnAt = steadyNs();
        if (shown())
            return double(drawnAt - sinceNs) / 1e6;
    }
    return std::nullopt;
}
