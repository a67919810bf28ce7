/*
 * Turns the disk service's list of objects into one verdict for a set of device numbers.
 * smartStatus sends a single asynchronous D-Bus call; when it ends, objectsOf unpacks the reply,
 * and verdict matches each device number to a block object, follows that to its drive and has
 * driveHealth judge the drive. Missing or oddly typed properties end as unknown, so a gap in the
 * data does not read as a verified disk. No reply is kept between calls.
 */
#include "Platform/Linux/Services/UDisksClient.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPromise>
#include <QStringList>

#include <algorithm>
#include <memory>

namespace {

const QString blockInterface = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString ataInterface = QStringLiteral("org.freedesktop.UDisks2.Drive.Ata");
const QString nvmeInterface = QStringLiteral("org.freedesktop.UDisks2.NVMe.Controller");

enum class DiskHealth { unknown, verified, failing };

// This reader and the three after it test the exact type instead of converting, because QVariant
// turns a missing value into a plausible zero, false or empty list. A property absent from the map
// arrives as an invalid QVariant and gives nothing.
std::optional<uint64_t> unsignedValue(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::ULongLong)
        return value.toULongLong();
    return std::nullopt;
}

// With toBool alone, a missing SmartFailing would read as false and pass for a verified disk.
std::optional<bool> boolValue(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool();
    return std::nullopt;
}

std::optional<QString> pathValue(const QVariant& value)
{
    // QDBusObjectPath has no constant type id in Qt, so the meta types themselves are compared.
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return std::nullopt;
}

std::optional<QStringList> stringsValue(const QVariant& value)
{
    // An empty list is a value here, distinct from nothing: driveHealth takes it as no warnings.
    if (value.metaType().id() == QMetaType::QStringList)
        return value.toStringList();
    return std::nullopt;
}

DiskHealth driveHealth(const UDisksClient::Interfaces& drive)
{
    // A drive with the ATA interface is judged by it alone: unknown there does not fall through to
    // NVMe.
    if (const auto ata = drive.constFind(ataInterface); ata != drive.constEnd()) {
        const std::optional<uint64_t> updated = unsignedValue(ata->value(QStringLiteral("SmartUpdated")));
        const std::optional<bool> failing = boolValue(ata->value(QStringLiteral("SmartFailing")));
        // SmartUpdated at 0 with SmartFailing false gives unknown, not verified.
        if (!updated || *updated == 0 || !failing)
            return DiskHealth::unknown;
        return *failing ? DiskHealth::failing : DiskHealth::verified;
    }
    if (const auto nvme = drive.constFind(nvmeInterface); nvme != drive.constEnd()) {
        const std::optional<uint64_t> updated = unsignedValue(nvme->value(QStringLiteral("SmartUpdated")));
        const std::optional<QStringList> warnings = stringsValue(nvme->value(QStringLiteral("SmartCriticalWarning")));
        if (!updated || *updated == 0 || !warnings)
            return DiskHealth::unknown;
        // A warm disk is not a failing one.
        const bool failing = std::any_of(warnings->begin(), warnings->end(),
                                         [](const QString& w) { return w != QLatin1String("temperature"); });
        // An empty list gives verified, "temperature" alone gives verified, "temperature" with
        // "spare" gives failing.
        return failing ? DiskHealth::failing : DiskHealth::verified;
    }
    return DiskHealth::unknown;
}

// a{oa{sa{sv}}}, read by hand: a reply of another shape gives nothing rather than a warning.
std::optional<UDisksClient::Objects> objectsOf(const QDBusMessage& reply)
{
    // Errors and timeouts are not a ReplyMessage and stop here. The signature is compared whole
    // because the extraction below relies on that exact nesting.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("a{oa{sa{sv}}}"))
        return std::nullopt;
    const QDBusArgument argument = reply.arguments().value(0).value<QDBusArgument>();
    UDisksClient::Objects objects;
    // The begin and end calls must pair up at each depth: they open and close nested maps, and
    // atEnd speaks of the innermost open one.
    argument.beginMap();
    while (!argument.atEnd()) {
        QDBusObjectPath path;
        UDisksClient::Interfaces interfaces;
        argument.beginMapEntry();
        argument >> path;
        argument.beginMap();
        while (!argument.atEnd()) {
            QString name;
            QVariantMap properties;
            argument.beginMapEntry();
            argument >> name >> properties;
            argument.endMapEntry();
            interfaces.insert(name, properties);
        }
        argument.endMap();
        argument.endMapEntry();
        objects.insert(path.path(), interfaces);
    }
    argument.endMap();
    return objects;
}

} // namespace

UDisksClient::UDisksClient(QDBusConnection bus, QString service, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_service(std::move(service))
{
}

std::optional<QString> UDisksClient::verdict(const Objects& objects, const std::vector<uint64_t>& devices)
{
    // Without this, the loop would not run, allVerified would stay true and no disks at all would
    // be "Verified".
    if (devices.empty())
        return std::nullopt;
    bool allVerified = true;
    for (uint64_t device : devices) {
        DiskHealth health = DiskHealth::unknown;
        for (auto object = objects.constBegin(); object != objects.constEnd(); ++object) {
            const auto block = object->constFind(blockInterface);
            // An absent DeviceNumber is an empty optional, which differs from every number, so
            // that block is skipped.
            if (block == object->constEnd() || unsignedValue(block->value(QStringLiteral("DeviceNumber"))) != device)
                continue;
            const std::optional<QString> drive = pathValue(block->value(QStringLiteral("Drive")));
            if (drive && *drive != QLatin1String("/") && objects.contains(*drive))
                health = driveHealth(objects.value(*drive));
            break;
        }
        // Failing returns at once, while unknown only clears the flag and lets the loop go on:
        // unknown then failing gives "Failing", verified then unknown gives nothing.
        if (health == DiskHealth::failing)
            return QStringLiteral("Failing");
        if (health != DiskHealth::verified)
            allVerified = false;
    }
    return allVerified ? std::optional(QStringLiteral("Verified")) : std::nullopt;
}

QFuture<std::optional<QString>> UDisksClient::smartStatus(std::vector<uint64_t> devices)
{
    if (devices.empty() || !m_bus.isConnected())
        return QtFuture::makeReadyFuture(std::optional<QString>());
    QDBusMessage call = QDBusMessage::createMethodCall(m_service, QStringLiteral("/org/freedesktop/UDisks2"),
                                                       QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                                       QStringLiteral("GetManagedObjects"));
    // Reading must not start the service nor have anyone asked for a password.
    call.setAutoStartService(false);
    call.setInteractiveAuthorizationAllowed(false);
    // QPromise can only be moved; the shared pointer lets the slot below keep it alive until the
    // reply comes.
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    QFuture<std::optional<QString>> future = promise->future();
    // The watcher is a child of this client. If the client goes first, the slot never runs, and
    // dropping the unfinished promise cancels the future.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [promise, devices = std::move(devices)](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                std::optional<QString> result;
                if (const std::optional<Objects> objects = objectsOf(done->reply()))
                    result = verdict(*objects, devices);
                // A result is added even when it holds nothing, so a failed call still finishes
                // the future with an answer.
                promise->addResult(result);
                promise->finish();
            });
    return future;
}
