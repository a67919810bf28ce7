#pragma once

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class X11Connection;

// Acts on an app's top-level windows as the window manager would on the user's behalf: asks them to
// close (ICCCM WM_DELETE_WINDOW, only to windows that take part in that protocol: to the others a
// window manager would kill the client) and brings one to the front (_NET_ACTIVE_WINDOW, as a pager).
// Connects at the first use, on a connection of its own. Thread-safe; every call makes round trips:
// workers only.
class X11AppWindows {
public:
    struct Closing {
        bool available = false; // an X server with a window manager's client list answered
        int windows = 0;        // the app's managed windows
        int asked = 0;          // those sent the close request
    };

    explicit X11AppWindows(QByteArray display);
    ~X11AppWindows();

    // The managed windows whose _NET_WM_PID is one of `pids`.
    [[nodiscard]] Closing requestClose(const std::vector<int32_t>& pids);
    // False when no managed window of `pids` was found.
    bool activate(const std::vector<int32_t>& pids);

private:
    struct Managed {
        uint32_t id = 0;
        bool hidden = false;
    };
    // The caller holds m_mutex.
    [[nodiscard]] bool connect();
    [[nodiscard]] std::vector<Managed> windowsOf(const std::vector<int32_t>& pids, bool* available);

    QByteArray m_display;
    std::mutex m_mutex;
    bool m_tried = false;
    std::unique_ptr<X11Connection> m_x;
    uint32_t m_protocols = 0;
    uint32_t m_deleteWindow = 0;
};
