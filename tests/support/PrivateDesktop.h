#pragma once

#include "PrivateXServer.h"
#include "WaitUntil.h"
#include "X11Atoms.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <xcb/xcb.h>

#include <poll.h>

#include <memory>
#include <optional>

// A desktop of the test's own: a virtual X server, a window manager, optionally a tray and a
// compositing manager, and xdotool to click and type on it. Everything started here is stopped by
// its own process id.
class PrivateDesktop {
public:
    explicit PrivateDesktop(QSize size, bool withTray, bool withCompositor = false)
        : m_server(size)
        , m_display(m_server.display())
    {
        if (m_display.isEmpty()) {
            m_failure = QStringLiteral("Xvfb did not start");
            return;
        }
        m_connection = xcb_connect(m_display.constData(), nullptr);
        if (xcb_connection_has_error(m_connection)) {
            m_failure = QStringLiteral("no connection to Xvfb");
            return;
        }
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_windowManager.setProcessEnvironment(environment());
        m_windowManager.setProcessChannelMode(QProcess::MergedChannels);
        m_windowManager.start(QStringLiteral("openbox"), {"--sm-disable"});
        // Generous: on a machine running the whole suite in parallel the desktop can take a while.
        if (!waitUntil([&] { return hasWindowManager(); }, 30000)) {
            m_failure = QStringLiteral("openbox did not come up: ") + QString::fromLocal8Bit(m_windowManager.readAll());
            return;
        }
        if (withCompositor && !startCompositor())
            return;
        if (withTray && !startTray())
            return;
        m_ready = true;
    }

    ~PrivateDesktop()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
        PrivateXServer::stop(m_tray);
        PrivateXServer::stop(m_compositor);
        PrivateXServer::stop(m_windowManager);
    }

    [[nodiscard]] bool isReady() const { return m_ready; }
    // What did not come up, when the desktop is not ready.
    [[nodiscard]] const QString& failure() const { return m_failure; }
    [[nodiscard]] qint64 serverPid() const { return m_server.processId(); }
    [[nodiscard]] qint64 windowManagerPid() const { return m_windowManager.processId(); }
    [[nodiscard]] const QByteArray& display() const { return m_display; }
    [[nodiscard]] xcb_connection_t* connection() const { return m_connection; }

    [[nodiscard]] QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLocal8Bit(m_display));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        return env;
    }

    // xdotool on this display; its output.
    QString xdotool(const QStringList& arguments) const
    {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start(QStringLiteral("xdotool"), arguments);
        tool.waitForFinished(10000);
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }

    void click(QPoint point) const
    {
        xdotool({"mousemove", QString::number(point.x()), QString::number(point.y()), "click", "1"});
    }

    // The mapped top-level windows of that title, each with its frame on the screen.
    struct Window {
        xcb_window_t id = 0;
        QRect geometry;
    };
    // A tray icon window carries only its class, not a title: `byClass` looks windows up by class.
    [[nodiscard]] std::vector<Window> visibleWindows(const QString& title, bool byClass = false) const
    {
        std::vector<Window> found;
        const QStringList ids = xdotool({"search", "--onlyvisible", byClass ? "--class" : "--name",
                                         QStringLiteral("^%1$").arg(title)})
                                    .split('\n', Qt::SkipEmptyParts);
        for (const QString& id : ids) {
            Window window;
            window.id = id.toUInt();
            xcb_get_geometry_reply_t* geometry =
                xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window.id), nullptr);
            xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
                m_connection, xcb_translate_coordinates(m_connection, window.id, m_root, 0, 0), nullptr);
            if (geometry && origin)
                window.geometry = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
            std::free(geometry);
            std::free(origin);
            if (window.geometry.width() > 1)
                found.push_back(window);
        }
        return found;
    }

    [[nodiscard]] std::optional<Window> visibleWindow(const QString& title, const std::function<bool(QRect)>& fits,
                                                      bool byClass = false) const
    {
        for (const Window& window : visibleWindows(title, byClass)) {
            if (fits(window.geometry))
                return window;
        }
        return std::nullopt;
    }

    [[nodiscard]] xcb_window_t activeWindow() const
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, m_root, atom(m_connection, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1),
            nullptr);
        xcb_window_t active = 0;
        if (reply && xcb_get_property_value_length(reply) >= 4)
            active = *static_cast<xcb_window_t*>(xcb_get_property_value(reply));
        std::free(reply);
        return active;
    }

    // Asks the window's client to close it, as a window manager's close button does.
    void closeWindow(xcb_window_t window) const
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom(m_connection, "WM_PROTOCOLS");
        message.data.data32[0] = atom(m_connection, "WM_DELETE_WINDOW");
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_flush(m_connection);
    }

    // Sends the window's client a _NET_WM_PING and waits for its answer: the client has taken in
    // every event the server sent it before, and its event loop still runs. False when no answer
    // came before the deadline.
    [[nodiscard]] bool roundTrip(xcb_window_t window, int deadlineMs = 10000) const
    {
        // A connection of its own: the answers come as events to the root window, which the other
        // one does not listen to. Qt sends them to the root's structure listeners, others to its
        // substructure listeners.
        xcb_connection_t* c = xcb_connect(m_display.constData(), nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return false;
        }
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, m_root, XCB_CW_EVENT_MASK, &mask);
        static uint32_t serial = 0;
        const uint32_t sent = ++serial;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom(c, "WM_PROTOCOLS");
        message.data.data32[0] = atom(c, "_NET_WM_PING");
        message.data.data32[1] = sent;
        message.data.data32[2] = window;
        xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_flush(c);
        bool answered = false;
        QDeadlineTimer deadline(deadlineMs);
        while (!answered && !deadline.hasExpired() && !xcb_connection_has_error(c)) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
                if ((event->response_type & ~0x80) == XCB_CLIENT_MESSAGE) {
                    const auto* reply = reinterpret_cast<const xcb_client_message_event_t*>(event);
                    answered = answered || (reply->data.data32[1] == sent && reply->data.data32[2] == window);
                }
                std::free(event);
            }
            pollfd socket{xcb_get_file_descriptor(c), POLLIN, 0};
            if (!answered)
                (void)::poll(&socket, 1, 20);
        }
        xcb_disconnect(c);
        return answered;
    }

    // What the server shows in that rectangle of the screen.
    [[nodiscard]] QImage grab(const QRect& rect) const
    {
        xcb_get_image_reply_t* reply = xcb_get_image_reply(
            m_connection,
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, int16_t(rect.x()), int16_t(rect.y()),
                          uint16_t(rect.width()), uint16_t(rect.height()), ~0u),
            nullptr);
        if (!reply)
            return {};
        const QImage view(xcb_get_image_data(reply), rect.width(), rect.height(), rect.width() * 4, QImage::Format_RGB32);
        QImage copy = view.copy();
        std::free(reply);
        return copy;
    }

private:
    // The tray is ready once it owns the tray selection and its panel is on the screen. trayer now and
    // then does not come up at all: it is started again, three times in all.
    bool startTray()
    {
        m_tray.setProcessEnvironment(environment());
        m_tray.setProcessChannelMode(QProcess::MergedChannels);
        QString said;
        for (int attempt = 0; attempt < 3; ++attempt) {
            PrivateXServer::stop(m_tray);
            m_tray.start(QStringLiteral("trayer"), {"--edge", "top", "--align", "right", "--widthtype", "request",
                                                    "--height", "24", "--SetDockType", "true", "--expand", "true"});
            const bool up = waitUntil([&] {
                return m_tray.state() == QProcess::NotRunning
                    || (trayOwned() && !xdotool({"search", "--onlyvisible", "--name", "^panel$"}).isEmpty());
            }, 15000);
            if (up && m_tray.state() != QProcess::NotRunning)
                return true;
            said += QString::fromLocal8Bit(m_tray.readAll());
        }
        m_failure = QStringLiteral("trayer did not come up: ") + said;
        return false;
    }

    // The compositing manager is ready once it owns the compositing selection of the screen.
    bool startCompositor()
    {
        m_compositor.setProcessEnvironment(environment());
        m_compositor.setProcessChannelMode(QProcess::MergedChannels);
        m_compositor.start(QStringLiteral("xcompmgr"), QStringList());
        const bool up = waitUntil([&] {
            return m_compositor.state() == QProcess::NotRunning || selectionOwned("_NET_WM_CM_S0");
        }, 15000);
        if (up && m_compositor.state() != QProcess::NotRunning)
            return true;
        m_failure = QStringLiteral("xcompmgr did not come up: ") + QString::fromLocal8Bit(m_compositor.readAll());
        return false;
    }

    bool hasWindowManager() const { return windowManagerReady(m_connection, m_root); }

    bool trayOwned() const { return selectionOwned("_NET_SYSTEM_TRAY_S0"); }

    bool selectionOwned(const char* selection) const
    {
        xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
            m_connection, xcb_get_selection_owner(m_connection, atom(m_connection, selection)), nullptr);
        const bool owned = owner && owner->owner != XCB_NONE;
        std::free(owner);
        return owned;
    }

    PrivateXServer m_server; // stops last, after what runs on it
    QProcess m_windowManager;
    QProcess m_compositor;
    QProcess m_tray;
    QByteArray m_display;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    bool m_ready = false;
    QString m_failure;
};
