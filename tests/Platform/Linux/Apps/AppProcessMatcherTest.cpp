/*
 * Checks how running processes are assigned to desktop entries. Three tests feed single rules with
 * plain text: app ids from systemd unit names, the app's unit in a cgroup path, and the launch
 * variables in a process's environment. The other two run the whole chain on a copy of the
 * fixture: indexOf() reads the entries, ProcessWalk lists the copied proc folder, and
 * AppProcessMatcher::scan() joins both with the window classes into main processes and a map from
 * each assigned process to its main. The last test scans twice with one matcher, since what it
 * remembers between scans is the point.
 */
#include "TestPaths.h"
#include "Platform/Linux/Apps/AppProcessMatcher.h"

#include "FixtureCopy.h"

#include <gtest/gtest.h>

#include <map>

using namespace std::string_view_literals;

namespace {

const QString apps = QStringLiteral(SORVEL_FIXTURES "/apps/");

// The root must end in a slash, as the folder names are appended directly. The user's folders come
// before the system's, and refresh() runs before the index is handed out, so callers can match
// against it at once.
DesktopEntryIndex indexOf(const QString& root)
{
    DesktopEntryIndex index({root + "home/.local/share/applications",
                             root + "home/.local/share/flatpak/exports/share/applications",
                             root + "usr/share/applications", root + "var/lib/snapd/desktop/applications"},
                            {root + "bin"}, "fr_FR");
    index.refresh();
    return index;
}

// pid -> app id of every main process.
std::map<int32_t, QString> mainsOf(const AppProcessMatcher::Pass& pass)
{
    // The ids are copied in, so the map stays valid when the Pass was only a temporary, as in the
    // last test. Should a pid occur twice, emplace keeps the first.
    std::map<int32_t, QString> mains;
    for (const AppProcessMatcher::Main& main : pass.mains)
        mains.emplace(main.pid, main.app->id);
    return mains;
}

} // namespace

// The part after "app-" may be a launcher's name or already the start of the id, so both readings
// are returned, the shorter first. In app-gnome-firefox\x2desr-1200.scope the plain hyphens
// separate and \x2d is a hyphen of the id, which gives "firefox-esr" and then "gnome-firefox-esr".
// Unescaping before splitting would cut the id in two.
TEST(AppProcessMatcherTest, UnitNamesGiveTheirAppIds)
{
    struct Row {
        std::string_view unit;
        // Compared as a list, so the order of the candidates counts too.
        QStringList ids;
    };
    // Escaped bytes are joined before they are read as UTF-8: \xc3\xa9 makes one letter. For a
    // snap, the snap and app names are joined by an underscore and the number or UUID is dropped.
    // Slices, sessions and an empty name give no ids.
    const Row rows[] = {
        {"app-gnome-firefox\\x2desr-1200.scope", {"firefox-esr", "gnome-firefox-esr"}},
        {"/user.slice/app.slice/app-gnome-org.gnome.Nautilus-4411.scope", {"org.gnome.Nautilus", "gnome-org.gnome.Nautilus"}},
        {"app-firefox-1200.scope", {"firefox"}},
        {"app-flatpak-org.example.Flat-8100.scope", {"org.example.Flat", "flatpak-org.example.Flat"}},
        {"app-org.example.Notes@autostart.service", {"org.example.Notes"}},
        {"app-gnome-org.example.Notes@1a2b.service", {"org.example.Notes", "gnome-org.example.Notes"}},
        {"app-org.example.Notes.service", {"org.example.Notes"}},
        {"app-KDE-org.kde.konsole-7c3f.scope", {"org.kde.konsole", "KDE-org.kde.konsole"}},
        {"app-caf\\xc3\\xa9-5.scope", {QString::fromUtf8("café")}},
        {"snap.foo.bar-0b1c2d3e-aaaa-bbbb-cccc-1234567890ab.scope", {"foo_bar"}},
        {"snap.code-insiders.code-insiders-0b1c2d3e-aaaa-bbbb-cccc-1234567890ab.scope", {"code-insiders_code-insiders"}},
        {"snap.foo.bar-1234.scope", {"foo_bar"}},
        {"app-org.gnome.Terminal.slice", {}},
        {"vte-spawn-5d2c.scope", {}},
        {"session-2.scope", {}},
        {"app-.scope", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.unit));
        EXPECT_EQ(AppProcessMatcher::unitAppIds(row.unit), row.ids);
    }
}

// Folders below the unit are cut off, so "app-gnome-a-1.scope/sub" gives the scope itself. A
// shell's vte-spawn scope inside the terminal's slice gives nothing; otherwise each program
// started in a terminal would count as the terminal.
TEST(AppProcessMatcherTest, TheAppUnitIsTheDeepestOneInTheCgroupPath)
{
    const std::string_view user = "/user.slice/user-1000.slice/user@1000.service/app.slice/";
    struct Row {
        std::string path;
        std::optional<std::string> unit;
    };
    const Row rows[] = {
        {std::string(user) + "app-gnome-a-1.scope", std::string(user) + "app-gnome-a-1.scope"},
        {std::string(user) + "app-gnome-a-1.scope/sub", std::string(user) + "app-gnome-a-1.scope"},
        {std::string(user) + "snap.foo.bar-1.scope", std::string(user) + "snap.foo.bar-1.scope"},
        {std::string(user) + "app-org.gnome.Terminal.slice/vte-spawn-5d2c.scope", std::nullopt},
        {"/user.slice/user-1000.slice/session-2.scope", std::nullopt},
        {"/", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        const std::optional<std::string_view> unit = AppProcessMatcher::appUnit(row.path);
        // The view is turned into an owned string so that both sides have the same type.
        EXPECT_EQ(unit ? std::optional<std::string>(*unit) : std::nullopt, row.unit);
    }
}

// Children inherit these variables, so the file counts only when the recorded pid is the process's
// own: 41 against 42 means a parent was launched, not this process. The two may come in either
// order, and the last needs no closing zero byte. An empty file name or a longer variable name
// ending in the same text does not count.
TEST(AppProcessMatcherTest, OnlyTheLaunchedProcessItselfCountsAsLaunchedFromItsEntry)
{
    struct Row {
        // Holds zero bytes between the variables. The sv suffix keeps them; a conversion from a
        // plain literal would stop at the first.
        std::string_view environ;
        int32_t pid;
        std::optional<QString> entry;
    };
    const Row rows[] = {
        {"A=1\0GIO_LAUNCHED_DESKTOP_FILE=/usr/share/applications/x.desktop\0GIO_LAUNCHED_DESKTOP_FILE_PID=42\0"sv, 42,
         "/usr/share/applications/x.desktop"},
        {"GIO_LAUNCHED_DESKTOP_FILE_PID=42\0GIO_LAUNCHED_DESKTOP_FILE=/a.desktop"sv, 42, "/a.desktop"},
        {"GIO_LAUNCHED_DESKTOP_FILE=/a.desktop\0GIO_LAUNCHED_DESKTOP_FILE_PID=41\0"sv, 42, std::nullopt},
        {"GIO_LAUNCHED_DESKTOP_FILE=/a.desktop\0"sv, 42, std::nullopt},
        {"GIO_LAUNCHED_DESKTOP_FILE=\0GIO_LAUNCHED_DESKTOP_FILE_PID=42\0"sv, 42, std::nullopt},
        {"XGIO_LAUNCHED_DESKTOP_FILE=/a.desktop\0GIO_LAUNCHED_DESKTOP_FILE_PID=42\0"sv, 42, std::nullopt},
        {""sv, 42, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pid);
        EXPECT_EQ(ProcessWalk::launchedEntry(row.environ, row.pid), row.entry);
    }
}

TEST(AppProcessMatcherTest, WindowsClaimTheirProcessAndMainsFollowParents)
{
    FixtureCopy copy("apps");
    const DesktopEntryIndex index = indexOf(copy.path());
    // The matcher and the walk must be given the same proc folder and number, as one reads further
    // about the processes the other lists.
    AppProcessMatcher matcher(copy.path("proc"), 1000);
    ProcessWalk walk(copy.path("proc"), 1000);

    // No entry knows the shell or the twins' shared program; their windows name Pad and Firefox.
    AppProcessMatcher::WindowClasses windows;
    // One process may have windows of several classes. The first pair fits no entry and the second
    // names Pad, so a miss must not end the search.
    windows[6200] = {{"twin", "Twin"}, {"pad", "PadWindow"}};
    windows[6100] = {{"python3", "Firefox-esr"}};
    // The walk's result is dereferenced unchecked, so the copied proc folder has to be readable.
    const AppProcessMatcher::Pass pass = matcher.scan(*walk.walk(), index, windows);
    const std::map<int32_t, QString> mains = mainsOf(pass);
    // at() throws on a missing pid; the count() guard turns that into an empty id, which the
    // failure message can show.
    EXPECT_EQ(mains.count(6200) ? mains.at(6200) : QString(), "org.example.Pad");
    EXPECT_EQ(mains.count(6100) ? mains.at(6100) : QString(), "firefox-esr")
        << "a second copy of an app started apart from the first is an app of its own";
    EXPECT_EQ(pass.mainOf.at(1250), 1200);
    EXPECT_EQ(pass.mainOf.at(1260), 1200) << "an orphan of Firefox's scope goes to the scope's oldest process";
    EXPECT_EQ(pass.mainOf.at(310), 4100);
    // A process that belongs to no app is left out of the map instead of being its own main.
    EXPECT_EQ(pass.mainOf.count(1500), 0u);
}

TEST(AppProcessMatcherTest, ANewProcessOnAnOldPidOrAProgramExecutedAnewIsReadAgain)
{
    FixtureCopy copy("apps");
    const DesktopEntryIndex index = indexOf(copy.path());
    AppProcessMatcher matcher(copy.path("proc"), 1000);
    ProcessWalk walk(copy.path("proc"), 1000);
    // Proves that 6000 was an app's main to begin with, and lets the matcher remember it. The
    // second scan must use this same matcher, since a new one would have nothing stale to drop.
    ASSERT_EQ(mainsOf(matcher.scan(*walk.walk(), index, {})).count(6000), 1u);

    // 6000 ended; its pid now belongs to a plain shell started later.
    copy.write("proc/6000/stat", statLine(6000, "bash", 1500, 6000, 0, 0, 20000));
    // The old link has to go first, because QFile::link fails when the name is taken.
    QFile::remove(copy.path("proc/6000/exe"));
    QFile::link("/usr/bin/bash", copy.path("proc/6000/exe"));
    // 6200 executed the tool in place: same pid, same start time, a new program and name.
    copy.write("proc/6200/stat", statLine(6200, "tool", 1500, 6200, 0, 0, 8200));
    QFile::remove(copy.path("proc/6200/exe"));
    // A symbolic link needs no existing target, so the test does not depend on this program being
    // installed.
    QFile::link("/opt/tool/tool", copy.path("proc/6200/exe"));
    // The twin's child 6010 lost its parent and was taken in by the user's manager.
    copy.write("proc/6010/stat", statLine(6010, "tool", 900, 6010, 0, 0, 8010));

    // Walks again for a fresh process list. No windows are passed, so the results below come from
    // the processes and the entries alone.
    const std::map<int32_t, QString> mains = mainsOf(matcher.scan(*walk.walk(), index, {}));
    EXPECT_EQ(mains.count(6000), 0u);
    EXPECT_EQ(mains.count(6200) ? mains.at(6200) : QString(), "org.example.Tool");
    // Once its parent is the manager, 6010 has no app above it to follow and must become a main
    // itself, although its own program is unchanged.
    EXPECT_EQ(mains.count(6010) ? mains.at(6010) : QString(), "org.example.Tool");
}
