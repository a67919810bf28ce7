#include "Platform/Linux/Windows/X11WindowReader.h"

#include "Platform/Linux/Windows/X11Connection.h"

#include <xcb/res.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <cstdlib>

namespace {

// The processes of windows that name none (Tk's default, some Java and Wine windows), from the X
// server, which knows the process of each local client: all asked at once, one round trip.
std::unordered_map<uint32_t, int32_t> serverPids(xcb_connection_t* c, const std::vector<uint32_t>& windows)
{
    std::unordered_map<uint32_t, int32_t> pids;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_res_id);
    if (!extension || !extension->present)
        return pids;
    std::vector<std::pair<uint32_t, xcb_res_query_client_ids_cookie_t>> asked;
    for (const uint32_t window : windows) {
        xcb_res_client_id_spec_t wanted{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        asked.emplace_back(window, xcb_res_query_client_ids(c, 1, &wanted));
    }
    for (const auto& [window, cookie] : asked) {
        xcb_res_query_client_ids_reply_t* reply = xcb_res_query_client_ids_reply(c, cookie, nullptr);
        if (!reply)
            continue;
        for (auto it = xcb_res_query_client_ids_ids_iterator(reply); it.rem > 0; xcb_res_client_id_value_next(&it)) {
            [[maybe_unused]] const auto& [id, length] = *it.data;
            if ((id.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID)
                && xcb_res_client_id_value_value_length(it.data) == 1)
                pids[window] = int32_t(*xcb_res_client_id_value_value(it.data));
        }
        std::free(reply);
    }
    return pids;
}

// The managed windows and the active one, as the window manager lists them.
struct ClientList {
    std::vector<xcb_window_t> ids;
    bool listed = false; // the window manager answered
    xcb_window_t active = XCB_WINDOW_NONE;
};

ClientList clientList(xcb_ewmh_connection_t* ewmh, int screen)
{
    const xcb_get_property_cookie_t listCookie = xcb_ewmh_get_client_list(ewmh, screen);
    const xcb_get_property_cookie_t activeCookie = xcb_ewmh_get_active_window(ewmh, screen);
    ClientList clients;
    xcb_ewmh_get_windows_reply_t list{};
    clients.listed = xcb_ewmh_get_client_list_reply(ewmh, listCookie, &list, nullptr);
    if (clients.listed) {
        clients.ids.assign(list.windows, list.windows + list.windows_len);
        xcb_ewmh_get_windows_reply_wipe(&list);
    }
    if (!xcb_ewmh_get_active_window_reply(ewmh, activeCookie, &clients.active, nullptr))
        clients.active = XCB_WINDOW_NONE;
    return clients;
}

// The first type the window names that we know decides; none at all means normal.
bool isNormalType(xcb_ewmh_connection_t* ewmh, xcb_get_property_cookie_t cookie)
{
    xcb_ewmh_get_atoms_reply_t types{};
    if (!xcb_ewmh_get_wm_window_type_reply(ewmh, cookie, &types, nullptr))
        return true;
    const xcb_atom_t known[] = {
        ewmh->_NET_WM_WINDOW_TYPE_NORMAL,  ewmh->_NET_WM_WINDOW_TYPE_DIALOG, ewmh->_NET_WM_WINDOW_TYPE_DESKTOP,
        ewmh->_NET_WM_WINDOW_TYPE_DOCK,    ewmh->_NET_WM_WINDOW_TYPE_TOOLBAR, ewmh->_NET_WM_WINDOW_TYPE_MENU,
        ewmh->_NET_WM_WINDOW_TYPE_UTILITY, ewmh->_NET_WM_WINDOW_TYPE_SPLASH, ewmh->_NET_WM_WINDOW_TYPE_NOTIFICATION,
    };
    bool normal = true;
    for (uint32_t i = 0; i < types.atoms_len; ++i) {
        const xcb_atom_t type = types.atoms[i];
        if (std::find(std::begin(known), std::end(known), type) == std::end(known))
            continue;
        normal = type == ewmh->_NET_WM_WINDOW_TYPE_NORMAL || type == ewmh->_NET_WM_WINDOW_TYPE_DIALOG;
        break;
    }
    xcb_ewmh_get_atoms_reply_wipe(&types);
    return normal;
}

// Minimized, and left out of the task bar, as _NET_WM_STATE says now.
void readState(xcb_ewmh_connection_t* ewmh, xcb_get_property_cookie_t cookie, X11WindowReader::Window& window)
{
    xcb_ewmh_get_atoms_reply_t state{};
    if (!xcb_ewmh_get_wm_state_reply(ewmh, cookie, &state, nullptr))
        return;
    for (uint32_t i = 0; i < state.atoms_len; ++i) {
        if (state.atoms[i] == ewmh->_NET_WM_STATE_HIDDEN)
            window.hidden = true;
        else if (state.atoms[i] == ewmh->_NET_WM_STATE_SKIP_TASKBAR)
            window.inTaskbar = false;
    }
    xcb_ewmh_get_atoms_reply_wipe(&state);
}

} // namespace

X11WindowReader::X11WindowReader(QByteArray display)
    : m_display(std::move(display))
{
}

X11WindowReader::~X11WindowReader() = default;

void X11WindowReader::takeEvents()
{
    xcb_ewmh_connection_t* ewmh = m_x->ewmh();
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_x->xcb())) {
        const uint8_t type = event->response_type & ~0x80;
        if (type == XCB_PROPERTY_NOTIFY) {
            const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            const xcb_atom_t atom = property->atom;
            if (property->window == m_x->root())
                m_changed = m_changed || atom == ewmh->_NET_CLIENT_LIST || atom == ewmh->_NET_ACTIVE_WINDOW;
            else
                m_changed = m_changed || atom == ewmh->_NET_WM_STATE;
        } else if (type == 0) {
            m_changed = true; // a refused request: what was read may be incomplete
        }
        std::free(event);
    }
}

X11WindowReader::Windows X11WindowReader::read()
{
    Windows result;
    if (!m_tried) {
        m_tried = true;
        // Told from now on when the window list or the active window changes.
        m_x = X11Connection::openListening(m_display, XCB_EVENT_MASK_PROPERTY_CHANGE);
    }
    if (!m_x)
        return result;
    xcb_connection_t* c = m_x->xcb();
    xcb_ewmh_connection_t* ewmh = m_x->ewmh();
    takeEvents();
    if (!m_changed && !m_x->broken())
        return m_last;
    // Changes from here on come as events and mark the next read.
    m_changed = false;
    ++m_serverReads;

    const ClientList clients = clientList(ewmh, m_x->screen());
    const std::vector<xcb_window_t>& ids = clients.ids;

    // Every question is sent before any answer is awaited: one round trip for all the windows.
    struct Asked {
        xcb_window_t id;
        bool known;
        xcb_get_property_cookie_t state;
        xcb_get_property_cookie_t pid;
        xcb_get_property_cookie_t wmClass;
        xcb_get_property_cookie_t type;
    };
    std::vector<Asked> asked;
    asked.reserve(ids.size());
    for (const xcb_window_t id : ids) {
        const bool known = m_lasting.contains(id);
        if (!known) {
            // Told of its state's changes before the state is asked, so that none falls between.
            const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(c, id, XCB_CW_EVENT_MASK, &mask);
        }
        Asked a{id, known, xcb_ewmh_get_wm_state(ewmh, id), {}, {}, {}};
        if (!a.known) {
            a.pid = xcb_ewmh_get_wm_pid(ewmh, id);
            a.wmClass = xcb_icccm_get_wm_class(c, id);
            a.type = xcb_ewmh_get_wm_window_type(ewmh, id);
        }
        asked.push_back(a);
    }

    std::unordered_map<uint32_t, Lasting> lasting;
    for (const Asked& a : asked) {
        Lasting facts;
        if (a.known) {
            facts = m_lasting.at(a.id);
        } else {
            uint32_t pid = 0;
            if (xcb_ewmh_get_wm_pid_reply(ewmh, a.pid, &pid, nullptr))
                facts.pid = int32_t(pid);
            xcb_icccm_get_wm_class_reply_t wmClass{};
            if (xcb_icccm_get_wm_class_reply(c, a.wmClass, &wmClass, nullptr)) {
                facts.instance = QByteArray(wmClass.instance_name);
                facts.className = QByteArray(wmClass.class_name);
                xcb_icccm_get_wm_class_reply_wipe(&wmClass);
            }
            facts.normalType = isNormalType(ewmh, a.type);
        }
        Window window{a.id, facts.pid, facts.instance, facts.className, false, facts.normalType};
        readState(ewmh, a.state, window);
        result.windows.push_back(std::move(window));
        lasting.emplace(a.id, std::move(facts));
    }
    std::vector<uint32_t> nameless;
    for (size_t i = 0; i < asked.size(); ++i)
        if (!asked[i].known && result.windows[i].pid == 0)
            nameless.push_back(result.windows[i].id);
    if (!nameless.empty()) {
        const std::unordered_map<uint32_t, int32_t> pids = serverPids(c, nameless);
        for (Window& window : result.windows) {
            if (const auto found = pids.find(window.id); found != pids.end()) {
                window.pid = found->second;
                lasting[window.id].pid = found->second;
            }
        }
    }
    m_lasting = std::move(lasting);
    takeEvents();

    if (m_x->broken()) {
        m_x.reset(); // the server went away: from now on there are no windows to read
        m_lasting.clear();
        m_last = {};
        return {};
    }
    result.available = clients.listed;
    result.active = clients.active;
    // A list the window manager did not answer yet is asked again next time.
    m_changed = m_changed || !clients.listed;
    m_last = result;
    return result;
}
