#pragma once

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class X11Connection;

// The windows the window manager manages (_NET_CLIENT_LIST) with what tells their app apart: the
// owning process, the window class, whether it is minimized and whether a task bar shows it; and
// the active window. Facts a window keeps for life are asked once. Connects at the first read, on
// a connection of its own; not thread-safe: its owner guards it. The server tells this connection
// of every change to the lists and states read, so a read with no change since the last one answers
// the last windows again without asking the server anything.
class X11WindowReader {
public:
    struct Window {
        uint32_t id = 0;
        int32_t pid = 0; // _NET_WM_PID, else the X server's own account of a local client; 0 when unknown
        QByteArray instance;
        QByteArray className;
        bool hidden = false;    // minimized (_NET_WM_STATE_HIDDEN)
        bool inTaskbar = false; // a normal window or dialog without _NET_WM_STATE_SKIP_TASKBAR
    };
    struct Windows {
        bool available = false; // an X server with a window manager's lists answered
        std::vector<Window> windows;
        uint32_t active = 0; // 0 for none
    };

    // display: the X display to use; empty for the one the environment names.
    explicit X11WindowReader(QByteArray display);
    ~X11WindowReader();

    [[nodiscard]] Windows read();
    // How many reads asked the server, since construction.
    [[nodiscard]] int serverReads() const { return m_serverReads; }

private:
    void takeEvents();

    struct Lasting {
        int32_t pid = 0;
        QByteArray instance;
        QByteArray className;
        bool normalType = true;
    };

    QByteArray m_display;
    bool m_tried = false;
    std::unique_ptr<X11Connection> m_x;
    std::unordered_map<uint32_t, Lasting> m_lasting;
    Windows m_last;
    bool m_changed = true; // something read may have changed since m_last
    int m_serverReads = 0;
};
