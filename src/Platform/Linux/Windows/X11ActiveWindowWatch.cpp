#include "Platform/Linux/Windows/X11ActiveWindowWatch.h"

#include "Core/LaterTurn.h"
#include "Platform/Linux/Windows/X11Connection.h"

#include <QSocketNotifier>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdlib>

X11ActiveWindowWatch::X11ActiveWindowWatch(const QByteArray& display, QObject* parent)
    : QObject(parent)
{
    // Opened on a worker: the connection's setup waits for the server, which the start's first window
    // waits for too. It listens from the moment it is open; what it hears before the watch takes it in
    // waits in the connection, and is read at once then.
    auto opening = QtConcurrent::run(
        [display] { return X11Connection::openListening(display, XCB_EVENT_MASK_PROPERTY_CHANGE); });
    takeOnLaterTurn(std::move(opening), this, [this](std::unique_ptr<X11Connection> x) {
        if (!x)
            return;
        m_x = std::move(x);
        m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_x->xcb()), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &X11ActiveWindowWatch::readEvents);
        readEvents();
    });
}

X11ActiveWindowWatch::~X11ActiveWindowWatch() = default;

void X11ActiveWindowWatch::readEvents()
{
    if (!m_x)
        return;
    bool changed = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_x->xcb())) {
        if ((event->response_type & ~0x80) == XCB_PROPERTY_NOTIFY) {
            const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            changed = changed || property->atom == m_x->ewmh()->_NET_ACTIVE_WINDOW;
        }
        std::free(event);
    }
    if (m_x->broken()) {
        delete m_notifier;
        m_notifier = nullptr;
        m_x.reset();
    }
    // A burst of changes is one announcement: the reader looks at the latest state anyway.
    if (changed)
        Q_EMIT activeWindowChanged();
}
