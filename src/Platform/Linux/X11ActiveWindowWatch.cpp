/*
 * Announces changes of the root window's _NET_ACTIVE_WINDOW: the constructor subscribes to them
 * and ties the socket to readEvents, which drains the connection and emits at most one signal.
 */
#include "Platform/Linux/X11ActiveWindowWatch.h"

#include "Platform/Linux/X11Connection.h"

#include <QSocketNotifier>

#include <cstdlib>

X11ActiveWindowWatch::X11ActiveWindowWatch(const QByteArray& display, QObject* parent)
    : QObject(parent)
    , m_x(X11Connection::open(display))
{
    if (!m_x)
        return;
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_x->xcb(), m_x->root(), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_x->xcb());
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_x->xcb()), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11ActiveWindowWatch::readEvents);
}

X11ActiveWindowWatch::~X11ActiveWindowWatch() = default;

void X11ActiveWindowWatch::readEvents()
{
    if (!m_x)
        return;
    bool changed = false;
    // Reads until nothing is left: xcb may take in several events at once, and the notifier does
    // not fire for those already in memory.
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_x->xcb())) {
        // The top bit marks an event sent by a client: 0x9C and 0x1C both count as PropertyNotify
        // (28).
        if ((event->response_type & ~0x80) == XCB_PROPERTY_NOTIFY) {
            const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            changed = changed || property->atom == m_x->ewmh()->_NET_ACTIVE_WINDOW;
        }
        std::free(event);
    }
    if (m_x->broken()) {
        // The notifier goes first, as resetting m_x closes the descriptor it watches.
        delete m_notifier;
        m_notifier = nullptr;
        m_x.reset();
    }
    // A burst of changes is one announcement: the reader looks at the latest state anyway.
    if (changed)
        Q_EMIT activeWindowChanged();
}
