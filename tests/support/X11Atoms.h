#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

// The atom of that name on the test's own connection; none when the server does not answer.
inline xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

// Whether a window manager runs and has finished starting. openbox names itself on the root
// (_NET_SUPPORTING_WM_CHECK) before it publishes its client list: a window mapped in between is
// taken over as one already there, and never given the focus.
inline bool windowManagerReady(xcb_connection_t* c, xcb_window_t root)
{
    bool ready = true;
    for (const char* name : {"_NET_SUPPORTING_WM_CHECK", "_NET_CLIENT_LIST"}) {
        xcb_get_property_reply_t* reply =
            xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom(c, name), XCB_ATOM_WINDOW, 0, 1), nullptr);
        ready = ready && reply && reply->type == XCB_ATOM_WINDOW;
        std::free(reply);
    }
    return ready;
}
