/*
 * Talks to logind about inhibitor locks and backlight levels, and to the power-profiles daemon
 * about its profiles, through blocking D-Bus calls. The methods check the connection first and
 * answer with an empty optional or false when a reply is an error or has an unexpected shape. The
 * profile methods walk one shared table of two service names in order. Reading or setting the
 * active profile moves to the second name only when the first has no owner, while listing the
 * profiles moves on after any unusable answer. Nothing is cached between calls.
 */
#include "Platform/Linux/Machine/SystemPowerBus.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>

#include <algorithm>

SystemPowerBus::SystemPowerBus(QDBusConnection connection, int timeoutMs, int changeTimeoutMs)
    : m_connection(std::move(connection))
    , m_timeoutMs(timeoutMs)
    , m_changeTimeoutMs(changeTimeoutMs)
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
    // A timeout or a refusal also comes back as a message, of the error type, so the type is
    // tested before the arguments are touched.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1
        || !reply.arguments().first().canConvert<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument argument = reply.arguments().first().value<QDBusArgument>();
    // The reads below must follow this signature exactly: four strings, then two unsigned 32-bit
    // numbers, uid before pid. Checking it first keeps another layout from being read into the
    // wrong fields.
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

namespace {

// The order is the order of the attempts. The service name also serves as the interface name in
// the Properties calls, so a new entry must be valid as both.
const std::pair<QString, QString> profileServices[] = {
    {QStringLiteral("org.freedesktop.UPower.PowerProfiles"), QStringLiteral("/org/freedesktop/UPower/PowerProfiles")},
    {QStringLiteral("net.hadess.PowerProfiles"), QStringLiteral("/net/hadess/PowerProfiles")},
};
constexpr int brightnessTimeoutMs = 2'000;

// True just for the errors that say nobody owns the name. A timeout or a refusal by a running
// daemon gives false, which ends the search in setPowerProfile() and activeProfile().
bool absent(const QDBusMessage& reply)
{
    return reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
        || reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
}

} // namespace

bool SystemPowerBus::setBrightness(const QString& backlight, uint32_t level)
{
    if (!m_connection.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1/session/auto"),
        QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("SetBrightness"));
    // The argument types form the D-Bus signature "ssu", so level has to stay an unsigned 32-bit
    // value.
    call << QStringLiteral("backlight") << backlight << level;
    // The smaller limit wins: a change timeout of 30,000 ms still waits at most 2,000, while one
    // of 500 waits 500.
    return m_connection.call(call, QDBus::Block, std::min(brightnessTimeoutMs, m_changeTimeoutMs)).type()
        == QDBusMessage::ReplyMessage;
}

bool SystemPowerBus::setPowerProfile(const QString& profile)
{
    if (!m_connection.isConnected())
        return false;
    for (const auto& [service, path] : profileServices) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                           QStringLiteral("Set"));
        // Properties.Set expects a variant as its third argument; without the QDBusVariant wrapper
        // the profile would go out as a plain string and the signature would not match.
        call << service << QStringLiteral("ActiveProfile") << QVariant::fromValue(QDBusVariant(profile));
        // Lets the service open an authorisation prompt during the call, which is why this call
        // gets the longer change timeout.
        call.setInteractiveAuthorizationAllowed(true);
        const QDBusMessage reply = m_connection.call(call, QDBus::Block, m_changeTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return true;
        // Only a daemon that is not there under this name lets the other name be tried.
        if (!absent(reply))
            return false;
    }
    return false;
}

std::optional<QStringList> SystemPowerBus::powerProfiles()
{
    if (!m_connection.isConnected())
        return std::nullopt;
    // The daemon took the UPower name in later releases; older ones answer only under their own.
    for (const auto& [service, path] : profileServices) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                           QStringLiteral("Get"));
        call << service << QStringLiteral("Profiles");
        const QDBusMessage reply = m_connection.call(call, QDBus::Block, m_timeoutMs);
        // A timeout also leads on to the second name, so with a limit of 500 ms the whole method
        // can block for about one second.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
            continue;
        // If the argument is not a D-Bus variant, value() gives an empty one, and the conversion
        // check below turns it away.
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
            profiles.append(profile.value(QStringLiteral("Profile")).toString());
        }
        argument.endArray();
        return profiles;
    }
    return std::nullopt;
}

std::optional<QString> SystemPowerBus::activeProfile()
{
    if (!m_connection.isConnected())
        return std::nullopt;
    for (const auto& [service, path] : profileServices) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                           QStringLiteral("Get"));
        call << service << QStringLiteral("ActiveProfile");
        const QDBusMessage reply = m_connection.call(call, QDBus::Block, m_timeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage) {
            if (absent(reply))
                continue;
            return std::nullopt;
        }
        if (reply.arguments().size() != 1)
            return std::nullopt;
        const QVariant value = reply.arguments().first().value<QDBusVariant>().variant();
        // The exact type is compared because toString() would also convert a number and pass it
        // off as a profile name.
        if (value.metaType() != QMetaType::fromType<QString>())
            return std::nullopt;
        return value.toString();
    }
    return std::nullopt;
}
