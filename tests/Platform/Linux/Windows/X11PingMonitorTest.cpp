/*
 * Checks that the monitor tells apps that answer window pings from one that does not. SetUp()
 * publishes three windows on a private X server before the monitor connects, and answerPings()
 * then plays the apps. Nothing else reads the test's X events, so answerPings() has to be called
 * inside each wait that depends on answers. Lateness comes from moving the fake clock, not from
 * real waiting.
 */
#include "FakeClock.h"
#include "Platform/Linux/Windows/X11PingMonitor.h"
#include "PrivateXServer.h"
#include "WaitUntil.h"
#include "X11Atoms.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

// Plays a window manager and three apps on an X server of its own: the test publishes the client
// list itself, and answers the pings of two windows, one to the root's substructure listeners as the
// window manager specification says, the other to its structure listeners as Qt's apps do.
class X11PingMonitorTest : public ::testing::Test {
protected:
    // These ids lie far above the highest process id Linux gives out, so they match no real
    // process, yet they still fit in int32_t.
    static constexpr int32_t answering = 2'000'000'001;
    static constexpr int32_t frozen = 2'000'000'002;
    static constexpr int32_t answeringAsQt = 2'000'000'003;

    void SetUp() override
    {
        ASSERT_FALSE(server.display().isEmpty()) << "Xvfb could not be started";
        c = xcb_connect(server.display().constData(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(c)) << "the X server cannot be reached";
        root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        clientList = atom(c, "_NET_CLIENT_LIST");
        protocols = atom(c, "WM_PROTOCOLS");
        ping = atom(c, "_NET_WM_PING");

        const xcb_atom_t pidAtom = atom(c, "_NET_WM_PID");
        // The pairs hold pointers to the window members, so the loop fills the fixture's own
        // fields.
        for (auto [window, pid] : {std::pair{&answeringWindow, answering}, std::pair{&frozenWindow, frozen},
                                   std::pair{&qtWindow, answeringAsQt}}) {
            *window = xcb_generate_id(c);
            // No event mask is selected: a client message sent with an empty mask goes to the
            // client that made the window, which is this connection. The windows are not mapped
            // either, as the client list names them.
            xcb_create_window(c, XCB_COPY_FROM_PARENT, *window, root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                              XCB_COPY_FROM_PARENT, 0, nullptr);
            const uint32_t p = uint32_t(pid);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, *window, pidAtom, XCB_ATOM_CARDINAL, 32, 1, &p);
            // Listing the ping atom in WM_PROTOCOLS is how a window declares that it answers
            // pings.
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, *window, protocols, XCB_ATOM_ATOM, 32, 1, &ping);
        }
        const xcb_window_t list[] = {answeringWindow, frozenWindow, qtWindow};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, clientList, XCB_ATOM_WINDOW, 32, 3, list);
        // The monitor reads through another connection, so requests still buffered here would be
        // missing from what it sees.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // everything above is done
    }

    void TearDown() override
    {
        // TearDown() also runs after a failed SetUp(), where c may still be null. A connection in
        // error is not null and has to be released as well.
        if (c)
            xcb_disconnect(c);
    }

    // Answers the pings sent to the answering windows, and counts the pings that arrived in all.
    void answerPings()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            // The top bit marks an event sent by a client, as pings are, so it is masked off
            // before the type is compared.
            if ((event->response_type & ~0x80) == XCB_CLIENT_MESSAGE) {
                // A copy, so that the answer can be altered while the event itself is freed below.
                auto message = *reinterpret_cast<xcb_client_message_event_t*>(event);
                if (message.type == protocols && message.data.data32[0] == ping) {
                    ++pings;
                    if (message.window == answeringWindow || message.window == qtWindow) {
                        const uint32_t listeners = message.window == qtWindow ? XCB_EVENT_MASK_STRUCTURE_NOTIFY
                                                                              : XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
                        // The listeners are chosen before this line, because it overwrites the
                        // window that tells the two apps apart. The data goes back as it came, so
                        // the answer can be matched to its ping.
                        message.window = root;
                        xcb_send_event(c, 0, root, listeners | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                                       reinterpret_cast<const char*>(&message));
                        xcb_flush(c);
                    }
                }
            }
            std::free(event);
        }
    }

    PrivateXServer server;
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    xcb_window_t answeringWindow = 0;
    xcb_window_t frozenWindow = 0;
    xcb_window_t qtWindow = 0;
    xcb_atom_t clientList = 0;
    xcb_atom_t protocols = 0;
    xcb_atom_t ping = 0;
    int pings = 0;
};

TEST_F(X11PingMonitorTest, AnAppThatLeavesItsPingUnansweredIsUnresponsive)
{
    FakeClock clock;
    X11PingMonitor monitor(clock, server.display());
    // An unset result means not known yet, which differs from false, a known and responsive app.
    EXPECT_EQ(monitor.isUnresponsive(frozen), std::nullopt) << "the connection is made on a worker";
    ASSERT_TRUE(waitUntil([&] { return monitor.isUnresponsive(frozen).has_value(); }));
    EXPECT_EQ(monitor.isUnresponsive(frozen), false) << "nobody is late yet";

    // As many pings as there are windows are awaited before the clock moves, so the jump comes
    // after they were sent.
    ASSERT_TRUE(waitUntil([&] {
        answerPings();
        return pings >= 3;
    }));
    clock.advance(6);
    EXPECT_TRUE(waitUntil([&] {
        answerPings();
        // An unset optional equals neither true nor false, so a monitor that lost its answer
        // cannot pass here. All three results must hold in the same attempt.
        return monitor.isUnresponsive(answering) == false && monitor.isUnresponsive(answeringAsQt) == false
            && monitor.isUnresponsive(frozen) == true;
    }));
    EXPECT_EQ(monitor.isUnresponsive(12345), false) << "a process without windows is responsive";
}

} // namespace
