#include "Platform/Linux/Apps/DBusAppInstance.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QVariantMap>

namespace {

// What the session bus sees of the first copy.
class ApplicationObject final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit ApplicationObject(AppInstance* instance)
        : QObject(instance)
        , m_instance(instance)
    {
    }

public Q_SLOTS:
    void Activate(const QVariantMap& platformData)
    {
        Q_UNUSED(platformData)
        Q_EMIT m_instance->activated();
    }

private:
    AppInstance* m_instance;
};

} // namespace

std::unique_ptr<AppInstance> AppInstance::forSession()
{
    return std::make_unique<DBusAppInstance>(QDBusConnection::sessionBus());
}

DBusAppInstance::DBusAppInstance(const QDBusConnection& bus, QObject* parent)
    : AppInstance(parent)
    , m_bus(bus)
{
}

DBusAppInstance::~DBusAppInstance()
{
    if (m_owner) {
        m_bus.unregisterObject(objectPath);
        m_bus.unregisterService(serviceName);
    }
}

AppInstance::Role DBusAppInstance::claim()
{
    if (!m_bus.isConnected() || !m_bus.interface())
        return Role::alone;
    // The object is there before the name, so a launch that finds the name can always call it.
    auto* object = new ApplicationObject(this);
    if (!m_bus.registerObject(objectPath, object, QDBusConnection::ExportAllSlots)) {
        delete object;
        return Role::alone;
    }
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = m_bus.interface()->registerService(
        serviceName, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_owner = true;
        return Role::first;
    }
    m_bus.unregisterObject(objectPath);
    delete object;
    return reply.isValid() ? Role::second : Role::alone;
}

bool DBusAppInstance::activateFirst()
{
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName, objectPath,
                                                       QStringLiteral("org.freedesktop.Application"),
                                                       QStringLiteral("Activate"));
    call << QVariantMap();
    // This copy has nothing else to do before it ends, so it may wait here, within the bound.
    const QDBusMessage answer = m_bus.call(call, QDBus::Block, activateTimeoutMs);
    return answer.type() == QDBusMessage::ReplyMessage;
}

#include "DBusAppInstance.moc"
