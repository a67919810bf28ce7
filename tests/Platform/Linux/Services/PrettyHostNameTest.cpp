/*
 * Checks that PrettyHostName asks the host name service without blocking, tidies what it gets and
 * settles on no name when the service refuses, is missing or stays silent. A small D-Bus object
 * plays the service on a private bus and answers from the test's own thread, so a name can only
 * become known while waitUntil turns the event loop. The last test reads the name through
 * LinuxMachineIdentity.
 */
#include "Platform/Linux/Machine/LinuxMachineIdentity.h"
#include "Platform/Linux/Services/PrettyHostName.h"
#include "PrivateBus.h"
#include "WaitUntil.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>

#include <gtest/gtest.h>

#include <optional>

namespace {

// A stand-in for systemd-hostnamed on the test's own bus: it answers the PrettyHostname property,
// refuses every other question, or answers nothing at all.
class StandInHostNamed final : public QDBusVirtualObject {
public:
    std::optional<QString> pretty; // none: the property is refused
    bool silent = false;

    // The object is registered before the service name is claimed, so a client that finds the name
    // finds the object too. A step that fails stops the chain and shows in registered().
    explicit StandInHostNamed(const QString& address)
        : m_bus(QDBusConnection::connectToBus(address, QStringLiteral("sorvel-stand-in-hostnamed")))
    {
        m_registered = m_bus.isConnected()
            && m_bus.registerVirtualObject(QStringLiteral("/org/freedesktop/hostname1"), this)
            && m_bus.registerService(QStringLiteral("org.freedesktop.hostname1"));
    }
    ~StandInHostNamed() override
    {
        m_bus.unregisterService(QStringLiteral("org.freedesktop.hostname1"));
        m_bus.unregisterObject(QStringLiteral("/org/freedesktop/hostname1"));
        QDBusConnection::disconnectFromBus(QStringLiteral("sorvel-stand-in-hostnamed"));
    }

    bool registered() const { return m_registered; }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // Returning true says the message was handled, so Qt sends no error of its own and the
        // caller is left to its time-out.
        if (silent)
            return true;
        const QVariantList args = message.arguments();
        const bool asked = message.interface() == QLatin1String("org.freedesktop.DBus.Properties")
            && message.member() == QLatin1String("Get") && args.size() == 2
            && args[0].toString() == QLatin1String("org.freedesktop.hostname1")
            && args[1].toString() == QLatin1String("PrettyHostname");
        // A property read replies with a variant, hence the QDBusVariant: a bare string would give
        // the reply another signature.
        if (asked && pretty)
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(*pretty))));
        else
            connection.send(message.createErrorReply(QDBusError::UnknownProperty, QStringLiteral("no")));
        return true;
    }

private:
    QDBusConnection m_bus;
    bool m_registered = false;
};

// Runs of white space become one space and the ends are trimmed, so "  Bureau\t du  salon \n"
// gives "Bureau du salon". The control character in "Po\x01rtable" goes without leaving a gap.
// What is empty after that counts as no name, just like a refusal.
TEST(PrettyHostNameTest, TheNameHostnamedKeepsTidiedOrNone)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    StandInHostNamed hostnamed(bus.address());
    ASSERT_TRUE(hostnamed.registered());
    const struct {
        std::optional<QString> pretty;
        std::optional<QString> expected;
    } rows[] = {
        {QStringLiteral("Portable de Léa"), QStringLiteral("Portable de Léa")},
        {QStringLiteral("  Bureau\t du  salon \n"), QStringLiteral("Bureau du salon")},
        {QStringLiteral("Po\x01rtable"), QStringLiteral("Portable")},
        {QStringLiteral(""), std::nullopt},
        {QStringLiteral("   "), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pretty.value_or("(refused)").toStdString());
        hostnamed.pretty = row.pretty;
        // Each row takes a fresh connection name from n, since Qt would return the existing
        // connection for a name already in use.
        const PrettyHostName name(bus.connect(QStringLiteral("sorvel-pretty-%1").arg(n++)));
        EXPECT_EQ(name.name(), std::nullopt); // never waits: nothing is known before the answer
        ASSERT_TRUE(waitUntil([&name] { return name.settled(); }));
        EXPECT_EQ(name.name(), row.expected);
    }
}

TEST(PrettyHostNameTest, AMissingOrSilentServiceGivesNoneWithinTheLimit)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    {
        const PrettyHostName missing(bus.connect(QStringLiteral("sorvel-pretty-missing")));
        ASSERT_TRUE(waitUntil([&missing] { return missing.settled(); }));
        EXPECT_EQ(missing.name(), std::nullopt);
    }
    StandInHostNamed hostnamed(bus.address());
    ASSERT_TRUE(hostnamed.registered());
    hostnamed.silent = true;
    const PrettyHostName silent(bus.connect(QStringLiteral("sorvel-pretty-silent")), QStringLiteral("org.freedesktop.hostname1"),
                                300);
    // The object is given 300 ms and the wait 5000, so it has to settle by its own limit well
    // before the test gives up.
    ASSERT_TRUE(waitUntil([&silent] { return silent.settled(); }, 5000));
    EXPECT_EQ(silent.name(), std::nullopt);
}

TEST(PrettyHostNameTest, TheIdentityGivesTheNameOnceKnown)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    StandInHostNamed hostnamed(bus.address());
    ASSERT_TRUE(hostnamed.registered());
    hostnamed.pretty = QStringLiteral("Portable de Léa");
    const auto name = std::make_shared<PrettyHostName>(bus.connect(QStringLiteral("sorvel-pretty-identity")));
    // The identity is built before the answer is in, so it must read the shared object when asked
    // and not keep what it held at construction. Built without such an object, as in the last
    // check, it has no name to give.
    LinuxMachineIdentity identity(QStringLiteral("/nonexistent/proc"), QStringLiteral("/nonexistent/sys"), {},
                                  QByteArray("x86_64"), name);
    ASSERT_TRUE(waitUntil([&name] { return name->settled(); }));
    EXPECT_EQ(identity.prettyHostName(), QStringLiteral("Portable de Léa"));
    EXPECT_EQ(LinuxMachineIdentity(QStringLiteral("/nonexistent/proc")).prettyHostName(), std::nullopt);
}

} // namespace
