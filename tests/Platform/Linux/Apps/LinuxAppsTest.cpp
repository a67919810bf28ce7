/*
 * Builds LinuxApps over a copied tree of desktop entries and a made-up process folder, then checks
 * what it reports: listings, ids, names, icons and running apps. Files a test needs from the start
 * are written into the copy before LinuxApps is built from the fixture's roots, while the icon
 * retry test writes later on purpose, to see the change picked up. Window reading is off
 * throughout, so running apps are told from processes and entries alone. One test also joins
 * LinuxApps and the process table through a shared ProcessWalk and checks that they agree on one
 * walk.
 */
#include "Platform/Linux/Apps/LinuxApps.h"

#include "FixtureCopy.h"
#include "Platform/Linux/Processes/LinuxProcessTable.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// googletest constructs a new fixture object for each test, so the copy lives exactly as long as
// one test. The LinuxApps objects are locals of the test bodies and are gone before the copy is.
class LinuxAppsTest : public ::testing::Test {
protected:
    // Returned by value, so a test can change its own set (clear the own id, add a shared walk)
    // without touching what the next call gives.
    LinuxApps::Roots roots() const
    {
        LinuxApps::Roots r;
        r.proc = copy.path("proc");
        r.dataHome = copy.path("home/.local/share");
        // The user's flatpak folder also named among the data folders counts once, as the user's.
        r.dataDirs = {copy.path("usr/local/share"), copy.path("usr/share"),
                      copy.path("home/.local/share/flatpak/exports/share")};
        r.varLib = copy.path("var/lib");
        r.programDirs = {copy.path("bin")};
        // A fixed user instead of getuid(): which processes count as the user's must not depend on
        // who runs the tests. A walk made by hand has to be given the same 1000, or it would not
        // match these roots.
        r.uid = 1000;
        // Keeps the real desktop of the machine out of the results. The tests below rely on it
        // when they expect no app in front, none active and none hidden.
        r.readWindows = false;
        return r;
    }
    // cleanPath works on the text alone: it folds doubled slashes and dot parts but resolves no
    // links. Expected paths go through here because they are compared as strings.
    QString at(const QString& relative) const { return QDir::cleanPath(copy.path(relative)); }

    FixtureCopy copy{"apps"};
};

} // namespace

// The lists are compared whole, so the order, ascending by path, is checked along with the
// members. org.example.Notes is in both: a user's entry with the same id does not take the
// system's one out of the system folder.
TEST_F(LinuxAppsTest, MacFoldersStandForTheUsersAndTheSystemsEntries)
{
    LinuxApps apps(roots());
    EXPECT_EQ(apps.applicationsIn("/Applications"),
              (QStringList{at("home/.local/share/applications/kde/org.example.Sub.desktop"),
                           at("home/.local/share/applications/org.example.Notes.desktop"),
                           at("home/.local/share/flatpak/exports/share/applications/org.example.Flat.desktop")}));
    // Left out: files that are no application entries, entries kept off the menus, and system
    // entries the user deleted or kept off the menus with a copy of their own.
    const QString system = "usr/share/applications/";
    // The trailing slash is part of the test: the folder is recognised with it as well as without.
    EXPECT_EQ(apps.applicationsIn("/System/Applications/"),
              (QStringList{at("usr/local/share/applications/org.example.Local.desktop"),
                           at(system + "firefox-esr.desktop"), at(system + "org.example.Notes.desktop"),
                           at(system + "org.example.Pad.desktop"), at(system + "org.example.Script.desktop"),
                           at(system + "org.example.Tool.desktop"), at(system + "org.example.Twin1.desktop"),
                           at(system + "org.example.Twin2.desktop"),
                           at("var/lib/flatpak/exports/share/applications/org.example.SysFlat.desktop"),
                           at("var/lib/snapd/desktop/applications/foo_bar.desktop")}));
    // The two Mac names stand for whole sets of folders, not for a path prefix: a subfolder of
    // either is empty, and so is a real Linux folder asked for by its own path.
    for (const QString& none : {QString("/Applications/Utilities"), QString("/System/Applications/Utilities"),
                                copy.path("home/Applications"), QString("/usr/share/applications")})
        EXPECT_TRUE(apps.applicationsIn(none).isEmpty()) << none.toStdString();
}

// Goes both ways between entries and ids: from a path to its id and name, then from an id back to
// the one path that wins.
TEST_F(LinuxAppsTest, LocationsIdentifiersAndNames)
{
    // Lies outside the data folders of the roots, so its id can come only from its file name:
    // my-launcher.desktop gives my-launcher.
    copy.write("elsewhere/my-launcher.desktop", "[Desktop Entry]\nType=Application\nName=Mine\nExec=mine\n");
    LinuxApps apps(roots());
    struct Row {
        const char* path;
        std::optional<QString> id;
        QString name;
    };
    // In a data folder the id takes in the subfolders, joined by dashes:
    // kde/org.example.Sub.desktop gives kde-org.example.Sub. A path without an id still has a name
    // to show, mostly the file name with its extension; the Link entry shows that a name can be
    // read where no id is given.
    const Row rows[] = {
        {"home/.local/share/applications/org.example.Notes.desktop", "org.example.Notes", "Mes notes"},
        {"usr/share/applications/org.example.Notes.desktop", "org.example.Notes", "Notes système"},
        {"home/.local/share/applications/kde/org.example.Sub.desktop", "kde-org.example.Sub", "Sous-dossier"},
        {"usr/share/applications/org.example.Helper.desktop", "org.example.Helper", "Helper"},
        {"usr/share/applications/firefox-esr.desktop", "firefox-esr", "Navigateur Firefox"},
        {"home/.local/share/applications/org.example.Gone.desktop", std::nullopt, "org.example.Gone.desktop"},
        {"usr/share/applications/org.example.Link.desktop", std::nullopt, "Link"},
        {"usr/share/applications/broken.desktop", std::nullopt, "broken.desktop"},
        {"usr/share/applications/readme.txt", std::nullopt, "readme.txt"},
        {"usr/share/applications/missing.desktop", std::nullopt, "missing.desktop"},
        {"usr/share/applications", std::nullopt, "applications"},
        {"elsewhere/my-launcher.desktop", "my-launcher", "Mine"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(apps.bundleIdentifier(copy.path(row.path)), row.id);
        EXPECT_EQ(apps.displayName(copy.path(row.path)), row.name);
    }

    // Two files above carry this id, and the user's one is found before the system's.
    EXPECT_EQ(apps.locate("org.example.Notes"), at("home/.local/share/applications/org.example.Notes.desktop"));
    EXPECT_EQ(apps.locate("kde-org.example.Sub"), at("home/.local/share/applications/kde/org.example.Sub.desktop"));
    // Kept off the menus, yet found: hiding an entry from the listings does not hide it from a
    // lookup by id.
    EXPECT_EQ(apps.locate("org.example.Helper"), at("usr/share/applications/org.example.Helper.desktop"));
    EXPECT_EQ(apps.locate("org.example.Gone"), std::nullopt);
    // The bare file name is not enough for an entry in a subfolder; only the id with the kde-
    // prefix finds it.
    EXPECT_EQ(apps.locate("org.example.Sub"), std::nullopt);
    EXPECT_EQ(apps.locate(""), std::nullopt);

    // Asks about the file alone: readme.txt exists although it is no entry and has no id.
    EXPECT_TRUE(apps.fileExists(copy.path("usr/share/applications/readme.txt")));
    EXPECT_FALSE(apps.fileExists(copy.path("usr/share/applications/missing.desktop")));
    EXPECT_EQ(apps.ownBundleIdentifier(), "sorvel");
    // An empty own id is reported as no id at all, not as an empty string.
    LinuxApps::Roots nameless = roots();
    nameless.ownID.clear();
    EXPECT_EQ(LinuxApps(nameless).ownBundleIdentifier(), std::nullopt);
}

// Covers the forms an icon can be asked for in: a theme name, a theme name with an extension, an
// absolute path, and the entry file that names the icon.
TEST_F(LinuxAppsTest, IconsComeFromTheThemeOrAFile)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::darkGreen);
    QDir().mkpath(copy.path("icons/hicolor/16x16/apps"));
    ASSERT_TRUE(image.save(copy.path("icons/hicolor/16x16/apps/org.example.Notes.png")));
    ASSERT_TRUE(image.save(copy.path("pad.png")));
    // Qt finds theme icons through the folders listed in this index; without it the PNG saved
    // above would not be found by name.
    copy.write("icons/hicolor/index.theme",
               "[Icon Theme]\nName=Hicolor\nDirectories=16x16/apps\n\n[16x16/apps]\nSize=16\nType=Fixed\n");
    // The icon theme is global to the process, so the old values are kept and put back at the end.
    // The assertions that can leave the test early all stand before the change; the checks after
    // it use EXPECT, so the restoring lines are reached.
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString theme = QIcon::themeName();
    QIcon::setThemeSearchPaths({copy.path("icons")});
    QIcon::setThemeName("hicolor");

    // The lookups come after the theme is set up, because an icon that was not found stays so
    // until the entries change.
    LinuxApps apps(roots());
    EXPECT_FALSE(apps.icon("org.example.Notes").isNull());
    EXPECT_FALSE(apps.icon("org.example.Notes.png").isNull()) << "a file name where a theme name belongs";
    EXPECT_FALSE(apps.icon(copy.path("pad.png")).isNull());
    EXPECT_TRUE(apps.icon(copy.path("missing.png")).isNull());
    EXPECT_TRUE(apps.icon("org.example.NoSuchIcon").isNull());
    EXPECT_TRUE(apps.icon("").isNull());
    EXPECT_FALSE(apps.iconForFile(copy.path("home/.local/share/applications/org.example.Notes.desktop")).isNull());
    EXPECT_TRUE(apps.iconForFile(copy.path("usr/share/applications/org.example.Tool.desktop")).isNull())
        << "its icon file is missing";
    EXPECT_TRUE(apps.iconForFile(copy.path("nothing-here")).isNull());

    QIcon::setThemeSearchPaths(searchPaths);
    QIcon::setThemeName(theme);
}

// Expects one running app per row, in ascending pid order, from processes matched in different
// ways: by program, by service unit and by the launcher's variables.
TEST_F(LinuxAppsTest, RunningAppsAreTheUsersTopmostProcessesOfEachEntry)
{
    // Pad was started by a launcher that named its entry; its child, and the tool started from a
    // shell Pad opened, inherited the variables.
    const QByteArray pad = QFile::encodeName(copy.path("usr/share/applications/org.example.Pad.desktop"));
    // An environ file is a run of entries each ended by a zero byte. The second variable names the
    // process the launcher started, so of the three files that get these bytes only the one of pid
    // 5000 agrees with it; 5010 and 6000 merely inherited them.
    const QByteArray launched = "GIO_LAUNCHED_DESKTOP_FILE=" + pad + '\0' + "GIO_LAUNCHED_DESKTOP_FILE_PID=5000" + '\0';
    // The zero byte is made as a QByteArray because adding a char to a string literal would move
    // the pointer instead of appending.
    copy.write("proc/5000/environ", "LANG=fr_FR.UTF-8" + QByteArray(1, '\0') + launched);
    copy.write("proc/5010/environ", launched);
    copy.write("proc/6000/environ", launched);
    LinuxApps apps(roots());

    using Policy = RunningApplication::ActivationPolicy;
    struct Row {
        int32_t pid;
        uint64_t startTicks;
        const char* id;
        const char* name;
        const char* path;
        const char* icon;
        Policy policy;
    };
    const Row rows[] = {
        // By the program Exec runs; its content processes and the scope's orphan are no apps.
        {1200, 5000, "firefox-esr", "Navigateur Firefox", "usr/share/applications/firefox-esr.desktop", "firefox-esr",
         Policy::regular},
        // By its service unit; the user's entry shadows the system's; the oldest of the unit, though
        // its helper has the lower pid.
        {4100, 7000, "org.example.Notes", "Mes notes", "home/.local/share/applications/org.example.Notes.desktop",
         "org.example.Notes", Policy::regular},
        {5000, 9000, "org.example.Pad", "Bloc-notes", "usr/share/applications/org.example.Pad.desktop", "pad",
         Policy::regular},
        // Started from a terminal tab: its parent, a shell, is no app; its own child is.
        {6000, 8000, "org.example.Tool", "Outil de dessin", "usr/share/applications/org.example.Tool.desktop",
         "/opt/tool/tool.png", Policy::regular},
        {8000, 9600, "foo_bar", "Foo Bar", "var/lib/snapd/desktop/applications/foo_bar.desktop", "", Policy::regular},
        {8100, 9700, "org.example.Flat", "Flat",
         "home/.local/share/flatpak/exports/share/applications/org.example.Flat.desktop", "org.example.Flat",
         Policy::regular},
        // Entries kept off the menus, with nothing on screen: helpers without an interface.
        {8300, 9900, "org.example.Helper", "Helper", "usr/share/applications/org.example.Helper.desktop", "",
         Policy::prohibited},
        {8400, 9950, "org.example.Quiet", "Quiet", "home/.local/share/applications/org.example.Quiet.desktop", "",
         Policy::prohibited},
    };
    const std::vector<RunningApplication> running = apps.runningApplications();
    // Must stop the test on a mismatch: the loop uses the same index for both lists and would run
    // past the rows if more apps came back.
    ASSERT_EQ(running.size(), std::size(rows));
    for (size_t i = 0; i < running.size(); ++i) {
        const Row& row = rows[i];
        const RunningApplication& app = running[i];
        SCOPED_TRACE(row.id);
        EXPECT_EQ(app.pid, row.pid);
        EXPECT_EQ(app.startTime, row.startTicks * ProcessWalk::nsPerTick());
        EXPECT_EQ(app.bundleID, row.id);
        EXPECT_EQ(app.localizedName, row.name);
        EXPECT_EQ(app.bundlePath, at(row.path));
        EXPECT_EQ(app.iconName, row.icon);
        // Start ticks are counted from a base of 1,700,000,000 seconds. At 100 ticks a second,
        // 5000 ticks are 50 seconds, which gives 1,700,000,050,000 ms.
        EXPECT_EQ(app.launchDate,
                  QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 + int64_t(row.startTicks * ProcessWalk::nsPerTick() / 1'000'000)));
        EXPECT_EQ(app.activationPolicy, row.policy);
        EXPECT_FALSE(app.isHidden);
        EXPECT_FALSE(app.isActive);
    }
    EXPECT_EQ(apps.frontmostApplication(), std::nullopt);

    // A second look at the same processes, answered from what was read the first time.
    EXPECT_EQ(apps.runningApplications(), running);
}

// The process table and the apps share one walk: a sample walks the processes once, and the table
// names as owner of a process outside any app unit the app main the apps layer found above it.
TEST_F(LinuxAppsTest, OneWalkASampleServesTheTableAndTheApps)
{
    // Pad was started by a launcher that named its entry and made no unit.
    const QByteArray pad = QFile::encodeName(copy.path("usr/share/applications/org.example.Pad.desktop"));
    copy.write("proc/5000/environ", "GIO_LAUNCHED_DESKTOP_FILE=" + pad + '\0' + "GIO_LAUNCHED_DESKTOP_FILE_PID=5000" + '\0');
    // The reference result, from an instance without the shared walk. It is taken after the
    // environ file is written, so both sides see the same processes.
    const std::vector<RunningApplication> alone = LinuxApps(roots()).runningApplications();

    const auto walk = std::make_shared<ProcessWalk>(copy.path("proc"), 1000);
    LinuxApps::Roots shared = roots();
    shared.walk = walk;
    LinuxApps apps(shared);
    LinuxProcessTable table(walk, copy.path("sys"));
    std::vector<ProcessRecord> records;
    // The table reads first and makes the walk; the apps then have to use that one. Had they
    // walked too, the number would be 2 after the first round instead of 1.
    for (uint64_t round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        records = table.read();
        EXPECT_FALSE(records.empty());
        EXPECT_EQ(apps.runningApplications(), alone);
        EXPECT_EQ(walk->latest()->number, round) << "the apps took the match of the table's walk";
    }
    struct Row {
        const char* what;
        int32_t pid;
        std::optional<int32_t> owner;
    };
    // Each owner is the main process of the app, not simply the topmost ancestor, and a process of
    // no app has none. The records are those of the third round.
    const Row rows[] = {
        {"a child of an app started from a terminal", 6010, 6000},
        {"a child of an app in its own session", 5010, 5000},
        {"a content process of an app scope", 1250, 1200},
        {"the terminal's shell, of no app", 1500, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto record = std::find_if(records.begin(), records.end(), [&](const ProcessRecord& r) { return r.pid == row.pid; });
        // Stops here when the pid is missing, since the next line reads through the iterator.
        ASSERT_NE(record, records.end());
        EXPECT_EQ(record->responsible, row.owner);
    }
}

// An icon that could not be found is looked up again once the entries changed, not never.
TEST_F(LinuxAppsTest, AMissingIconIsLookedUpAgainWhenTheEntriesChange)
{
    LinuxApps apps(roots());
    // An absolute path, so the result depends on this file and not on the icon theme.
    const QString late = copy.path("late.png");
    EXPECT_TRUE(apps.icon(late).isNull());
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(late));
    EXPECT_TRUE(apps.icon(late).isNull()) << "nothing changed in the entries: not looked up again";

    // The image has been there since the check above and did not help. What makes the miss be
    // forgotten is a change among the entries together with a sample that notices it, so both
    // steps are needed, in this order.
    copy.write("home/.local/share/applications/org.example.Late.desktop",
               "[Desktop Entry]\nType=Application\nName=Late\nExec=late\nIcon=" + QFile::encodeName(late) + "\n");
    (void)apps.runningApplications(); // a sample: the entries are looked at again
    EXPECT_FALSE(apps.icon(late).isNull());
}
