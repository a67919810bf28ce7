#pragma once

#include <QByteArray>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <memory>

// One connection to an X server with its EWMH atoms, on the screen the display names. Each reader
// keeps its own: events read on one connection never reach the socket notifier of another.
class X11Connection {
public:
    // display: the X display to use; empty for the one the environment names. Null when there is
    // no X server to reach or it does not answer the EWMH atoms.
    [[nodiscard]] static std::unique_ptr<X11Connection> open(const QByteArray& display);
    // The same, told from the start of the root window's events in `rootEvents` (an event mask).
    // Blocks while the server sets the connection up: workers only.
    [[nodiscard]] static std::unique_ptr<X11Connection> openListening(const QByteArray& display, uint32_t rootEvents);
    // Whether an X server answers at the display (empty: the environment's), without keeping the
    // connection. Blocks while the server sets the connection up.
    [[nodiscard]] static bool reachable(const QByteArray& display);
    ~X11Connection();

    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    [[nodiscard]] xcb_connection_t* xcb() const { return m_conn; }
    [[nodiscard]] xcb_ewmh_connection_t* ewmh() { return &m_ewmh; }
    [[nodiscard]] int screen() const { return m_screen; }
    [[nodiscard]] xcb_window_t root() const { return m_root; }
    // The server went away or refused a request for good.
    [[nodiscard]] bool broken() const { return xcb_connection_has_error(m_conn) != 0; }

private:
    X11Connection() = default;

    xcb_connection_t* m_conn = nullptr;
    xcb_ewmh_connection_t m_ewmh{};
    bool m_ewmhReady = false;
    int m_screen = 0;
    xcb_window_t m_root = 0;
};
