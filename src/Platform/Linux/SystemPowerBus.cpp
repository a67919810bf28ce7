/*
 * Asks the login manager for its inhibitors and the power profiles daemon for its profile names,
 * over the D-Bus connection it was given. Each query blocks the calling thread, checks the type
 * signature of the reply and only then unpacks it. No value means that no usable answer came,
 * while an empty list is a real answer. Nothing is kept between calls, so their order is free.
 */
#include "Platform/Linux/SystemPowerBus.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>

SystemPowerBus::SystemPowerBus(QDBusConnection connection, int timeoutMs)
    : m_connection(std::move(connection))
    , m_timeoutMs(timeoutMs)
{
}

std::optional<QList<PowerBus::Inhibitor>> SystemPowerBus::inhibitors()
{
    if (!m_connection.isConnected())
        return std::nullopt;
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("ListInhibitors"));
    const QDBusMessage reply = m_connection.call(call, QDBus::Block, m_timeoutMs);
    // A timeout ends here too, since QtDBus reports it as an error message.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1
        || !reply.arguments().first().canConvert<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument argument = reply.arguments().first().value<QDBusArgument>();
    // Four strings, then two unsigned 32-bit numbers: the extraction below goes by position, so
    // its order must follow this signature.
    if (argument.currentSignature() != QLatin1String("a(ssssuu)"))
        return std::nullopt;

    QList<Inhibitor> list;
    argument.beginArray();
    while (!argument.atEnd()) {
        Inhibitor inhibitor;
        argument.beginStructure();
        argument >> inhibitor.what >> inhibitor.who >> inhibitor.why >> inhibitor.mode >> inhibitor.uid >> inhibitor.pid;
        argument.endStructure();
        list.append(inhibitor);
    }
    argument.endArray();
    return list;
}

std::optional<QStringList> SystemPowerBus::powerProfiles()
{
    if (!m_connection.isConnected())
        return std::nullopt;
    // The daemon took the UPower name in later releases; older ones answer only under their own.
    const std::pair<QString, QString> services[] = {
        {QStringLiteral("org.freedesktop.UPower.PowerProfiles"), QStringLiteral("/org/freedesktop/UPower/PowerProfiles")},
        {QStringLiteral("net.hadess.PowerProfiles"), QStringLiteral("/net/hadess/PowerProfiles")},
    };
    // The first usable answer wins, even an empty one. Each name gets the full timeout, so two
    // silent services block for twice m_timeoutMs.
    for (const auto& [service, path] : services) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                           QStringLiteral("Get"));
        call << service << QStringLiteral("Profiles");
        const QDBusMessage reply = m_connection.call(call, QDBus::Block, m_timeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
            continue;
        // Get wraps the property in a variant; a reply of another type gives an invalid one, which
        // the next test skips.
        const QVariant value = reply.arguments().first().value<QDBusVariant>().variant();
        if (!value.canConvert<QDBusArgument>())
            continue;
        const QDBusArgument argument = value.value<QDBusArgument>();
        if (argument.currentSignature() != QLatin1String("aa{sv}"))
            continue;
        QStringList profiles;
        argument.beginArray();
        while (!argument.atEnd()) {
            QVariantMap profile;
            argument >> profile;
            // An entry without this key adds an empty string.
            profiles.append(profile.value(QStringLiteral("Profile")).toString());
        }
        argument.endArray();
        return profiles;
    }
    return std::nullopt;
}
