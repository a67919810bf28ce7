#include "Platform/Linux/Windows/X11PingMonitor.h"

#include "Core/LaterTurn.h"
#include "Platform/Clock.h"
#include "Platform/Linux/Windows/X11Connection.h"

#include <QSocketNotifier>
#include <QtConcurrent/QtConcurrentRun>

#include <xcb/xcb_icccm.h>
#include <xcb/xcbext.h>

#include <cstdlib>

namespace {

// An answer the connection already holds, as xcb hands it; none yet: false. An error, or a
// connection that broke, is an answer without a reply.
bool takeReply(xcb_connection_t* c, unsigned int request, xcb_get_property_reply_t** reply)
{
    void* answer = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (!xcb_poll_for_reply(c, request, &answer, &error))
        return false;
    std::free(error);
    *reply = static_cast<xcb_get_property_reply_t*>(answer);
    return true;
}

} // namespace

X11PingMonitor::X11PingMonitor(Clock& clock, QByteArray display, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_display(std::move(display))
{
}

X11PingMonitor::~X11PingMonitor()
{
    disconnect();
}

uint64_t X11PingMonitor::nowNs() const
{
    const Clock::Timebase base = m_clock.timebase();
    return base.denom == 0 ? m_clock.monotonicTicks()
                           : m_clock.monotonicTicks() / base.denom * base.numer;
}

void X11PingMonitor::startConnecting()
{
    m_tried = true;
    // Setting a connection up waits for the server, which may never answer: a worker does it, and
    // holds the connection alone until it is handed over.
    const auto opening = QtConcurrent::run([display = m_display]() -> std::shared_ptr<X11Connection> {
        // The answers to pings come back to the root window, addressed to its substructure listeners
        // as the window manager protocol says, or, by Qt's apps, to its structure listeners.
        return X11Connection::openListening(display, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    });
    takeOnLaterTurn(opening, this, [this](std::shared_ptr<X11Connection> x) { connected(std::move(x)); });
}

void X11PingMonitor::connected(std::shared_ptr<X11Connection> x)
{
    if (!x)
        return;
    m_x = std::move(x);
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_x->xcb()), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11PingMonitor::readEvents);
    pingRound();
}

void X11PingMonitor::disconnect()
{
    m_lastRoundNs.reset();
    delete m_notifier;
    m_notifier = nullptr;
    m_x.reset();
    m_round.reset();
    m_facts.clear();
    m_book.setWindows({});
}

std::optional<bool> X11PingMonitor::isUnresponsive(int32_t pid)
{
    if (!m_tried)
        startConnecting();
    readEvents();
    if (!m_x)
        return std::nullopt;
    if (!m_lastRoundNs || nowNs() - *m_lastRoundNs >= uint64_t(intervalMs) * 1'000'000)
        pingRound();
    return m_book.isUnresponsive(pid);
}

void X11PingMonitor::pingRound()
{
    if (!m_x || m_round)
        return;
    m_lastRoundNs = nowNs();
    m_round = Round{nowNs(), xcb_ewmh_get_client_list(m_x->ewmh(), m_x->screen()).sequence, {}, {}};
    xcb_flush(m_x->xcb());
}

void X11PingMonitor::readEvents()
{
    if (!m_x)
        return;
    // xcb reads the socket whenever it looks for an answer it does not hold yet, and takes in all the
    // server sent: events and later answers then wait in the connection, where the socket's notifier
    // never sees them. So the reading goes on until a turn takes nothing; events first, which reads
    // the socket dry, then the answers in their order, so that only the first missing one reads again,
    // then whatever events that read brought.
    for (bool took = true; took;) {
        took = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_x->xcb())) {
            takeEvent(*event);
            std::free(event);
            took = true;
        }
        if (m_x->broken()) {
            disconnect(); // the server went away: from now on every app counts as responsive
            return;
        }
        took = advanceRound() || took;
        while (xcb_generic_event_t* event = xcb_poll_for_queued_event(m_x->xcb())) {
            takeEvent(*event);
            std::free(event);
            took = true;
        }
    }
}

void X11PingMonitor::takeEvent(const xcb_generic_event_t& event)
{
    if ((event.response_type & ~0x80) == XCB_CLIENT_MESSAGE) {
        const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(&event);
        if (message->format == 32 && message->type == m_x->ewmh()->WM_PROTOCOLS
            && message->data.data32[0] == m_x->ewmh()->_NET_WM_PING)
            m_book.answered(message->data.data32[2], message->data.data32[1]);
    }
}

bool X11PingMonitor::advanceRound()
{
    if (!m_round)
        return false;
    bool took = false;
    if (m_round->listRequest) {
        if (!takeClientList())
            return false;
        took = true;
    }
    took = takeFacts() || took;
    if (m_round->answers == 2 * m_round->asked.size())
        finishRound();
    return took;
}

bool X11PingMonitor::takeClientList()
{
    xcb_connection_t* c = m_x->xcb();
    xcb_get_property_reply_t* reply = nullptr;
    if (!takeReply(c, *m_round->listRequest, &reply))
        return false;
    m_round->listRequest.reset();
    m_book.heard(m_round->askedAt);
    xcb_ewmh_get_windows_reply_t list{};
    if (reply && xcb_ewmh_get_client_list_from_reply(&list, reply)) {
        m_round->windows.assign(list.windows, list.windows + list.windows_len);
        xcb_ewmh_get_windows_reply_wipe(&list); // frees the reply
    } else {
        std::free(reply);
    }
    // Facts of new windows, asked for all at once.
    for (xcb_window_t w : m_round->windows) {
        if (m_facts.contains(w))
            continue;
        Asked& a = m_round->asked.emplace_back();
        a.window = w;
        a.pidRequest = xcb_ewmh_get_wm_pid(m_x->ewmh(), w).sequence;
        a.protocolsRequest = xcb_icccm_get_wm_protocols(c, w, m_x->ewmh()->WM_PROTOCOLS).sequence;
    }
    if (!m_round->asked.empty())
        xcb_flush(c);
    return true;
}

bool X11PingMonitor::takeFacts()
{
    xcb_connection_t* c = m_x->xcb();
    bool took = false;
    // The server answers in the order it was asked: the first answer missing is as far as this turn goes.
    while (m_round->answers < 2 * m_round->asked.size()) {
        Asked& a = m_round->asked[m_round->answers / 2];
        const bool pid = m_round->answers % 2 == 0;
        xcb_get_property_reply_t* reply = nullptr;
        if (!takeReply(c, pid ? a.pidRequest : a.protocolsRequest, &reply))
            break;
        ++m_round->answers;
        took = true;
        if (pid) {
            uint32_t number = 0;
            if (reply && xcb_ewmh_get_wm_pid_from_reply(&number, reply))
                a.facts.pid = int32_t(number);
            std::free(reply);
            continue;
        }
        xcb_icccm_get_wm_protocols_reply_t protocols{};
        if (reply && xcb_icccm_get_wm_protocols_from_reply(reply, &protocols)) {
            for (uint32_t i = 0; i < protocols.atoms_len; ++i)
                a.facts.pingable = a.facts.pingable || protocols.atoms[i] == m_x->ewmh()->_NET_WM_PING;
            xcb_icccm_get_wm_protocols_reply_wipe(&protocols); // frees the reply
        } else {
            std::free(reply);
        }
    }
    return took;
}

void X11PingMonitor::finishRound()
{
    std::map<uint32_t, WindowFacts> facts;
    for (xcb_window_t w : m_round->windows) {
        if (const auto known = m_facts.find(w); known != m_facts.end())
            facts.emplace(w, known->second);
    }
    for (const Asked& a : m_round->asked)
        facts.emplace(a.window, a.facts);
    m_facts = std::move(facts);
    m_round.reset();

    // Only windows that promise to answer are asked; the others would look hung forever.
    std::map<uint32_t, int32_t> pidByWindow;
    for (const auto& [w, f] : m_facts) {
        if (f.pingable && f.pid > 0)
            pidByWindow.emplace(w, f.pid);
    }
    m_book.setWindows(pidByWindow);

    const uint64_t now = nowNs();
    for (uint32_t w : m_book.due()) {
        if (++m_serial == 0)
            m_serial = 1;
        sendPing(w, m_serial);
        m_book.sent(w, m_serial, now);
    }
    xcb_flush(m_x->xcb());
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
    message.data.data32[1] = serial;
    message.data.data32[2] = window;
    xcb_send_event(m_x->xcb(), 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
}
