/*
 * Asks the host name service for one property on a worker thread and keeps the outcome for readers
 * on other threads. The constructor queues the single blocking call; its result lands in a
 * mutex-guarded Answer shared by the worker and the object. A caller needing the final result
 * checks settled() before name(), since the reverse order can pair an early empty name with a
 * later true.
 */
#include "Platform/Linux/Services/PrettyHostName.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QtConcurrent/QtConcurrentRun>

#include <mutex>

struct PrettyHostName::Answer {
    mutable std::mutex lock;
    bool settled = false;
    std::optional<QString> name;
};

namespace {

std::optional<QString> ask(const QDBusConnection& bus, const QString& service, int timeoutMs)
{
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/hostname1"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    call << QStringLiteral("org.freedesktop.hostname1") << QStringLiteral("PrettyHostname");
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    // A name of blanks, or of control characters someone wrote into the file, names nothing.
    QString name = reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
    // Control characters go first, so the blanks around them then collapse: "Living", space, bell,
    // space, "room" becomes "Living room". A tab is one too and is dropped, not turned into a
    // space.
    name.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    name = name.simplified();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

} // namespace

PrettyHostName::PrettyHostName(QDBusConnection bus, QString service, int timeoutMs)
    : m_answer(std::make_shared<Answer>())
{
    (void)QtConcurrent::run(m_worker.pool(), [answer = m_answer, bus = std::move(bus), service = std::move(service),
                                              timeoutMs] {
        // Asked outside the lock, so name() and settled() never wait for the bus.
        std::optional<QString> name = ask(bus, service, timeoutMs);
        const std::lock_guard hold(answer->lock);
        // Both fields change under one lock, so whoever sees settled as true also finds the final
        // name.
        answer->name = std::move(name);
        answer->settled = true;
    });
}

std::optional<QString> PrettyHostName::name() const
{
    const std::lock_guard hold(m_answer->lock);
    return m_answer->name;
}

bool PrettyHostName::settled() const
{
    const std::lock_guard hold(m_answer->lock);
    return m_answer->settled;
}
