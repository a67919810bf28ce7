/*
 * Checks how the desktop's word for a double click on a title bar becomes an action name, and how
 * a change of it is followed. A fake portal on the session bus supplies the value, which reaches
 * the settings object some time after it is built, so the test waits for it.
 */
#include "FakeSettingsPortal.h"
#include "Platform/Linux/PortalDesktopSettings.h"
#include "WaitUntil.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

TEST(TitleBarDoubleClickTest, TheDesktopsWordsBecomeTheCores)
{
    EXPECT_EQ(PortalDesktopSettings::doubleClickAction("minimize"), QStringLiteral("Minimize"));
    EXPECT_EQ(PortalDesktopSettings::doubleClickAction("none"), QStringLiteral("None"));
    // A word without a counterpart gives no value, not a default action.
    EXPECT_EQ(PortalDesktopSettings::doubleClickAction("toggle-maximize"), std::nullopt);
    EXPECT_EQ(PortalDesktopSettings::doubleClickAction("lower"), std::nullopt);
    EXPECT_EQ(PortalDesktopSettings::doubleClickAction(""), std::nullopt);
}

TEST(TitleBarDoubleClickTest, ThePortalsValueIsFollowed)
{
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "the suite runs under a session bus";
    // The process id keeps the name apart from that of another test process on the same session
    // bus.
    const QString service = "org.sorvel.tests.Portal.d" + QString::number(QCoreApplication::applicationPid());
    FakeSettingsPortal portal(service);
    ASSERT_TRUE(portal.isRegistered());
    portal.values["org.gnome.desktop.wm.preferences/action-double-click-titlebar"] = QStringLiteral("minimize");
    PortalDesktopSettings settings(QDBusConnection::sessionBus(), service);
    ASSERT_TRUE(waitUntil([&] { return settings.titleBarDoubleClickAction().has_value(); }));
    EXPECT_EQ(settings.titleBarDoubleClickAction(), QStringLiteral("Minimize"));
    portal.change("org.gnome.desktop.wm.preferences", "action-double-click-titlebar", QStringLiteral("toggle-maximize"));
    // The new word has no counterpart, so the change shows as the value going away.
    ASSERT_TRUE(waitUntil([&] { return !settings.titleBarDoubleClickAction().has_value(); }));

    // Nobody owns this name, so the value must stay unset.
    const PortalDesktopSettings absent(QDBusConnection::sessionBus(), service + ".absent");
    QCoreApplication::processEvents();
    EXPECT_EQ(absent.titleBarDoubleClickAction(), std::nullopt);
}

} // namespace
