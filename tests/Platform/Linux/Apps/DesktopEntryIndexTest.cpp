/*
 * Exercises the index of desktop entries against a small fixture tree laid out like a root file
 * system. Most tests build the index through indexOf(), which scans once, and then look entries up
 * by id, path, folder, program or window class. The pure helpers for ids and programs are checked
 * directly with tables. The last test works on a copy, because it changes folders between scans
 * and expects refresh() to notice.
 */
#include "TestPaths.h"
#include "Platform/Linux/Apps/DesktopEntryIndex.h"

#include "FixtureCopy.h"

#include <QDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Ends with a slash, so relative fixture paths can be appended as they are.
const QString apps = QStringLiteral(SORVEL_FIXTURES "/apps/");

// The order is the precedence: when two folders hold the same id, the earlier one decides. The
// user's own folder therefore comes before the user's flatpak exports, and both come before the
// system's folders.
QStringList foldersIn(const QString& root)
{
    return {root + "home/.local/share/applications", root + "home/.local/share/flatpak/exports/share/applications",
            root + "usr/local/share/applications", root + "usr/share/applications",
            root + "var/lib/flatpak/exports/share/applications", root + "var/lib/snapd/desktop/applications"};
}

// The locale is fixed to fr_FR, which is why the names expected below are French whatever the
// machine is set to. The second program folder does not exist and must do no harm.
DesktopEntryIndex indexOf(const QString& root)
{
    DesktopEntryIndex index(foldersIn(root), {root + "bin", "/nonexistent"}, "fr_FR");
    index.refresh();
    return index;
}

// Turns a failed lookup into the text the tables use for no match, so a row that finds nothing can
// be compared like the others.
QString idOf(const DesktopEntryIndex::App* app)
{
    return app ? app->id : QStringLiteral("(none)");
}

} // namespace

TEST(DesktopEntryIndexTest, IdsAreRelativePathsWithDashes)
{
    struct Row {
        const char* folder;
        const char* path;
        const char* id;
    };
    // Slashes below the folder become dashes: kde4/org.kde.Kate.desktop gives kde4-org.kde.Kate. A
    // slash at the end of the folder changes nothing. A path outside the folder, or an empty
    // folder, leaves just the file name without its suffix.
    const Row rows[] = {
        {"/usr/share/applications", "/usr/share/applications/firefox-esr.desktop", "firefox-esr"},
        {"/usr/share/applications", "/usr/share/applications/kde4/org.kde.Kate.desktop", "kde4-org.kde.Kate"},
        {"/usr/share/applications/", "/usr/share/applications/a/b/c.desktop", "a-b-c"},
        {"/usr/share/applications", "/home/user/Desktop/launcher.desktop", "launcher"},
        {"", "/tmp/x.desktop", "x"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(DesktopEntryIndex::desktopId(row.folder, row.path), row.id);
    }
}

TEST(DesktopEntryIndexTest, TheFirstFolderDecidesWhatAnIdMeans)
{
    const DesktopEntryIndex index = indexOf(apps);
    struct Row {
        const char* id;
        const char* path; // relative to the fixture; null when the id has no usable entry
        const char* name;
    };
    // The paths show which folder won. A user entry marked Hidden also wins, and then the id has
    // no entry at all instead of falling through to a later folder.
    const Row rows[] = {
        {"org.example.Notes", "home/.local/share/applications/org.example.Notes.desktop", "Mes notes"},
        {"firefox-esr", "usr/share/applications/firefox-esr.desktop", "Navigateur Firefox"},
        {"kde-org.example.Sub", "home/.local/share/applications/kde/org.example.Sub.desktop", "Sous-dossier"},
        {"org.example.Flat", "home/.local/share/flatpak/exports/share/applications/org.example.Flat.desktop", "Flat"},
        {"org.example.SysFlat", "var/lib/flatpak/exports/share/applications/org.example.SysFlat.desktop", "System flat"},
        {"foo_bar", "var/lib/snapd/desktop/applications/foo_bar.desktop", "Foo Bar"},
        {"org.example.Tool", "usr/share/applications/org.example.Tool.desktop", "Outil de dessin"},
        {"org.example.Quiet", "home/.local/share/applications/org.example.Quiet.desktop", "Quiet"},
        {"org.example.Gone", nullptr, nullptr},  // deleted by the user's Hidden entry
        {"org.example.Link", nullptr, nullptr},  // not an application
        {".org.example.Dot", nullptr, nullptr},  // a hidden file
        {"org.example.Dot", nullptr, nullptr},
        {"broken", nullptr, nullptr},            // no [Desktop Entry] group
        {"org.example.Sub", nullptr, nullptr},   // only known by its folder-qualified id
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        const DesktopEntryIndex::App* app = index.find(row.id);
        if (!row.path) {
            EXPECT_EQ(app, nullptr);
            continue;
        }
        // The entry is dereferenced below, so a missing one ends the whole test and not just this
        // row.
        ASSERT_NE(app, nullptr);
        EXPECT_EQ(app->path, apps + row.path);
        EXPECT_EQ(app->name, row.name);
    }

    // For this id find() gives the user's copy, as the first row shows. atPath() goes by the file,
    // so it still reaches the system's copy and its other name.
    const DesktopEntryIndex::App* shadowed = index.atPath(apps + "usr/share/applications/org.example.Notes.desktop");
    ASSERT_NE(shadowed, nullptr) << "a shadowed entry is still an entry at its path";
    EXPECT_EQ(shadowed->name, "Notes système");
    // The rows above have already asserted that these ids are found, so the results are used
    // without a null check.
    EXPECT_TRUE(index.find("org.example.Quiet")->noDisplay) << "the user's copy, kept off the menus, is the one used";
    EXPECT_FALSE(index.find("org.example.Quiet")->listed());
    EXPECT_EQ(index.find("org.example.Tool")->icon, "/opt/tool/tool.png");
}

TEST(DesktopEntryIndexTest, FoldersListTheirEntriesSubfoldersIncluded)
{
    const DesktopEntryIndex index = indexOf(apps);
    QStringList ids;
    for (const DesktopEntryIndex::App* app : index.in(apps + "home/.local/share/applications"))
        ids << app->id;
    // The comparison includes the order, which is by id and puts the subfolder's entry first.
    // org.example.Gone is listed here although find() refuses it: in() reports what the folder
    // holds, not what an id means.
    EXPECT_EQ(ids, (QStringList{"kde-org.example.Sub", "org.example.Gone", "org.example.Notes", "org.example.Quiet"}));
    EXPECT_TRUE(index.in(apps + "usr/share").empty()) << "only the folders given are folders";
}

TEST(DesktopEntryIndexTest, ProgramsAreResolvedThroughTheProgramFoldersAndLinks)
{
    // The missing folder comes first to show that the search goes on to the next one.
    const QStringList dirs = {"/nonexistent", apps + "bin"};
    struct Row {
        const char* exec;
        const char* program;
    };
    // For env LANG=C FOO=1 tool --start, env and the assignments are skipped, tool is found in the
    // fixture's bin folder, and its link leads to /opt/tool/tool. Absolute paths are tidied, so
    // /opt/elsewhere/../other/app becomes /opt/other/app. A relative path, an unknown program or
    // env with nothing behind it gives an empty string.
    const Row rows[] = {
        {"firefox-esr %u", "/usr/lib/firefox-esr/firefox-esr"},
        {"env LANG=C FOO=1 tool --start", "/opt/tool/tool"},
        {"/opt/elsewhere/app --x", "/opt/elsewhere/app"},
        {"/opt/elsewhere/../other/app", "/opt/other/app"},
        {"\"/opt/pad/bin/pad app\" %F", "/opt/pad/bin/pad app"},
        {"missing-program", ""},
        {"./relative", ""},
        {"env", ""},
        {"", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.exec);
        EXPECT_EQ(DesktopEntryIndex::programOf(row.exec, dirs), row.program);
    }
}

TEST(DesktopEntryIndexTest, RunningProcessesAndWindowsLeadToTheirEntries)
{
    const DesktopEntryIndex index = indexOf(apps);
    struct Row {
        const char* what;
        const DesktopEntryIndex::App* app;
        const char* id;
    };
    // The lookups run while the table is built; the loop only compares. forWindowClass() takes the
    // instance first and the class second. Letter case does not matter, and the instance helps
    // when the class matches nothing. A program shared by two entries, or an interpreter, is no
    // evidence for one app, so the answer is none and not a guess.
    const Row rows[] = {
        {"the program its Exec runs", index.forProgram("/usr/lib/firefox-esr/firefox-esr"), "firefox-esr"},
        {"Exec behind env", index.forProgram("/opt/tool/tool"), "org.example.Tool"},
        {"the user's copy of an entry", index.forProgram("/opt/quiet/quiet"), "org.example.Quiet"},
        {"an interpreter runs scripts of every kind", index.forProgram("/usr/bin/python3.11"), "(none)"},
        {"a program two entries run", index.forProgram("/opt/twin/twin"), "(none)"},
        {"a deleted entry's program", index.forProgram("/opt/gone/gone"), "(none)"},
        {"StartupWMClass", index.forWindowClass("firefox-esr", "Firefox-esr"), "firefox-esr"},
        {"StartupWMClass, any case", index.forWindowClass("", "padwindow"), "org.example.Pad"},
        {"the instance when the class says nothing", index.forWindowClass("PadWindow", "Unknown"), "org.example.Pad"},
        {"the entry id", index.forWindowClass("x", "ORG.EXAMPLE.FLAT"), "org.example.Flat"},
        {"the program's name", index.forWindowClass("tool", "Tool"), "org.example.Tool"},
        {"an interpreter's name", index.forWindowClass("python3.11", "Python3.11"), "(none)"},
        {"nothing known", index.forWindowClass("xterm", "XTerm"), "(none)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(idOf(row.app), row.id);
    }
}

TEST(DesktopEntryIndexTest, ScansAgainOnlyWhenAFolderChanged)
{
    // The test writes and removes entries, so it needs a tree of its own; the other tests count on
    // the fixture staying as it is.
    FixtureCopy copy("apps");
    DesktopEntryIndex index = indexOf(copy.path());
    ASSERT_EQ(index.find("org.example.New"), nullptr);

    // Timestamps are coarse; the folder's time is set apart explicitly so the change always shows.
    const QString folder = copy.path("usr/share/applications");
    copy.write("usr/share/applications/org.example.New.desktop", "[Desktop Entry]\nType=Application\nName=New\n");
    // The first value is the access time and the second the modification time, both 1000 seconds
    // after the epoch. The number only has to differ from the time seen by the scan before.
    const timespec times[2] = {{1000, 0}, {1000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0), 0);
    index.refresh();
    ASSERT_NE(index.find("org.example.New"), nullptr);

    // A change inside a subfolder shows too.
    copy.write("home/.local/share/applications/kde/org.example.Sub.desktop", "[Desktop Entry]\nHidden=true\n");
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(copy.path("home/.local/share/applications/kde")).constData(),
                          times, 0), 0);
    index.refresh();
    EXPECT_EQ(index.find("kde-org.example.Sub"), nullptr);

    // A folder that goes away, and one made after the scan before, are both seen.
    copy.remove("var/lib/snapd");
    index.refresh();
    EXPECT_EQ(index.find("foo_bar"), nullptr);
    copy.write("var/lib/snapd/desktop/applications/foo_bar.desktop", "[Desktop Entry]\nType=Application\nName=Back\n");
    index.refresh();
    ASSERT_NE(index.find("foo_bar"), nullptr);
    // The fixture's entry was called Foo Bar, so the new name proves that the file was read again.
    EXPECT_EQ(index.find("foo_bar")->name, "Back");
}
