#pragma once

#include "WaitUntil.h"
#include "X11Atoms.h"

#include <QProcess>
#include <QStandardPaths>

#include <xcb/xcb.h>

#include <cstdlib>

// A private X server (Xvfb) with a window manager (openbox), for end-to-end runs that must disturb no
// other test sharing the session's display. Both are stopped with the object.
class PrivateDisplay {
public:
    PrivateDisplay() = default;
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;
    ~PrivateDisplay()
    {
        stop(m_windowManager);
        if (m_connection)
            xcb_disconnect(m_connection);
        stop(m_server);
    }

    // False when the server or the window manager could not be started.
    [[nodiscard]] bool start()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return false;
        // -displayfd writes the number of the display it found free, once it accepts connections.
        m_server.start(xvfb, {"-displayfd", "1", "-screen", "0", "1280x900x24", "-nolisten", "tcp"});
        if (!m_server.waitForStarted())
            return false;
        QByteArray number;
        waitUntil([&] {
            number += m_server.readAllStandardOutput();
            return number.contains('\n') || m_server.state() == QProcess::NotRunning;
        });
        m_display = ':' + number.trimmed();
        if (m_display.size() < 2)
            return false;
        m_connection = xcb_connect(m_display.constData(), nullptr);
        if (xcb_connection_has_error(m_connection))
            return false;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_windowManager.setProcessEnvironment(environment());
        m_windowManager.start(QStringLiteral("openbox"), {"--sm-disable"});
        return m_windowManager.waitForStarted() && waitUntil([&] { return hasWindowManager(); });
    }

    [[nodiscard]] const QByteArray& display() const { return m_display; }

    // The environment of a program shown on this display.
    [[nodiscard]] QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromLocal8Bit(m_display));
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.remove("WAYLAND_DISPLAY");
        return env;
    }

    static void stop(QProcess& process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(3000);
        }
    }

private:
    bool hasWindowManager()
    {
        xcb_get_property_reply_t* wm = xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, m_root, atom(m_connection, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1),
            nullptr);
        const bool found = wm && xcb_get_property_value_length(wm) > 0;
        std::free(wm);
        return found;
    }

    QProcess m_server;
    QProcess m_windowManager;
    QByteArray m_display;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
};
