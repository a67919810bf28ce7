/*
 * Checks the translation of the desktop's title bar words and the live following of the portal's
 * value, on a bus started for the test. The fake portal and the settings object use separate
 * connections to that bus. The value is set before the settings object exists, so it must be
 * fetched at first; the later one arrives as a change.
 */
#include "FakeSettingsPortal.h"
#include "Platform/Linux/Services/PortalDesktopSettings.h"
#include "PrivateBus.h"
#include "WaitUntil.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

TEST(TitleBarDoubleClickTest, TheDesktopsWordsBecomeTheCores)
{
    EXPECT_EQ(PortalDesktopSettings::doubleClickAction("minimize"), QStringLiteral("Minimize"));
    EXPECT_EQ(PortalDesktopSettings::doubleClickAction("none"), QStringLiteral("None"));
    // Known to the desktop but without a counterpart here, so the result is unset, as for an empty
    // word.
    EXPECT_EQ(PortalDesktopSettings::doubleClickAction("toggle-maximize"), std::nullopt);
    EXPECT_EQ(PortalDesktopSettings::doubleClickAction("lower"), std::nullopt);
    EXPECT_EQ(PortalDesktopSettings::doubleClickAction(""), std::nullopt);
}

TEST(TitleBarDoubleClickTest, ThePortalsValueIsFollowed)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon could not be started";
    // The portal's real name can be used because the bus is private, so no running portal competes
    // for it.
    const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
    FakeSettingsPortal portal(service, bus.address());
    ASSERT_TRUE(portal.isRegistered());
    portal.values["org.gnome.desktop.wm.preferences/action-double-click-titlebar"] = QStringLiteral("minimize");
    const QDBusConnection client = bus.connect(QStringLiteral("sorvel-title-bar-client"));
    PortalDesktopSettings settings(client, service);
    ASSERT_TRUE(waitUntil([&] { return settings.titleBarDoubleClickAction().has_value(); }));
    EXPECT_EQ(settings.titleBarDoubleClickAction(), QStringLiteral("Minimize"));
    portal.change("org.gnome.desktop.wm.preferences", "action-double-click-titlebar", QStringLiteral("toggle-maximize"));
    // Waiting for an unset value works only because the wait above saw it set: it cannot pass on
    // the initial state.
    ASSERT_TRUE(waitUntil([&] { return !settings.titleBarDoubleClickAction().has_value(); }));

    const PortalDesktopSettings absent(client, service + ".absent");
    QCoreApplication::processEvents();
    EXPECT_EQ(absent.titleBarDoubleClickAction(), std::nullopt);
}

} // namespace
