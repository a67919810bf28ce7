/*
 * Follows the power setters at three levels: LinuxPowerSource turning requests into bus calls,
 * SystemPowerBus sending them over a real message bus, and BatteryAdvisor reporting the outcome
 * through a callback. RecordingBus replaces the bus for the first, Services answers on a private
 * dbus-daemon for the second, and FakePowerSource serves the third. In each case an accepted
 * change and a refused one are tried, because the refusal has to reach the caller as false.
 */
#include "Actions/BatteryAdvisor.h"
#include "FakePowerSource.h"
#include "Platform/Linux/LinuxPowerSource.h"
#include "Platform/Linux/SystemPowerBus.h"
#include "WaitUntil.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>

namespace {

// Keeps what the power source asks for and returns the answer chosen by the test. A call is
// recorded before it is answered, so refused ones are in the lists too.
class RecordingBus final : public PowerBus {
public:
    std::vector<std::pair<QString, uint32_t>> brightness;
    std::vector<QString> profiles;
    bool answer = true;
    std::optional<QList<Inhibitor>> inhibitors() override { return std::nullopt; }
    std::optional<QStringList> powerProfiles() override { return std::nullopt; }
    bool setBrightness(const QString& backlight, uint32_t level) override
    {
        brightness.emplace_back(backlight, level);
        return answer;
    }
    bool setPowerProfile(const QString& profile) override
    {
        profiles.push_back(profile);
        return answer;
    }
};

// logind's session and the power-profiles daemon as far as the setters reach them.
class Services final : public QDBusVirtualObject {
public:
    std::vector<QString> calls;
    bool refuse = false;
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // Arguments are read with value(), which gives an empty QVariant when one is absent, so a
        // short message logs blanks instead of reading past the end. For Set the third argument is
        // a D-Bus variant and has to be unwrapped before its text can be read.
        const QList<QVariant> args = message.arguments();
        if (message.member() == "SetBrightness")
            calls.push_back(QStringLiteral("%1 %2 %3 %4").arg(message.path(), args.value(0).toString(), args.value(1).toString(),
                                                              QString::number(args.value(2).toUInt())));
        else if (message.member() == "Set")
            calls.push_back(QStringLiteral("%1 %2 %3 %4").arg(message.path(), args.value(0).toString(), args.value(1).toString(),
                                                              args.value(2).value<QDBusVariant>().variant().toString()));
        else
            return false;
        // The call is already in the log by now, so a refused call counts as well.
        connection.send(refuse ? message.createErrorReply("org.freedesktop.DBus.Error.AccessDenied", "no")
                               : message.createReply());
        return true;
    }
};

// The setters block until the reply comes, and the reply is produced by this thread's event loop;
// hence the call goes to a worker while events are processed here.
template <typename T>
T onWorker(std::function<T()> call)
{
    QFuture<T> future = QtConcurrent::run(call);
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return future.result();
}

} // namespace

TEST(PowerSettersTest, BrightnessAndLowPowerModeGoThroughTheBus)
{
    auto bus = std::make_unique<RecordingBus>();
    // Taken before the move: moving the unique_ptr hands over the pointer but leaves the object
    // where it is, so the reference stays good while laptop holds the bus.
    RecordingBus& recorded = *bus;
    LinuxPowerSource laptop(QStringLiteral(SORVEL_FIXTURES "/linux-power/laptop-ac/sys"), std::move(bus));
    EXPECT_TRUE(laptop.setBrightness(77, 0.55f));
    EXPECT_FALSE(laptop.setBrightness(81, 0.5f)) << "an external screen";
    EXPECT_TRUE(laptop.setBrightness(77, 2.0f));
    // Two entries for three calls: the external screen never reached the bus. The fractions fit a
    // scale of 0 to 10: 0.55 gives 5.5, rounded to 6, and 2.0 is held at the top, 10.
    EXPECT_EQ(recorded.brightness, (std::vector<std::pair<QString, uint32_t>>{{"acpi_video0", 6}, {"acpi_video0", 10}}));
    EXPECT_TRUE(laptop.setLowPowerMode(true));
    EXPECT_TRUE(laptop.setLowPowerMode(false));
    EXPECT_EQ(recorded.profiles, (std::vector<QString>{"power-saver", "balanced"}));
    // From here the bus refuses, and the power source has to pass that on.
    recorded.answer = false;
    EXPECT_FALSE(laptop.setLowPowerMode(true));
}

TEST(PowerSettersTest, TheSystemBusCallsOfTheSetters)
{
    QProcess daemon;
    // With --nofork the daemon stays the very process QProcess started, so kill() at the end
    // reaches it. The address is printed on standard output and read from there as one line.
    daemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
    ASSERT_TRUE(daemon.waitForStarted(5000) && daemon.waitForReadyRead(5000));
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    {
        // The block ends before the disconnects below, so the bus object, both connection handles
        // and the services are gone by then.
        QDBusConnection server = QDBusConnection::connectToBus(address, QStringLiteral("sorvel-setters-server"));
        Services services;
        ASSERT_TRUE(server.registerVirtualObject(QStringLiteral("/org/freedesktop/login1/session/auto"), &services));
        ASSERT_TRUE(server.registerVirtualObject(QStringLiteral("/net/hadess/PowerProfiles"), &services));
        QDBusConnection client = QDBusConnection::connectToBus(address, QStringLiteral("sorvel-setters-client"));
        SystemPowerBus power(client, 2000);

        // The objects are registered but nobody owns the service names yet, so the call has no one
        // to go to.
        EXPECT_FALSE(onWorker<bool>([&] { return power.setPowerProfile("power-saver"); })) << "no daemon";
        ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.login1")));
        ASSERT_TRUE(server.registerService(QStringLiteral("net.hadess.PowerProfiles")));

        EXPECT_TRUE(onWorker<bool>([&] { return power.setBrightness("intel_backlight", 420); }));
        EXPECT_TRUE(onWorker<bool>([&] { return power.setPowerProfile("power-saver"); }));
        // Each entry is the object path followed by the three arguments, which shows that the
        // setter addressed the right object with the right values.
        EXPECT_EQ(services.calls,
                  (std::vector<QString>{"/org/freedesktop/login1/session/auto backlight intel_backlight 420",
                                        "/net/hadess/PowerProfiles net.hadess.PowerProfiles ActiveProfile power-saver"}));
        services.refuse = true;
        EXPECT_FALSE(onWorker<bool>([&] { return power.setBrightness("intel_backlight", 1); }));
        EXPECT_FALSE(onWorker<bool>([&] { return power.setPowerProfile("balanced"); })) << "refused: the other name is not tried";
        // Two accepted calls and two refused ones, each logged once; a retry at this service would
        // make it five.
        EXPECT_EQ(services.calls.size(), 4u);
    }
    // Qt keeps named connections in a registry of its own, so they stay open after the handles are
    // gone until they are closed by name.
    QDBusConnection::disconnectFromBus(QStringLiteral("sorvel-setters-server"));
    QDBusConnection::disconnectFromBus(QStringLiteral("sorvel-setters-client"));
    daemon.kill();
    daemon.waitForFinished(5000);
}

TEST(PowerSettersTest, LowPowerModeIsSwitchedOffTheMainThread)
{
    FakePowerSource power;
    QObject context;
    // Stays empty until the callback has run, which tells "no answer yet" apart from an answer of
    // false.
    std::optional<bool> answer;
    BatteryAdvisor::setLowPowerMode(power, false, &context, [&](bool worked) { answer = worked; });
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);
    EXPECT_EQ(power.lowPowerModeOn, false);

    power.refuseChanges = true;
    // Without the reset the second wait would end at once on the first answer.
    answer.reset();
    BatteryAdvisor::setLowPowerMode(power, true, &context, [&](bool worked) { answer = worked; });
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);
}
