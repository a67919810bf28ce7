#include "Platform/Linux/X11WindowReader.h"

#include "PrivateDesktop.h"
#include "WaitUntil.h"

#include <QSize>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <unistd.h>

namespace {

// A window of this process on the test's desktop, with a class and, when given, a _NET_WM_PID.
xcb_window_t showWindow(xcb_connection_t* c, std::optional<uint32_t> pid)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 200, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    static const char wmClass[] = "wish\0Tk";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wmClass,
                        wmClass);
    if (pid) {
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen("_NET_WM_PID"), "_NET_WM_PID"), nullptr);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom->atom, XCB_ATOM_CARDINAL, 32, 1, &*pid);
        std::free(atom);
    }
    xcb_map_window(c, window);
    xcb_flush(c);
    return window;
}

// A window that names no process (Tk's default) is matched to the client that made it through the
// X server; one that names its process keeps the name it gives.
TEST(X11WindowReaderTest, AWindowWithoutItsPidIsMatchedThroughTheServer)
{
    PrivateDesktop desktop(QSize(800, 600), false);
    ASSERT_TRUE(desktop.isReady()) << desktop.failure().toStdString();
    xcb_connection_t* own = xcb_connect(desktop.display().constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(own));
    const xcb_window_t nameless = showWindow(own, std::nullopt);
    const xcb_window_t named = showWindow(own, 4242);

    X11WindowReader reader(desktop.display());
    std::optional<int32_t> namelessPid, namedPid;
    ASSERT_TRUE(waitUntil([&] {
        for (const X11WindowReader::Window& w : reader.read().windows) {
            if (w.id == nameless)
                namelessPid = w.pid;
            if (w.id == named)
                namedPid = w.pid;
        }
        if (namelessPid && namedPid)
            return true;
        // A window manager just up may pass over the first requests to show a window: asked again.
        for (const xcb_window_t w : {nameless, named})
            xcb_map_window(own, w);
        xcb_flush(own);
        QThread::msleep(50);
        return false;
    }));
    EXPECT_EQ(namelessPid, int32_t(::getpid()));
    EXPECT_EQ(namedPid, 4242);
    xcb_disconnect(own);
}

} // namespace
