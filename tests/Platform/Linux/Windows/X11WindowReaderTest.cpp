#include "Platform/Linux/Windows/X11WindowReader.h"

#include "TestPaths.h"
#include "PrivateDesktop.h"
#include "ProbeWindow.h"
#include "WaitUntil.h"

#include <QProcess>
#include <QSize>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unistd.h>

namespace {

// A windowed test client on the desktop; its window's id once it is mapped.
struct Client {
    QProcess process;
    uint32_t window = 0;

    Client(const PrivateDesktop& desktop, const QString& windowClass)
    {
        window = startProbeWindow(process, desktop.environment(), {windowClass, windowClass}).split(' ').value(0).toUInt();
    }
    ~Client() { stop(); }
    void stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished();
        }
    }
};

const X11WindowReader::Window* find(const X11WindowReader::Windows& windows, uint32_t id)
{
    const auto at = std::find_if(windows.windows.begin(), windows.windows.end(),
                                 [id](const X11WindowReader::Window& w) { return w.id == id; });
    return at == windows.windows.end() ? nullptr : &*at;
}

} // namespace

// The reader asks the server only when the window manager's lists or a window's state changed since
// its last read, and each change is in the very next read.
TEST(X11WindowReader, AsksTheServerAgainOnlyAfterAChangeAndMissesNone)
{
    PrivateDesktop desktop({800, 600}, false);
    ASSERT_TRUE(desktop.isReady()) << desktop.failure().toStdString();
    X11WindowReader reader(desktop.display());

    Client probe(desktop, QStringLiteral("SorvelProbe"));
    ASSERT_NE(probe.window, 0u);
    X11WindowReader::Windows windows;
    ASSERT_TRUE(waitUntil([&] {
        windows = reader.read();
        return find(windows, probe.window) != nullptr;
    }));
    EXPECT_TRUE(windows.available);
    EXPECT_EQ(find(windows, probe.window)->pid, int32_t(probe.process.processId()));
    EXPECT_EQ(find(windows, probe.window)->className, QByteArray("SorvelProbe"));
    // The window manager may still be settling the new window (its state, the focus): let it finish.
    waitUntil([&] {
        const int before = reader.serverReads();
        windows = reader.read();
        return reader.serverReads() == before;
    });

    const int settled = reader.serverReads();
    for (int i = 0; i < 3; ++i) {
        const X11WindowReader::Windows again = reader.read();
        ASSERT_NE(find(again, probe.window), nullptr);
        EXPECT_EQ(again.active, windows.active);
        EXPECT_FALSE(find(again, probe.window)->hidden);
    }
    EXPECT_EQ(reader.serverReads(), settled) << "nothing changed: nothing asked";

    desktop.xdotool({"windowminimize", QString::number(probe.window)});
    EXPECT_TRUE(waitUntil([&] {
        const X11WindowReader::Windows now = reader.read();
        return find(now, probe.window) && find(now, probe.window)->hidden;
    })) << "a window minimized";
    EXPECT_GT(reader.serverReads(), settled);

    Client other(desktop, QStringLiteral("SorvelOther"));
    EXPECT_TRUE(waitUntil([&] { return find(reader.read(), other.window) != nullptr; })) << "a new window";

    probe.stop();
    EXPECT_TRUE(waitUntil([&] { return find(reader.read(), probe.window) == nullptr; })) << "a window gone";
}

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
