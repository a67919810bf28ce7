/*
 * Finds the X11 windows of given processes and asks them to close or come forward. Both public
 * actions hold the mutex while windowsOf() opens the connection if needed and matches the window
 * manager's client list by process id. Property requests go out for all windows before the first
 * reply is read, so the wait does not grow by a round trip per window. Closing sends a message to
 * each window, activating sends one to the root window.
 */
#include "Platform/Linux/Windows/X11AppWindows.h"

#include "Platform/Linux/Windows/X11Connection.h"

#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

xcb_atom_t internAtom(xcb_connection_t* c, const char* name)
{
    // The 0 has the server create the atom if it does not exist yet; a failed request gives
    // XCB_ATOM_NONE.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace

X11AppWindows::X11AppWindows(QByteArray display)
    : m_display(std::move(display))
{
}

X11AppWindows::~X11AppWindows() = default;

bool X11AppWindows::connect()
{
    if (m_x && m_x->broken())
        m_x.reset();
    // The flag is not cleared when a broken connection is dropped, so neither a failed nor a lost
    // connection is opened again here.
    if (!m_x && !m_tried) {
        m_tried = true;
        m_x = X11Connection::open(m_display);
        if (m_x) {
            m_protocols = internAtom(m_x->xcb(), "WM_PROTOCOLS");
            m_deleteWindow = internAtom(m_x->xcb(), "WM_DELETE_WINDOW");
        }
    }
    return m_x != nullptr;
}

// Callers hold m_mutex. The flag tells an empty result because no list could be read from one
// because no window matched.
std::vector<X11AppWindows::Managed> X11AppWindows::windowsOf(const std::vector<int32_t>& pids, bool* available)
{
    *available = false;
    std::vector<Managed> found;
    if (!connect())
        return found;
    xcb_ewmh_connection_t* ewmh = m_x->ewmh();
    xcb_ewmh_get_windows_reply_t list{};
    if (!xcb_ewmh_get_client_list_reply(ewmh, xcb_ewmh_get_client_list(ewmh, m_x->screen()), &list, nullptr))
        return found;
    *available = true;
    // Copied because the wipe frees the memory that the list points into.
    std::vector<xcb_window_t> ids(list.windows, list.windows + list.windows_len);
    xcb_ewmh_get_windows_reply_wipe(&list);

    std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> asked;
    for (const xcb_window_t id : ids)
        asked.emplace_back(xcb_ewmh_get_wm_pid(ewmh, id), xcb_ewmh_get_wm_state(ewmh, id));
    for (size_t i = 0; i < ids.size(); ++i) {
        uint32_t pid = 0;
        // Fails for a window that names no process or has gone since the list was read; such a
        // window is left out.
        const bool named = xcb_ewmh_get_wm_pid_reply(ewmh, asked[i].first, &pid, nullptr);
        bool hidden = false;
        xcb_ewmh_get_atoms_reply_t state{};
        if (xcb_ewmh_get_wm_state_reply(ewmh, asked[i].second, &state, nullptr)) {
            hidden = std::find(state.atoms, state.atoms + state.atoms_len, ewmh->_NET_WM_STATE_HIDDEN)
                != state.atoms + state.atoms_len;
            xcb_ewmh_get_atoms_reply_wipe(&state);
        }
        if (named && std::find(pids.begin(), pids.end(), int32_t(pid)) != pids.end())
            found.push_back({ids[i], hidden});
    }
    return found;
}

X11AppWindows::Closing X11AppWindows::requestClose(const std::vector<int32_t>& pids)
{
    const std::lock_guard lock(m_mutex);
    Closing closing;
    const std::vector<Managed> windows = windowsOf(pids, &closing.available);
    closing.windows = int(windows.size());
    // This return also covers a failed connection: a non-empty result means that m_x is open.
    if (windows.empty())
        return closing;
    xcb_connection_t* c = m_x->xcb();
    std::vector<xcb_get_property_cookie_t> asked;
    for (const Managed& w : windows)
        asked.push_back(xcb_icccm_get_wm_protocols(c, w.id, m_protocols));
    for (size_t i = 0; i < windows.size(); ++i) {
        xcb_icccm_get_wm_protocols_reply_t protocols{};
        if (!xcb_icccm_get_wm_protocols_reply(c, asked[i], &protocols, nullptr))
            continue;
        // Only a window that lists WM_DELETE_WINDOW understands the message. Of three windows with
        // two that list it, the result says windows 3 and asked 2.
        const bool takesPart = std::find(protocols.atoms, protocols.atoms + protocols.atoms_len, m_deleteWindow)
            != protocols.atoms + protocols.atoms_len;
        xcb_icccm_get_wm_protocols_reply_wipe(&protocols);
        if (!takesPart)
            continue;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = windows[i].id;
        message.type = m_protocols;
        message.data.data32[0] = m_deleteWindow;
        message.data.data32[1] = XCB_CURRENT_TIME;
        // With an empty event mask the server delivers the event to the client that created the
        // window.
        xcb_send_event(c, 0, windows[i].id, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        ++closing.asked;
    }
    xcb_flush(c);
    return closing;
}

bool X11AppWindows::activate(const std::vector<int32_t>& pids)
{
    const std::lock_guard lock(m_mutex);
    bool available = false;
    std::vector<Managed> windows = windowsOf(pids, &available);
    if (windows.empty())
        return false;
    // A window on show rather than a minimized one, when the app has both.
    std::stable_partition(windows.begin(), windows.end(), [](const Managed& w) { return !w.hidden; });
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    // The partition keeps the list order within each group: with A minimized and B and C on show,
    // B is chosen; if all are minimized, A is.
    message.window = windows.front().id;
    message.type = m_x->ewmh()->_NET_ACTIVE_WINDOW;
    message.data.data32[0] = 2; // from a pager: the user's own choice, no focus-stealing rules
    message.data.data32[1] = XCB_CURRENT_TIME;
    // Sent to the root with the substructure masks, which is how the window manager, not the app,
    // receives it.
    xcb_send_event(m_x->xcb(), 0, m_x->root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    // Without the flush the message could stay in the output buffer until the next call.
    xcb_flush(m_x->xcb());
    return true;
}
