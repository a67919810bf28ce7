/*
 * Serves GetManagedObjects over D-Bus from an in-memory map. The constructor claims the path and
 * the service name, addDisk() fills the map, and handleMessage() logs a call before answering as
 * `answer` says. The map is read afresh for each reply and no signal announces a change, so a
 * client sees a new disk only when it asks again.
 */
#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QVariantMap>

#include <vector>

// A stand-in for the disk service on a test's own bus connection: it publishes the objects the test
// gives it through the object manager, answers something else, or never answers. It keeps how each
// call came (whether it allowed an authorization prompt).
class FakeUDisks final : public QDBusVirtualObject {
public:
    using Interfaces = QMap<QString, QVariantMap>;
    using Objects = QMap<QDBusObjectPath, Interfaces>;

    enum class Answer { objects, wrongShape, error, never };

    struct Call {
        QString member;
        bool interactive = false;
    };

    Objects objects;
    Answer answer = Answer::objects;
    std::vector<Call> calls;

    explicit FakeUDisks(QDBusConnection bus)
        : m_bus(std::move(bus))
    {
        // Both map types must be known to Qt D-Bus before a reply can carry them.
        qDBusRegisterMetaType<Interfaces>();
        qDBusRegisterMetaType<Objects>();
        // The object goes up before the name, so a client that sees the service appear finds it
        // answering. A failed step skips the rest and leaves isRegistered() false.
        m_registered = m_bus.isConnected()
            && m_bus.registerVirtualObject(QStringLiteral("/org/freedesktop/UDisks2"), this, QDBusConnection::SubPath)
            && m_bus.registerService(QStringLiteral("org.freedesktop.UDisks2"));
    }
    ~FakeUDisks() override
    {
        m_bus.unregisterService(QStringLiteral("org.freedesktop.UDisks2"));
        m_bus.unregisterObject(QStringLiteral("/org/freedesktop/UDisks2"), QDBusConnection::UnregisterTree);
    }

    [[nodiscard]] bool isRegistered() const { return m_registered; }

    // A whole disk with its drive: ATA or NVMe properties as given.
    void addDisk(const QString& name, uint64_t device, const QString& driveInterface, const QVariantMap& health)
    {
        addDisk(objects, name, device, driveInterface, health);
    }
    // Works on a map of the caller's, so a test can prepare objects apart from the published ones.
    // A name used twice replaces the earlier disk.
    static void addDisk(Objects& objects, const QString& name, uint64_t device, const QString& driveInterface,
                        const QVariantMap& health)
    {
        // For the name sda, the block object ends in block_devices/sda and its Drive property
        // points to drives/sda, which leads a client from device number to health.
        const QDBusObjectPath drive(QStringLiteral("/org/freedesktop/UDisks2/drives/") + name);
        objects[QDBusObjectPath(QStringLiteral("/org/freedesktop/UDisks2/block_devices/") + name)] = {
            {QStringLiteral("org.freedesktop.UDisks2.Block"),
             {{QStringLiteral("DeviceNumber"), QVariant::fromValue(qulonglong(device))},
              {QStringLiteral("Drive"), QVariant::fromValue(drive)}}}};
        Interfaces driveObject = {{QStringLiteral("org.freedesktop.UDisks2.Drive"), {{QStringLiteral("Model"), name}}}};
        if (!driveInterface.isEmpty())
            driveObject[driveInterface] = health;
        objects[drive] = driveObject;
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        calls.push_back({message.member(), message.isInteractiveAuthorizationAllowed()});
        // Returning false leaves the call to Qt, which answers with an error; the call stays in
        // the log.
        if (message.member() != QLatin1String("GetManagedObjects"))
            return false;
        switch (answer) {
        case Answer::objects: connection.send(message.createReply(QVariant::fromValue(objects))); break;
        case Answer::wrongShape: connection.send(message.createReply(QStringLiteral("no objects"))); break;
        case Answer::error:
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                                     QStringLiteral("no")));
            break;
        // Handled but unanswered: the caller waits until its own timeout.
        case Answer::never: message.setDelayedReply(true); break;
        }
        return true;
    }

private:
    QDBusConnection m_bus;
    bool m_registered = false;
};
