/*
 * Checks how the list of applications is put together from folders and running programs, how an
 * identifier is turned into a path, and what is recorded for a protected application.
 * InstalledApps is built on a fake system that the tests go on changing afterwards, so it has to
 * read the fake when a method is called, not when it is constructed.
 */
#include "System/InstalledApps.h"
#include "FakeApps.h"
#include "QtPrinting.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

RunningApplication running(const QString& path, RunningApplication::ActivationPolicy policy =
                                                    RunningApplication::ActivationPolicy::regular)
{
    RunningApplication app;
    app.pid = 300;
    app.bundlePath = path;
    app.activationPolicy = policy;
    return app;
}

class InstalledAppsTest : public ::testing::Test {
protected:
    const QString home = QDir::homePath() + "/Applications";
    FakeApps apps;
    // Must stay below apps: members are constructed in declaration order, and this one takes the
    // fake.
    InstalledApps installed{apps};

    std::vector<QString> urls()
    {
        std::vector<QString> list;
        for (const InstalledApps::Entry& e : installed.all())
            list.push_back(e.url);
        return list;
    }
};

TEST_F(InstalledAppsTest, FirstLocationWinsAndTheListIsSortedByName)
{
    apps.install("/Applications/Zed.app", "dev.zed", "/Applications");
    apps.install("/Applications/Utilities/Terminal 10.app", "t10", "/Applications/Utilities");
    apps.install(home + "/Zed.app", "dev.zed", home);
    apps.install(home + "/terminal 2.app", "t2", home);
    apps.install("/System/Applications/Notes.app", "com.apple.Notes", "/System/Applications");

    // Sorting ignores case and compares digits as numbers, so "terminal 2" comes before "Terminal
    // 10"; by character codes both the capital T and the 1 would put 10 first. Of the two dev.zed
    // bundles, the one in /Applications stays.
    EXPECT_EQ(urls(), (std::vector<QString>{"/System/Applications/Notes.app", home + "/terminal 2.app",
                                           "/Applications/Utilities/Terminal 10.app", "/Applications/Zed.app"}));
    EXPECT_EQ(installed.all().front(), (InstalledApps::Entry{"com.apple.Notes", "Notes", "/System/Applications/Notes.app"}))
        << "the .app is cut from the shown name";
}

TEST_F(InstalledAppsTest, CandidatesAreVisibleBundlesOrRegularRunningApps)
{
    apps.install("/Applications/Loud.APP", "caps", "/Applications");
    apps.install("/Applications/.Hidden.app", "hidden", "/Applications");
    apps.install("/Applications/NoID.app", "x", "/Applications");
    // Leaves the bundle in its folder but without an identifier, which keeps it out of the list.
    apps.bundles.remove("/Applications/NoID.app");
    apps.install("/Applications/Sorvel.app", "app.sorvel", "/Applications");
    apps.own = "app.sorvel";
    // Given no folder, so this bundle and Menu.app can enter the list only by running.
    apps.install("/Volumes/Disk/Tool.app", "tool");
    apps.install("/Downloads/Menu.app", "menu");
    // A running program with an empty bundle path must be skipped, not listed with an empty url.
    apps.running = {running("/Volumes/Disk/Tool.app"), running(""),
                    running("/Downloads/Menu.app", RunningApplication::ActivationPolicy::accessory)};

    EXPECT_EQ(urls(), std::vector<QString>{"/Volumes/Disk/Tool.app"});
}

TEST_F(InstalledAppsTest, ARunningCopyDoesNotReplaceTheInstalledOne)
{
    apps.install("/Applications/Tool.app", "tool", "/Applications");
    apps.bundles["/Volumes/Disk/Tool.app"] = "tool";
    apps.running = {running("/Volumes/Disk/Tool.app")};
    EXPECT_EQ(urls(), std::vector<QString>{"/Applications/Tool.app"});
}

TEST_F(InstalledAppsTest, UrlFallsBackToAnExistingPathOnly)
{
    apps.located["known"] = "/Applications/Known.app";
    apps.files.insert("/old/Gone.app");
    EXPECT_EQ(installed.url("known", QString("/elsewhere")), QString("/Applications/Known.app"));
    // The identifier is not located, so the fallback is tried, and it is returned because its path
    // is among the existing files.
    EXPECT_EQ(installed.url("unknown", QString("/old/Gone.app")), QString("/old/Gone.app"));
    EXPECT_EQ(installed.url("unknown", QString("/nowhere.app")), std::nullopt);
    EXPECT_EQ(installed.url("unknown"), std::nullopt);
}

TEST_F(InstalledAppsTest, ProtectedAppRecordsTheShownNameAndLocation)
{
    apps.located["com.apple.mail"] = "/System/Applications/Mail.app";
    apps.names["/System/Applications/Mail.app"] = "Courrier.app";
    EXPECT_EQ(installed.protectedApp("com.apple.mail"),
              (ProtectedApp{"com.apple.mail", "Courrier", QString("/System/Applications/Mail.app")}));
    EXPECT_EQ(installed.protectedApp("nope"), std::nullopt);
}

} // namespace
