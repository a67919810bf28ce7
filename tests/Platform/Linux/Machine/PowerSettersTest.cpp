#include "Stores/BatteryAdvisor.h"
#include "FakePowerSource.h"
#include "FixtureCopy.h"
#include "Platform/Linux/Machine/LinuxPowerSource.h"
#include "Platform/Linux/Machine/SystemPowerBus.h"
#include "PowerStandIns.h"
#include "PrivateBus.h"
#include "WaitUntil.h"

#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>

namespace {

// Counted from the root of a copied tree, whereas the power source is given the sys folder inside
// it.
const QString backlights = QStringLiteral("sys/class/backlight");

// A bus that records what it is asked and, like logind and the daemon, may or may not make it so.
class RecordingBus final : public PowerBus {
public:
    explicit RecordingBus(QString backlightFolder)
        : m_folder(std::move(backlightFolder))
    {
    }
    std::vector<std::pair<QString, uint32_t>> brightness;
    std::vector<QString> profiles;
    // What the bus replies and whether the change happens are set apart, so that a call can be
    // accepted and still do nothing.
    bool answer = true;
    bool takesEffect = true;
    QString active = QStringLiteral("balanced");

    std::optional<QList<Inhibitor>> inhibitors() override { return std::nullopt; }
    std::optional<QStringList> powerProfiles() override { return std::nullopt; }
    bool setBrightness(const QString& backlight, uint32_t level) override
    {
        // Noted before the outcome is decided, so refused requests are on record too.
        brightness.emplace_back(backlight, level);
        if (answer && takesEffect) {
            // The level goes into the copied tree's own file, which is where the power source
            // looks when it reads the brightness back.
            QFile file(m_folder + '/' + backlight + QStringLiteral("/brightness"));
            // An ASSERT would not compile here, since it returns without a value from a function
            // that has to give one.
            EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray::number(level));
        }
        return answer;
    }
    bool setPowerProfile(const QString& profile) override
    {
        profiles.push_back(profile);
        if (answer && takesEffect)
            active = profile;
        return answer;
    }
    std::optional<QString> activeProfile() override { return active; }

private:
    QString m_folder;
};

template <typename T>
T onWorker(std::function<T()> call)
{
    QFuture<T> future = QtConcurrent::run(call);
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return future.result();
}

} // namespace

TEST(PowerSettersTest, AChangeWorksOnlyWhenItIsReadBack)
{
    struct Row {
        const char* name;
        bool answer;
        bool takesEffect;
        bool worked;
    };
    for (const Row& row : {Row{"accepted and made", true, true, true}, Row{"refused", false, false, false},
                           Row{"accepted, nothing changed", true, false, false}}) {
        SCOPED_TRACE(row.name);
        FixtureCopy sys("linux-power/laptop-ac");
        auto bus = std::make_unique<RecordingBus>(sys.path(backlights));
        // Taken before the pointer is moved away; it stays valid as long as the power source that
        // owns the bus lives.
        RecordingBus& recorded = *bus;
        recorded.answer = row.answer;
        recorded.takesEffect = row.takesEffect;
        LinuxPowerSource laptop(sys.path("sys"), std::move(bus));
        // The backlight has ten steps: 0.55 is 5.5 of them, rounded to 6, and reads back as 0.6.
        // Where nothing changed the file still says 3, so the reading stays at 0.3.
        EXPECT_EQ(laptop.setBrightness(77, 0.55f), row.worked);
        EXPECT_EQ(laptop.setLowPowerMode(true), row.worked);
        EXPECT_EQ(laptop.lowPowerModeEnabled(), row.worked);
        EXPECT_EQ(laptop.brightness(77), row.worked ? 0.6f : 0.3f);
        // One request in every row, the failing ones included: a change that did not happen is not
        // tried again.
        EXPECT_EQ(recorded.brightness, (std::vector<std::pair<QString, uint32_t>>{{"acpi_video0", 6}}));
        EXPECT_EQ(recorded.profiles, std::vector<QString>{"power-saver"});
    }

    FixtureCopy sys("linux-power/laptop-ac");
    auto bus = std::make_unique<RecordingBus>(sys.path(backlights));
    RecordingBus& recorded = *bus;
    LinuxPowerSource laptop(sys.path("sys"), std::move(bus));
    EXPECT_FALSE(laptop.setBrightness(81, 0.5f)) << "an external screen";
    // Anything above 1 is held to full brightness, 10 of 10. The list below has this one entry, so
    // the external screen's call never reached the bus.
    EXPECT_TRUE(laptop.setBrightness(77, 2.0f));
    EXPECT_EQ(recorded.brightness, (std::vector<std::pair<QString, uint32_t>>{{"acpi_video0", 10}}));
    EXPECT_TRUE(laptop.setLowPowerMode(false));
    EXPECT_EQ(laptop.lowPowerModeEnabled(), false);
}

TEST(PowerSettersTest, TheSystemBusCallsAgainstStandIns)
{
    using Profiles = PowerStandIns::Profiles;
    // The profile daemon is known by two bus names, and the client has to find it under either.
    for (bool newName : {true, false}) {
        SCOPED_TRACE(newName ? "org.freedesktop.UPower.PowerProfiles" : "net.hadess.PowerProfiles");
        FixtureCopy sys("linux-power/laptop-ac");
        PrivateBus bus;
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon could not be started";
        QDBusConnection server = bus.connect(QStringLiteral("sorvel-setters-server"));
        PowerStandIns services(sys.path(backlights));
        QDBusConnection client = bus.connect(QStringLiteral("sorvel-setters-client"));
        SystemPowerBus power(client, 2000, 1000);

        // Asked before the services are up, so nobody owns the name yet. The setter has to say no,
        // and the getter has to give no value at all.
        EXPECT_FALSE(onWorker<bool>([&] { return power.setPowerProfile("power-saver"); })) << "no daemon";
        EXPECT_FALSE(onWorker<std::optional<QString>>([&] { return power.activeProfile(); }));
        ASSERT_TRUE(services.serve(server, newName));
        LinuxPowerSource laptop(sys.path("sys"), std::make_unique<SystemPowerBus>(client, 2000, 1000));

        // The expected answer is a definite false, not an empty one: the daemon is there and says
        // another profile is active.
        EXPECT_EQ(onWorker<std::optional<bool>>([&] { return laptop.lowPowerModeEnabled(); }), false);
        EXPECT_TRUE(onWorker<bool>([&] { return laptop.setBrightness(77, 0.5f); }));
        // The brightness is read from the file and not over the bus, so this needs no worker.
        EXPECT_EQ(laptop.brightness(77), 0.5f);
        EXPECT_TRUE(onWorker<bool>([&] { return laptop.setLowPowerMode(true); }));
        EXPECT_EQ(services.active(), "power-saver");
        EXPECT_EQ(onWorker<std::optional<bool>>([&] { return laptop.lowPowerModeEnabled(); }), true);
        // The order shows how each change is confirmed. The brightness has no second bus call
        // because its file is read, while setting the profile is followed by a Get of its own. The
        // first and last Get come from the two questions whether the mode is on.
        EXPECT_EQ(services.calls(), (std::vector<QString>{"Get ActiveProfile", "SetBrightness backlight acpi_video0 5",
                                                           "Set ActiveProfile power-saver", "Get ActiveProfile",
                                                           "Get ActiveProfile"}));

        // The three ways the daemon can fail a switch back to balanced: each is a failure.
        for (Profiles behaviour : {Profiles::refuse, Profiles::stall, Profiles::acceptWithoutChange}) {
            SCOPED_TRACE(int(behaviour));
            services.setProfiles(behaviour);
            EXPECT_FALSE(onWorker<bool>([&] { return laptop.setLowPowerMode(false); }));
            // The profile is still power-saver after each failure, so the next one starts from the
            // same state.
            EXPECT_EQ(services.active(), "power-saver");
        }
        // The behaviour that accepts without changing ran last, so the last two calls are its Set
        // and the Get that found it out.
        EXPECT_EQ(services.calls().back(), "Get ActiveProfile") << "accepted without change: read back";
        EXPECT_EQ(services.calls()[services.calls().size() - 2], "Set ActiveProfile balanced");
    }
}

TEST(PowerSettersTest, LogindRefusingOrABacklightGoneIsNoChange)
{
    FixtureCopy sys("linux-power/laptop-ac");
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon could not be started";
    QDBusConnection server = bus.connect(QStringLiteral("sorvel-logind-server"));
    PowerStandIns services; // no session of ours: every SetBrightness is refused
    ASSERT_TRUE(services.serve(server));
    LinuxPowerSource laptop(sys.path("sys"), std::make_unique<SystemPowerBus>(bus.connect("sorvel-logind-client"), 2000, 1000));
    EXPECT_FALSE(onWorker<bool>([&] { return laptop.setBrightness(77, 0.5f); }));
    EXPECT_EQ(laptop.brightness(77), 0.3f);
    // Both folders have to go, as removing one would still leave a backlight to be set.
    sys.remove(backlights + QStringLiteral("/acpi_video0"));
    sys.remove(backlights + QStringLiteral("/intel_backlight"));
    EXPECT_FALSE(onWorker<bool>([&] { return laptop.setBrightness(77, 0.5f); }));
    // The one call is the refused attempt from before the folders were removed.
    EXPECT_EQ(services.calls().size(), 1u) << "no backlight: nothing asked";
}

TEST(PowerSettersTest, LowPowerModeIsSwitchedOffTheMainThread)
{
    FakePowerSource power;
    QObject context;
    std::optional<bool> answer;
    BatteryAdvisor::setLowPowerMode(power, false, &context, [&](bool worked) { answer = worked; });
    // Ends the test if no answer came, because the next line dereferences it.
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);
    EXPECT_EQ(power.lowPowerModeOn, false);

    power.refuseChanges = true;
    // Emptied again, or the wait below would be met at once by the first answer.
    answer.reset();
    BatteryAdvisor::setLowPowerMode(power, true, &context, [&](bool worked) { answer = worked; });
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);
}
