#include "FakeSettingsPortal.h"
#include "Platform/Linux/Services/PortalDesktopSettings.h"
#include "PrivateBus.h"
#include "SignalCounter.h"
#include "WaitUntil.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// A portal of our own under the portal's well-known name, on a bus of the test's own.
class PortalDesktopSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon could not be started";
        client = bus.connect("sorvel-portal-client");
        portal = std::make_unique<FakeSettingsPortal>(service, bus.address());
        ASSERT_TRUE(portal->isRegistered());
    }

    // Call it once the starting values are in place: the object is built on the shared client
    // connection and asks for them from then on.
    std::unique_ptr<PortalDesktopSettings> settings()
    {
        return std::make_unique<PortalDesktopSettings>(client, service);
    }

    const QString service = "org.freedesktop.portal.Desktop";
    PrivateBus bus;
    // QDBusConnection has no default constructor, so an unconnected one holds the place until
    // SetUp assigns the real one.
    QDBusConnection client{QString()};
    std::unique_ptr<FakeSettingsPortal> portal;
};

TEST_F(PortalDesktopSettingsTest, AnimationsSwitchedOffMeanReduceMotion)
{
    portal->values["org.gnome.desktop.interface/enable-animations"] = false;
    const auto desktop = settings();
    // The counter is attached before the event loop turns, so the first answer, from the initial
    // false to true, is counted as a change too.
    SignalCounter changes(desktop.get(), &DesktopSettings::reduceMotionChanged);
    ASSERT_TRUE(waitUntil([&] { return desktop->reduceMotion(); }));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(desktop->knownReduceMotion(), true);

    portal->change("org.gnome.desktop.interface", "enable-animations", true);
    ASSERT_TRUE(waitUntil([&] { return !desktop->reduceMotion(); }));
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(desktop->knownReduceMotion(), false);
}

// The two keys disagree at both steps. First animations are on but reduced-motion is 1, which
// gives true; then animations are off but reduced-motion is 0, which gives false.
TEST_F(PortalDesktopSettingsTest, TheAppearanceKeyWinsOverTheDesktopKey)
{
    portal->values["org.gnome.desktop.interface/enable-animations"] = true;
    portal->values["org.freedesktop.appearance/reduced-motion"] = 1u;
    const auto desktop = settings();
    ASSERT_TRUE(waitUntil([&] { return desktop->reduceMotion(); }));

    portal->change("org.gnome.desktop.interface", "enable-animations", false);
    portal->change("org.freedesktop.appearance", "reduced-motion", 0u);
    ASSERT_TRUE(waitUntil([&] { return !desktop->reduceMotion(); }));
}

TEST_F(PortalDesktopSettingsTest, OffWhenTheKeysAreMissingOrNoPortalAnswers)
{
    const auto desktop = settings();
    const PortalDesktopSettings absent(client, service + ".absent");
    QCoreApplication::processEvents();
    EXPECT_FALSE(desktop->reduceMotion());
    EXPECT_FALSE(absent.reduceMotion());
    // Both changes carry something to ignore: an unrelated key whose value is false, then the
    // right key with a string.
    portal->change("org.gnome.desktop.interface", "unrelated", false);
    portal->change("org.gnome.desktop.interface", "enable-animations", QStringLiteral("no")); // not a bool
    QCoreApplication::processEvents();
    EXPECT_FALSE(desktop->reduceMotion());
    // Nothing told: not known, rather than off.
    EXPECT_EQ(desktop->knownReduceMotion(), std::nullopt);
    EXPECT_EQ(absent.knownReduceMotion(), std::nullopt);
}

} // namespace
