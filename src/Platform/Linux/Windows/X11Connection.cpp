/*
 * Opens X11 connections in stages; the destructor undoes just the stages reached, so an open that
 * fails halfway cleans up by dropping its pointer.
 */
#include "Platform/Linux/Windows/X11Connection.h"

std::unique_ptr<X11Connection> X11Connection::open(const QByteArray& display)
{
    std::unique_ptr<X11Connection> x(new X11Connection);
    x->m_conn = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &x->m_screen);
    if (!x->m_conn || xcb_connection_has_error(x->m_conn))
        return nullptr;
    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(x->m_conn, &x->m_ewmh);
    if (!cookies || !xcb_ewmh_init_atoms_replies(&x->m_ewmh, cookies, nullptr))
        return nullptr;
    // Set only once the atoms are in: the destructor wipes m_ewmh on the strength of this flag.
    x->m_ewmhReady = true;
    // The number indexes the screens array below: with one screen, only 0 passes.
    if (x->m_screen < 0 || x->m_screen >= x->m_ewmh.nb_screens)
        return nullptr;
    x->m_root = x->m_ewmh.screens[x->m_screen]->root;
    return x;
}

std::unique_ptr<X11Connection> X11Connection::openListening(const QByteArray& display, uint32_t rootEvents)
{
    std::unique_ptr<X11Connection> x = open(display);
    if (x) {
        xcb_change_window_attributes(x->xcb(), x->root(), XCB_CW_EVENT_MASK, &rootEvents);
        // xcb only queues the request; unflushed, it could stay in the buffer while the caller
        // waits for events the server was never asked to send.
        xcb_flush(x->xcb());
    }
    return x;
}

X11Connection::~X11Connection()
{
    if (m_ewmhReady)
        xcb_ewmh_connection_wipe(&m_ewmh);
    if (m_conn)
        xcb_disconnect(m_conn); // also frees a connection that failed to open
}

bool X11Connection::reachable(const QByteArray& display)
{
    xcb_connection_t* c = xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr);
    const bool ok = c && !xcb_connection_has_error(c);
    if (c)
        xcb_disconnect(c);
    return ok;
}
