/*
 * Checks that desktop ids of call apps, in their various package spellings, lead to identifiers
 * that the shared call-app list contains, and that an unknown or empty id leads to nothing.
 */
#include "Stores/VideoCallMode.h"
#include "Platform/Linux/Apps/DesktopCallApps.h"

#include <gtest/gtest.h>

TEST(DesktopCallAppsTest, NamesTheCallAppsOfTheTable)
{
    const DesktopCallApps apps;
    const char* calls[] = {"us.zoom.Zoom", "zoom", "teams-for-linux", "com.skype.Client", "skypeforlinux",
                           "com.discordapp.Discord", "discord", "org.telegram.desktop", "telegramdesktop",
                           "com.slack.Slack", "com.obsproject.Studio", "org.gnome.Cheese"};
    for (const char* id : calls) {
        SCOPED_TRACE(id);
        const auto table = apps.tableIdentifier(QString::fromLatin1(id));
        // The optional is dereferenced on the next line, so a missing mapping has to end the test
        // here.
        ASSERT_TRUE(table);
        EXPECT_TRUE(VideoCallMode::callApps().contains(*table)) << table->toStdString();
    }
    EXPECT_EQ(apps.tableIdentifier(QStringLiteral("firefox-esr")), std::nullopt);
    EXPECT_EQ(apps.tableIdentifier(QString()), std::nullopt);
}
