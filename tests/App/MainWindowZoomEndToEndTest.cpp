#include "TestPaths.h"
#include "App/MainWindowController.h"
#include "PrivateBus.h"
#include "PrivateDesktop.h"
#include "SessionEnvironment.h"
#include "WaitUntil.h"
#include "X11Atoms.h"

#include <QDataStream>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

namespace {

// What the app keeps of its main window's frame: the parts of a saved geometry a restore reads.
struct StoredFrame {
    QRect normal;
    bool maximized = false;
    QRect geometry;
};

std::optional<StoredFrame> readFrame(const QByteArray& saved)
{
    QDataStream stream(saved);
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0, minor = 0;
    QRect frame;
    StoredFrame stored;
    qint32 screen = 0, screenWidth = 0;
    quint8 maximized = 0, fullScreen = 0;
    stream >> magic >> major >> minor >> frame >> stored.normal >> screen >> maximized >> fullScreen >> screenWidth
        >> stored.geometry;
    if (magic != 0x1D9D0CB || major < 3 || stream.status() != QDataStream::Ok)
        return std::nullopt;
    stored.maximized = maximized != 0;
    return stored;
}

// The real program's main window on a desktop of the test's own, zoomed and restored the two ways a
// desktop does it: by the window manager (a title-bar double click it handles, a keyboard shortcut,
// a pager), which changes the window's state through the root window, and by the app's own title
// strip, double-clicked. Restored, the window is back at its earlier frame, and that frame is the
// one kept for the next run.
class MainWindowZoomEndToEndTest : public ::testing::TestWithParam<bool> {
protected:
    PrivateDesktop desktop{QSize(1600, 1000), false};
    PrivateBus session;
    QTemporaryDir home;
    QProcess app;

    ~MainWindowZoomEndToEndTest() override { PrivateXServer::stop(app); }

    std::optional<PrivateDesktop::Window> mainWindow() const
    {
        return desktop.visibleWindow("Sorvel", [](QRect r) { return r.width() >= 980; });
    }

    // Asks the window manager to add or remove both maximised states, as a pager does.
    void sendMaximized(xcb_window_t window, bool on) const
    {
        xcb_connection_t* c = desktop.connection();
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom(c, "_NET_WM_STATE");
        message.data.data32[0] = on ? 1 : 0;
        message.data.data32[1] = atom(c, "_NET_WM_STATE_MAXIMIZED_VERT");
        message.data.data32[2] = atom(c, "_NET_WM_STATE_MAXIMIZED_HORZ");
        message.data.data32[3] = 2; // from the user's own tools
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(c);
    }

    void doubleClickTitle(const QRect& frame) const
    {
        const QPoint point = frame.topLeft() + QPoint(int(MainWindowController::titleZoneStart) + 200, 30);
        desktop.xdotool({"mousemove", QString::number(point.x()), QString::number(point.y()), "click", "--repeat",
                         "2", "--delay", "80", "1"});
    }

    std::optional<StoredFrame> storedFrame() const
    {
        const QSettings settings(home.filePath("config/Sorvel/Sorvel.conf"), QSettings::IniFormat);
        return readFrame(settings.value(MainWindowController::frameKey).toByteArray());
    }

    // Waits a moment for something that must not happen.
    static void settle() { waitUntil([] { return false; }, 1200); }
};

TEST_P(MainWindowZoomEndToEndTest, RestoringAZoomedWindowBringsBackItsEarlierFrame)
{
    const bool byWindowManager = GetParam();
    ASSERT_TRUE(desktop.isReady()) << desktop.failure().toStdString();
    ASSERT_FALSE(session.address().isEmpty()) << "dbus-daemon could not be started";
    app.setProcessEnvironment(sessionEnvironment(desktop, session.address(), home));
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(QStringLiteral(SORVEL_APP), {"--snapshot"});
    ASSERT_TRUE(app.waitForStarted(30000));
    ASSERT_TRUE(waitUntil([&] { return mainWindow().has_value(); }, 30000));
    settle();
    const PrivateDesktop::Window before = *mainWindow();
    const QRect screen(QPoint(0, 0), QSize(1600, 1000));
    ASSERT_NE(before.geometry, screen);

    const auto zoom = [&](bool on, const QRect& frame) {
        if (byWindowManager)
            sendMaximized(before.id, on);
        else
            doubleClickTitle(frame);
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        zoom(true, mainWindow()->geometry);
        ASSERT_TRUE(waitUntil([&] { return mainWindow() && mainWindow()->geometry == screen; }, 10000))
            << "zoomed to the screen: " << (mainWindow() ? mainWindow()->geometry.width() : 0);
        settle();
        zoom(false, mainWindow()->geometry);
        EXPECT_TRUE(waitUntil([&] { return mainWindow() && mainWindow()->geometry == before.geometry; }, 10000))
            << "restored to " << mainWindow()->geometry.x() << "," << mainWindow()->geometry.y() << " "
            << mainWindow()->geometry.width() << "x" << mainWindow()->geometry.height() << ", was "
            << before.geometry.x() << "," << before.geometry.y() << " " << before.geometry.width() << "x"
            << before.geometry.height();
        settle();
        EXPECT_EQ(mainWindow()->geometry, before.geometry) << "and stays there";
    }

    // The frame kept for the next run is the restored one.
    std::optional<StoredFrame> stored;
    ASSERT_TRUE(waitUntil([&] {
        stored = storedFrame();
        return stored.has_value();
    }, 5000));
    EXPECT_FALSE(stored->maximized);
    EXPECT_EQ(stored->geometry, before.geometry);
    EXPECT_EQ(stored->normal, before.geometry);
}

INSTANTIATE_TEST_SUITE_P(Ways, MainWindowZoomEndToEndTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("ByTheWindowManager") : std::string("ByTheTitleStrip");
                         });

} // namespace
