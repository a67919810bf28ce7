/*
 * Tells whether an app still responds by sending its X11 windows pings and looking its pid up in
 * m_book, which records what was sent and answered. The first question opens the connection and
 * runs a round at once; m_timer then repeats the rounds. Answers come back as events, which
 * readEvents drains when the socket has data, at the end of a round and before a lookup.
 * readEvents may drop the connection, so m_x has to be tested again after calling it.
 */
#include "Platform/Linux/X11PingMonitor.h"

#include "Platform/Clock.h"
#include "Platform/Linux/X11Connection.h"

#include <QSocketNotifier>

#include <xcb/xcb_icccm.h>

#include <cstdlib>
#include <vector>

X11PingMonitor::X11PingMonitor(Clock& clock, QByteArray display, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_display(std::move(display))
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &X11PingMonitor::pingRound);
}

X11PingMonitor::~X11PingMonitor() = default;

uint64_t X11PingMonitor::nowNs() const
{
    // Dividing first keeps large tick counts from overflowing, at the cost of dropping the
    // remainder: 1000 ticks at 125/3 give 333 * 125 = 41625 ns. A zero denominator means the ticks
    // are taken as nanoseconds.
    const Clock::Timebase base = m_clock.timebase();
    return base.denom == 0 ? m_clock.monotonicTicks()
                           : m_clock.monotonicTicks() / base.denom * base.numer;
}

bool X11PingMonitor::connectOnce()
{
    // One attempt per object: a failed open is remembered, and disconnect leaves m_tried set, so a
    // lost server is not tried again.
    if (m_tried)
        return m_x != nullptr;
    m_tried = true;

    std::unique_ptr<X11Connection> x = X11Connection::open(m_display);
    if (!x)
        return false;

    // The answers to pings come back to the root window, addressed to its substructure listeners.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x->xcb(), x->root(), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x->xcb());

    m_x = std::move(x);
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_x->xcb()), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11PingMonitor::readEvents);
    return true;
}

void X11PingMonitor::disconnect()
{
    m_timer.stop();
    // The notifier watches the connection's descriptor, so it goes before the connection does.
    delete m_notifier;
    m_notifier = nullptr;
    m_x.reset();
    m_facts.clear();
    m_book.setWindows({});
}

std::optional<bool> X11PingMonitor::isUnresponsive(int32_t pid)
{
    if (!connectOnce())
        return std::nullopt;
    if (!m_timer.isActive()) {
        pingRound();
        m_timer.start();
    }
    // Takes in answers that have arrived but that the event loop has not delivered yet, so an app
    // that did answer is not reported as hung.
    readEvents();
    if (!m_x)
        return std::nullopt;
    return m_book.isUnresponsive(pid, nowNs());
}

void X11PingMonitor::pingRound()
{
    if (!m_x)
        return;
    xcb_connection_t* c = m_x->xcb();

    std::vector<xcb_window_t> windows;
    xcb_ewmh_get_windows_reply_t list{};
    if (xcb_ewmh_get_client_list_reply(m_x->ewmh(), xcb_ewmh_get_client_list(m_x->ewmh(), m_x->screen()), &list,
                                       nullptr)) {
        windows.assign(list.windows, list.windows + list.windows_len);
        xcb_ewmh_get_windows_reply_wipe(&list);
    }

    // Facts of new windows, asked for all at once before waiting for any answer.
    struct Asked {
        xcb_window_t window;
        xcb_get_property_cookie_t pid;
        xcb_get_property_cookie_t protocols;
    };
    std::vector<Asked> asked;
    std::map<uint32_t, WindowFacts> facts;
    for (xcb_window_t w : windows) {
        // A window's pid and protocols are read once and carried over while it stays listed.
        // Windows that left the list are not copied, so an id that returns later is asked about
        // afresh.
        const auto known = m_facts.find(w);
        if (known != m_facts.end())
            facts.emplace(w, known->second);
        else
            asked.push_back({w, xcb_ewmh_get_wm_pid(m_x->ewmh(), w),
                             xcb_icccm_get_wm_protocols(c, w, m_x->ewmh()->WM_PROTOCOLS)});
    }
    for (const Asked& a : asked) {
        WindowFacts f;
        uint32_t pid = 0;
        // A failed reply leaves the pid at 0, which keeps the window out of the pings below.
        if (xcb_ewmh_get_wm_pid_reply(m_x->ewmh(), a.pid, &pid, nullptr))
            f.pid = int32_t(pid);
        xcb_icccm_get_wm_protocols_reply_t protocols{};
        if (xcb_icccm_get_wm_protocols_reply(c, a.protocols, &protocols, nullptr)) {
            for (uint32_t i = 0; i < protocols.atoms_len; ++i)
                f.pingable = f.pingable || protocols.atoms[i] == m_x->ewmh()->_NET_WM_PING;
            xcb_icccm_get_wm_protocols_reply_wipe(&protocols);
        }
        facts.emplace(a.window, f);
    }
    m_facts = std::move(facts);

    // Only windows that promise to answer are asked; the others would look hung forever.
    std::map<uint32_t, int32_t> pidByWindow;
    for (const auto& [w, f] : m_facts) {
        if (f.pingable && f.pid > 0)
            pidByWindow.emplace(w, f.pid);
    }
    m_book.setWindows(pidByWindow);

    const uint64_t now = nowNs();
    for (uint32_t w : m_book.due()) {
        // Serials start at 1 and skip 0 when they wrap: 4294967295 is followed by 1.
        if (++m_serial == 0)
            m_serial = 1;
        sendPing(w, m_serial);
        m_book.sent(w, m_serial, now);
    }
    xcb_flush(c);
    readEvents(); // replies read while waiting above are already queued
}

void X11PingMonitor::sendPing(uint32_t window, uint32_t serial)
{
    // With no event mask the message goes to the client that made the window, which is the one
    // expected to answer.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = m_x->ewmh()->WM_PROTOCOLS;
    message.data.data32[0] = m_x->ewmh()->_NET_WM_PING;
    // The client sends the message back with its data unchanged, so readEvents can match the
    // answer by this serial and the window in the next field. The event is only queued here;
    // pingRound flushes once for the whole round.
    message.data.data32[1] = serial;
    message.data.data32[2] = window;
    xcb_send_event(m_x->xcb(), 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
}

void X11PingMonitor::readEvents()
{
    if (!m_x)
        return;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_x->xcb())) {
        // The top bit marks events made by a send request, as ping answers are: 0xA1 without it is
        // 0x21, a client message.
        if ((event->response_type & ~0x80) == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if (message->format == 32 && message->type == m_x->ewmh()->WM_PROTOCOLS
                && message->data.data32[0] == m_x->ewmh()->_NET_WM_PING)
                m_book.answered(message->data.data32[2], message->data.data32[1]);
        }
        std::free(event);
    }
    // Polling returns null both for an empty queue and for a broken connection; only this check
    // tells them apart.
    if (xcb_connection_has_error(m_x->xcb()))
        disconnect(); // the server went away: from now on every app counts as responsive
}
