/*
 * Checks SystemPowerBus against fake logind and power-profiles objects on a private message bus,
 * so real D-Bus encoding and decoding takes place. One thread plays the server: it runs the event
 * loop that delivers messages to PowerServices, while onWorker makes the blocking client call on a
 * pool thread. The types in the replies are registered first, then the objects, and the service
 * names last, so that the same queries can be made with and without an owner on the bus.
 */
#include "Platform/Linux/Machine/SystemPowerBus.h"
#include "PrivateBus.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

namespace {

// A row of the ListInhibitors reply: four strings and two unsigned integers, which is (ssssuu) on
// the wire.
struct Lock {
    QString what, who, why, mode;
    uint uid = 0;
    uint pid = 0;
};

// The order of the fields here fixes the D-Bus signature, and the reading operator below has to
// follow the same order.
QDBusArgument& operator<<(QDBusArgument& argument, const Lock& lock)
{
    argument.beginStructure();
    argument << lock.what << lock.who << lock.why << lock.mode << lock.uid << lock.pid;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Lock& lock)
{
    argument.beginStructure();
    argument >> lock.what >> lock.who >> lock.why >> lock.mode >> lock.uid >> lock.pid;
    argument.endStructure();
    return argument;
}

} // namespace

// The macro specialises a Qt template and has to stand at global scope, which is why the unnamed
// namespace is closed and opened again around it.
Q_DECLARE_METATYPE(Lock)

namespace {

// Answers like logind and the power-profiles daemon, on a bus of its own.
class PowerServices final : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        QDBusMessage reply = message.createReply();
        if (message.member() == QLatin1String("ListInhibitors")) {
            reply << QVariant::fromValue(QList<Lock>{{"sleep:idle", "Videos", "Playing", "block", 1000, 4242},
                                                     {"shutdown", "apt", "Upgrading", "delay", 0, 77}});
        } else if (message.member() == QLatin1String("Get")) {
            const QList<QVariantMap> profiles = {{{"Profile", "power-saver"}, {"Driver", "placeholder"}},
                                                 {{"Profile", "balanced"}, {"Driver", "placeholder"}}};
            // A property read through Get arrives as a D-Bus variant, so the list of maps needs
            // the QDBusVariant wrapper around it.
            reply << QVariant::fromValue(QDBusVariant(QVariant::fromValue(profiles)));
        } else {
            // Not handled: Qt then answers the caller with an error itself.
            return false;
        }
        connection.send(reply);
        return true;
    }
};

// Calls from a worker, as the sampler does, while this thread serves the fake services.
template <typename T>
T onWorker(std::function<T()> call)
{
    // A blocking call made on this thread would stop the event loop that has to answer it.
    QFuture<T> future = QtConcurrent::run(call);
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return future.result();
}

} // namespace

TEST(SystemPowerBusTest, ReadsLogindAndPowerProfilesOverTheBus)
{
    // Qt can only put these types into a message once they are registered, so this comes before
    // the first reply.
    qDBusRegisterMetaType<Lock>();
    qDBusRegisterMetaType<QList<Lock>>();
    qDBusRegisterMetaType<QList<QVariantMap>>();

    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon could not be started";
    QDBusConnection server = bus.connect(QStringLiteral("sorvel-power-server"));
    ASSERT_TRUE(server.isConnected());
    PowerServices services;
    ASSERT_TRUE(server.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), &services));
    ASSERT_TRUE(server.registerVirtualObject(QStringLiteral("/net/hadess/PowerProfiles"), &services));

    QDBusConnection client = bus.connect(QStringLiteral("sorvel-power-client"));
    SystemPowerBus power(client, 2000);

    // Before the services have their names: the empty answer, not an error.
    EXPECT_FALSE(onWorker<std::optional<QList<PowerBus::Inhibitor>>>([&] { return power.inhibitors(); }));
    EXPECT_FALSE(onWorker<std::optional<QStringList>>([&] { return power.powerProfiles(); }));

    // The objects are already in place, so a caller that finds the name also finds something to
    // answer behind it.
    ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.login1")));
    ASSERT_TRUE(server.registerService(QStringLiteral("net.hadess.PowerProfiles")));

    const auto locks = onWorker<std::optional<QList<PowerBus::Inhibitor>>>([&] { return power.inhibitors(); });
    ASSERT_TRUE(locks);
    ASSERT_EQ(locks->size(), 2);
    EXPECT_EQ(locks->at(0).what, "sleep:idle");
    EXPECT_EQ(locks->at(0).who, "Videos");
    EXPECT_EQ(locks->at(0).why, "Playing");
    EXPECT_EQ(locks->at(0).mode, "block");
    EXPECT_EQ(locks->at(0).uid, 1000u);
    EXPECT_EQ(locks->at(0).pid, 4242u);
    EXPECT_EQ(locks->at(1).mode, "delay");

    // Only the older name is served here: the newer one is tried first and passed over.
    EXPECT_EQ(onWorker<std::optional<QStringList>>([&] { return power.powerProfiles(); }),
              (QStringList{"power-saver", "balanced"}));

    // Needs no worker: a connection that was never opened has no server side to keep running, and
    // the answer is empty.
    EXPECT_FALSE(SystemPowerBus(QDBusConnection(QStringLiteral("not connected"))).inhibitors());
}
