/*
 * Looks up a unit's description over D-Bus and remembers the result. describe() checks the map
 * under the lock, releases it while ask() waits for the bus, then takes it again to store what
 * came back. objectPath() computes the unit's address locally, so a single property call is
 * enough.
 */
#include "Platform/Linux/Processes/UnitDescriptions.h"
#include "Platform/Linux/Common/ShownText.h"

#include <QDBusMessage>
#include <QDBusVariant>

UnitDescriptions::UnitDescriptions(QDBusConnection userBus, QDBusConnection systemBus, QString service, int timeoutMs)
    : m_userBus(std::move(userBus))
    , m_systemBus(std::move(systemBus))
    , m_service(std::move(service))
    , m_timeoutMs(timeoutMs)
{
}

QString UnitDescriptions::objectPath(const QString& unit)
{
    QString path = QStringLiteral("/org/freedesktop/systemd1/unit/");
    const QByteArray bytes = unit.toUtf8();
    // A D-Bus path may not end in a slash, so an empty name is written as a lone underscore.
    if (bytes.isEmpty())
        return path + u'_';
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // Works on UTF-8 bytes, not characters: "é" becomes "_c3_a9". An underscore is escaped
        // too, as "_5f", so it cannot be confused with the start of an escape.
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9'))
            path += QLatin1Char(c);
        else
            path += QStringLiteral("_%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    return path;
}

std::optional<QString> UnitDescriptions::describe(const QString& unit, bool userUnit)
{
    if (unit.isEmpty())
        return std::nullopt;
    // Both managers can have a unit of the same name, so "u:dbus.service" and "s:dbus.service" are
    // kept apart.
    const QString key = (userUnit ? QStringLiteral("u:") : QStringLiteral("s:")) + unit;
    {
        const std::lock_guard lock(m_lock);
        // The stored value may itself be empty: a unit whose first call failed or timed out is not
        // asked again.
        if (const auto known = m_known.constFind(key); known != m_known.cend())
            return *known;
    }
    // Asked outside the lock: another worker may ask the same unit meanwhile, and both keep one answer.
    std::optional<QString> answer = ask(unit, userUnit);
    const std::lock_guard lock(m_lock);
    m_known.insert(key, answer);
    return answer;
}

std::optional<QString> UnitDescriptions::ask(const QString& unit, bool userUnit) const
{
    const QDBusConnection& bus = userUnit ? m_userBus : m_systemBus;
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(m_service, objectPath(unit),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    call << QStringLiteral("org.freedesktop.systemd1.Unit") << QStringLiteral("Description");
    const QDBusMessage reply = bus.call(call, QDBus::Block, m_timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    // Whoever wrote the unit chose its description: shown only once cleaned.
    const QString description = ShownText::clean(reply.arguments().constFirst().value<QDBusVariant>().variant().toString());
    // The manager describes a unit without a Description by its name, which says nothing more.
    if (description.isEmpty() || description == unit)
        return std::nullopt;
    return description;
}
