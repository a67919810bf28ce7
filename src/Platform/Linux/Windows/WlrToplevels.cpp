/*
 * Mirrors the compositor's window list into a vector of handles guarded by a mutex. connect()
 * makes two round trips on the caller's thread, then starts a reader thread that dispatches all
 * later events. Handlers store what they are told in pending fields; done() makes it visible and
 * then reports a change of the active window. list(), close() and activate() walk the vector under
 * the same mutex, from whichever thread calls them. Tearing down the state ends the reader before
 * any proxy is destroyed.
 */
#include "Platform/Linux/Windows/WlrToplevels.h"

#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <cstring>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <sys/eventfd.h>

namespace {

struct Handle {
    // Owned: destroyed by closed() when the window goes, otherwise by ~State().
    zwlr_foreign_toplevel_handle_v1* proxy = nullptr;
    QString appID;
    bool active = false;
    // What the compositor is telling, applied at its "done".
    QString pendingAppID;
    bool pendingActive = false;
    bool closed = false;
};

} // namespace

// Lives on the heap at a fixed address, because the listeners and the reader thread keep raw
// pointers to it while its unique_ptr is moved.
struct WlrToplevels::State {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    zwlr_foreign_toplevel_manager_v1* manager = nullptr;
    wl_seat* seat = nullptr;
    // Empty during the first round trips and unchanged once the reader runs, so handlers read it
    // without the lock.
    std::function<void()> changed;
    mutable std::mutex mutex; // guards handles
    std::vector<std::unique_ptr<Handle>> handles;
    int stop = -1; // an eventfd that ends the reading thread
    std::thread reader;

    // The order matters: the reader uses the display, the handles and the eventfd, so it is joined
    // first, and proxies go before the connection they belong to. Each member is checked because
    // connect() can give up at several stages. The join also means this must not run on the
    // reading thread, for example from within the changed callback.
    ~State()
    {
        if (reader.joinable()) {
            const uint64_t one = 1;
            (void)!::write(stop, &one, sizeof one);
            reader.join();
        }
        for (const auto& handle : handles)
            zwlr_foreign_toplevel_handle_v1_destroy(handle->proxy);
        if (manager)
            zwlr_foreign_toplevel_manager_v1_destroy(manager);
        if (seat)
            wl_seat_destroy(seat);
        if (registry)
            wl_registry_destroy(registry);
        if (display)
            wl_display_disconnect(display);
        if (stop >= 0)
            ::close(stop);
    }

    void read()
    {
        // The usual reading loop of a client with a thread of its own, ended through the eventfd.
        const int fd = wl_display_get_fd(display);
        for (;;) {
            // Preparing fails while events are still queued, so they are dispatched until the
            // queue is empty; otherwise the poll could sleep on events already received.
            while (wl_display_prepare_read(display) != 0)
                wl_display_dispatch_pending(display);
            wl_display_flush(display);
            pollfd fds[2] = {{fd, POLLIN, 0}, {stop, POLLIN, 0}};
            // A prepared read must be either performed or cancelled, or other readers of the
            // display would wait for it. When the loop ends because the connection failed, the
            // handles stay as last told.
            if (::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN) || (fds[0].revents & (POLLERR | POLLHUP))) {
                wl_display_cancel_read(display);
                return;
            }
            if (wl_display_read_events(display) != 0 || wl_display_dispatch_pending(display) < 0)
                return;
        }
    }
};

namespace {

using State = WlrToplevels::State;

// These do nothing but must exist: libwayland aborts when an event arrives for a null listener
// entry.
void title(void*, zwlr_foreign_toplevel_handle_v1*, const char*) {}
void outputEnter(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
void outputLeave(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
void parent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}

// The caller holds the mutex, and uses the returned pointer only while holding it, since closed()
// erases handles.
Handle* handleOf(State* state, zwlr_foreign_toplevel_handle_v1* proxy)
{
    for (const auto& handle : state->handles)
        if (handle->proxy == proxy)
            return handle.get();
    return nullptr;
}

void appID(void* data, zwlr_foreign_toplevel_handle_v1* proxy, const char* id)
{
    auto* state = static_cast<State*>(data);
    const std::lock_guard lock(state->mutex);
    if (Handle* handle = handleOf(state, proxy))
        handle->pendingAppID = QString::fromUtf8(id);
}

void stateOf(void* data, zwlr_foreign_toplevel_handle_v1* proxy, wl_array* states)
{
    auto* state = static_cast<State*>(data);
    bool active = false;
    const auto* values = static_cast<const uint32_t*>(states->data);
    // The event carries the full set of states, so an activated value that is absent means the
    // window is no longer active.
    for (size_t i = 0; i < states->size / sizeof(uint32_t); ++i)
        active = active || values[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED;
    const std::lock_guard lock(state->mutex);
    if (Handle* handle = handleOf(state, proxy))
        handle->pendingActive = active;
}

void done(void* data, zwlr_foreign_toplevel_handle_v1* proxy)
{
    auto* state = static_cast<State*>(data);
    bool changed = false;
    {
        const std::lock_guard lock(state->mutex);
        if (Handle* handle = handleOf(state, proxy)) {
            // A new app id counts only for a window that was already active; for one just becoming
            // active the first test suffices. Focus moving from one window to another can thus
            // report twice, once for each window's done event.
            changed = handle->active != handle->pendingActive || (handle->active && handle->appID != handle->pendingAppID);
            handle->appID = handle->pendingAppID;
            handle->active = handle->pendingActive;
        }
    }
    // Called after the lock is released, so that the callback may call list(), which takes the
    // same non-recursive mutex.
    if (changed && state->changed)
        state->changed();
}

void closed(void* data, zwlr_foreign_toplevel_handle_v1* proxy)
{
    auto* state = static_cast<State*>(data);
    bool wasActive = false;
    {
        const std::lock_guard lock(state->mutex);
        for (auto it = state->handles.begin(); it != state->handles.end(); ++it) {
            if ((*it)->proxy == proxy) {
                wasActive = (*it)->active;
                // Destroyed and erased under one lock: close() or activate() on another thread
                // would otherwise send a request on a dead proxy.
                zwlr_foreign_toplevel_handle_v1_destroy(proxy);
                state->handles.erase(it);
                break;
            }
        }
    }
    if (wasActive && state->changed)
        state->changed();
}

const zwlr_foreign_toplevel_handle_v1_listener handleListener = {title, appID, outputEnter, outputLeave, stateOf, done,
                                                                 closed, parent};

void toplevel(void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* proxy)
{
    auto* state = static_cast<State*>(data);
    auto handle = std::make_unique<Handle>();
    handle->proxy = proxy;
    {
        const std::lock_guard lock(state->mutex);
        state->handles.push_back(std::move(handle));
    }
    // The handle is already in the vector, so the first events about it find it.
    zwlr_foreign_toplevel_handle_v1_add_listener(proxy, &handleListener, state);
}

void finished(void*, zwlr_foreign_toplevel_manager_v1*) {}

const zwlr_foreign_toplevel_manager_v1_listener managerListener = {toplevel, finished};

void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    auto* state = static_cast<State*>(data);
    if (std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) == 0 && !state->manager) {
        // Binding above the offered version is a protocol error, and the listener table covers
        // events up to version 3: an offer of 2 binds 2, an offer of 4 binds 3.
        state->manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_foreign_toplevel_manager_v1_interface, std::min(version, 3u)));
        zwlr_foreign_toplevel_manager_v1_add_listener(state->manager, &managerListener, state);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !state->seat) {
        // The seat serves only as an argument of the activate request, so version 1 is enough and
        // no listener is attached.
        state->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    }
}

void globalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener = {global, globalRemove};

} // namespace

std::unique_ptr<WlrToplevels> WlrToplevels::connect(std::function<void()> changed)
{
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_SOCKET"))
        return nullptr;
    // From here on, an early return releases whatever has been made so far through ~State().
    auto state = std::make_unique<State>();
    state->display = wl_display_connect(nullptr);
    if (!state->display)
        return nullptr;
    state->registry = wl_display_get_registry(state->display);
    wl_registry_add_listener(state->registry, &registryListener, state.get());
    // The globals, then the windows already there.
    if (wl_display_roundtrip(state->display) < 0 || !state->manager || wl_display_roundtrip(state->display) < 0)
        return nullptr;
    // Set after the round trips, so windows that were already open are not announced as changes,
    // and before the reader starts, which reads it unlocked.
    state->changed = std::move(changed);
    state->stop = ::eventfd(0, EFD_CLOEXEC);
    if (state->stop < 0)
        return nullptr;
    State* reading = state.get();
    state->reader = std::thread([reading] { reading->read(); });
    return std::unique_ptr<WlrToplevels>(new WlrToplevels(std::move(state)));
}

WlrToplevels::WlrToplevels(std::unique_ptr<State> state)
    : m_state(std::move(state))
{
}

WlrToplevels::~WlrToplevels() = default;

std::vector<WlrToplevels::Toplevel> WlrToplevels::list() const
{
    const std::lock_guard lock(m_state->mutex);
    std::vector<Toplevel> list;
    list.reserve(m_state->handles.size());
    for (const auto& handle : m_state->handles)
        list.push_back({handle->appID, handle->active});
    return list;
}

int WlrToplevels::close(const QStringList& appIDs)
{
    int asked = 0;
    {
        const std::lock_guard lock(m_state->mutex);
        for (const auto& handle : m_state->handles) {
            // A window that has not told its app id never matches, even if the list contains an
            // empty string.
            if (!handle->appID.isEmpty() && appIDs.contains(handle->appID, Qt::CaseInsensitive)) {
                zwlr_foreign_toplevel_handle_v1_close(handle->proxy);
                ++asked;
            }
        }
    }
    // The request would otherwise sit in the client buffer while the reader sleeps in poll, until
    // some event wakes it.
    wl_display_flush(m_state->display);
    return asked;
}

bool WlrToplevels::activate(const QStringList& appIDs)
{
    bool found = false;
    {
        const std::lock_guard lock(m_state->mutex);
        for (const auto& handle : m_state->handles) {
            // Activation needs a seat; without one no window qualifies and the result is false.
            if (m_state->seat && !handle->appID.isEmpty() && appIDs.contains(handle->appID, Qt::CaseInsensitive)) {
                zwlr_foreign_toplevel_handle_v1_activate(handle->proxy, m_state->seat);
                found = true;
                break;
            }
        }
    }
    wl_display_flush(m_state->display);
    // True means that the request was made, not that the compositor followed it.
    return found;
}
