/*
 * Wraps the systemd manager's unit file methods as blocking D-Bus calls. Method calls go through
 * call(), which turns a missing connection, an error reply or a time-out into none; unitPath()
 * does the same by hand because it reads a property through another interface. Queries decode the
 * reply, while the switching methods only look at whether one came. Nothing is cached, so each
 * query reflects the manager's answer at that moment.
 */
#include "Platform/Linux/Services/SystemdUnitFiles.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QFileInfo>

namespace {

const QString managerPath = QStringLiteral("/org/freedesktop/systemd1");
const QString managerInterface = QStringLiteral("org.freedesktop.systemd1.Manager");

} // namespace

QString SystemdUnitFiles::UnitFile::name() const
{
    return QFileInfo(path).fileName();
}

SystemdUnitFiles::SystemdUnitFiles(QDBusConnection bus, QString service, int timeoutMs)
    : m_bus(std::move(bus))
    , m_service(std::move(service))
    , m_timeoutMs(timeoutMs)
{
}

// None means failure, while an empty list is a successful reply without values, as Reload gives.
// The time limit holds for each call, so three in a row can block for three times timeoutMs.
std::optional<QList<QVariant>> SystemdUnitFiles::call(const QString& method, const QList<QVariant>& arguments) const
{
    if (!m_bus.isConnected())
        return std::nullopt;
    QDBusMessage message = QDBusMessage::createMethodCall(m_service, managerPath, managerInterface, method);
    message.setArguments(arguments);
    // Bounded: a manager that never answers ends the call at the time-out.
    QDBusPendingCall pending = m_bus.asyncCall(message, m_timeoutMs);
    pending.waitForFinished();
    const QDBusMessage reply = pending.reply();
    if (reply.type() != QDBusMessage::ReplyMessage)
        return std::nullopt;
    return reply.arguments();
}

std::optional<std::vector<SystemdUnitFiles::UnitFile>> SystemdUnitFiles::list() const
{
    const auto reply = call(QStringLiteral("ListUnitFiles"), {});
    if (!reply || reply->isEmpty() || !reply->at(0).canConvert<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument argument = reply->at(0).value<QDBusArgument>();
    // Checked before decoding, because the loop below reads exactly two strings per structure. An
    // empty array passes and gives an empty list, distinct from none.
    if (argument.currentSignature() != QLatin1String("a(ss)"))
        return std::nullopt;
    std::vector<UnitFile> files;
    argument.beginArray();
    while (!argument.atEnd()) {
        UnitFile file;
        argument.beginStructure();
        argument >> file.path >> file.state;
        argument.endStructure();
        files.push_back(std::move(file));
    }
    argument.endArray();
    return files;
}

std::optional<QStringList> SystemdUnitFiles::unitPath() const
{
    if (!m_bus.isConnected())
        return std::nullopt;
    QDBusMessage message = QDBusMessage::createMethodCall(m_service, managerPath,
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
    message << managerInterface << QStringLiteral("UnitPath");
    QDBusPendingCall pending = m_bus.asyncCall(message, m_timeoutMs);
    pending.waitForFinished();
    const QDBusMessage reply = pending.reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    // The property arrives inside a variant, and the string array in it may be still marshalled or
    // already a QStringList. Both are accepted with their order kept, since the first folder wins;
    // another type gives none.
    const QVariant value = qvariant_cast<QDBusVariant>(reply.arguments().at(0)).variant();
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QStringList>(value.value<QDBusArgument>());
    if (value.metaType() == QMetaType::fromType<QStringList>())
        return value.toStringList();
    return std::nullopt;
}

std::optional<QString> SystemdUnitFiles::state(const QString& name) const
{
    // An error reply, as for a name the manager cannot find, gives none, not an empty state.
    const auto reply = call(QStringLiteral("GetUnitFileState"), {name});
    if (!reply || reply->isEmpty())
        return std::nullopt;
    return reply->at(0).toString();
}

bool SystemdUnitFiles::enable(const QString& name) const
{
    // Not at run time, not forced over another unit's link.
    return call(QStringLiteral("EnableUnitFiles"), {QStringList{name}, false, false}).has_value();
}

bool SystemdUnitFiles::disable(const QString& name) const
{
    // The false asks for the lasting links, not the run-time ones. True means the call succeeded,
    // even when there was no link to remove.
    return call(QStringLiteral("DisableUnitFiles"), {QStringList{name}, false}).has_value();
}

bool SystemdUnitFiles::mask(const QString& name) const
{
    return call(QStringLiteral("MaskUnitFiles"), {QStringList{name}, false, false}).has_value();
}

bool SystemdUnitFiles::unmask(const QString& name) const
{
    // Removes only the mask; enabling the unit is a separate call.
    return call(QStringLiteral("UnmaskUnitFiles"), {QStringList{name}, false}).has_value();
}

bool SystemdUnitFiles::reload() const
{
    // Makes the manager read its unit files again, which the link changes above do not do by
    // themselves.
    return call(QStringLiteral("Reload"), {}).has_value();
}
