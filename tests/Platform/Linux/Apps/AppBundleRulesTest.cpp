/*
 * Pins down what is taken to be an app when only its desktop entry is given: a single program, a
 * whole folder or a Flatpak directory, and whether that may be moved. Apart from the first test,
 * which checks the name rule alone, each test writes programs and launchers into a BundleHome,
 * then builds LinuxApps over roots() and passes an entry's path to bundle(). The files are on disk
 * before LinuxApps is constructed, so no expectation depends on it noticing later changes. The
 * last test goes on from the bundle to lastUsed(), and checks that neither call has moved the
 * program's access time.
 */
#include "Platform/Linux/Apps/AppBundleRules.h"
#include "Platform/Linux/Apps/LinuxApps.h"

#include "FixtureHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <functional>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace {

// A home with its applications folder, program folders and a system folder beside it, listed by a
// real LinuxApps.
class BundleHome {
public:
    // Both launcher folders and both program folders must exist up front: the link row and the
    // system entry test write straight into them, without the mkpath that program() and entry() do
    // for themselves.
    BundleHome()
    {
        home.mkdir(".local/share/applications");
        home.mkdir(".local/bin");
        QDir().mkpath(system("share/applications"));
        QDir().mkpath(system("bin"));
    }

    // Takes a path without a leading slash. The result lies under the fixture's root, not its
    // home, and program() uses it unchanged because it is absolute.
    QString system(const QString& relative) const { return home.root() + QStringLiteral("/usr/") + relative; }

    LinuxApps::Roots roots() const
    {
        LinuxApps::Roots r;
        r.dataHome = home.path(".local/share");
        r.dataDirs = {home.root() + QStringLiteral("/usr/share")};
        r.varLib = home.root() + QStringLiteral("/var/lib");
        // Bare commands are looked up here: Exec=outil resolves to .local/bin/outil in one row and
        // to the system's bin/outil in another.
        r.programDirs = {home.path(".local/bin"), home.path("bin"), system("bin")};
        r.home = home.home();
        // Personal folders that must never be taken for an app's own. A program in Documents is
        // still listed, but as the bare file and not movable.
        r.keptFolders = {home.path(".config"), home.path(".cache"), home.path(".local/state"), home.path("Documents"),
                         home.path("Downloads"), home.path("Desktop"), home.path("Videos")};
        r.readWindows = false;
        return r;
    }

    // An executable of the home (or anywhere, when absolute).
    QString program(const QString& path, const QByteArray& content = "#!/bin/true\n") const
    {
        // Without this test an absolute path from system() would be appended to the home and the
        // program would land in the wrong place.
        const QString full = QDir::isAbsolutePath(path) ? path : home.path(path);
        QDir().mkpath(QFileInfo(full).path());
        QFile file(full);
        // The fatal ASSERT_TRUE returns without a value, so it compiles only in void functions;
        // here a failure is recorded and the helper carries on.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        // Closing flushes the content now. A later flush would change the file's times again after
        // the access time test has set them.
        file.close();
        ::chmod(QFile::encodeName(full).constData(), 0755);
        return full;
    }

    // Writes a minimal launcher and returns its path, which is what bundle() is asked about. The
    // id becomes the file name. Both exec and extra go in as they stand, so the caller must quote
    // paths with spaces, and each line in extra must bring its own newline.
    QString entry(const QString& id, const QString& name, const QString& exec, const QString& extra = {},
                  const QString& folder = ".local/share/applications") const
    {
        const QString path = home.path(folder + "/" + id + ".desktop");
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(("[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n" + extra).toUtf8());
        // QFile's destructor flushes and closes on return, so the caller gets the path of a
        // complete file.
        return path;
    }

    FixtureHome home;
};

// The literal is split because a hex escape swallows every hex digit after it: the E and the A
// would otherwise join \x7f and \x00. The length is given because the zero byte in the middle
// would end the array early: 4 + 4 + 3 = 11 bytes.
const QByteArray appImageMark("\x7f" "ELF\x02\x01\x01\x00" "AI\x02", 11);

} // namespace

// The key must match from the start of the name, ignoring case and taking a space for a hyphen,
// and the name must then end or go on with a separator. So "outil-4.1-linux-x64" fits "outil",
// while "outils" goes on with a letter and "toutil" starts too early. An empty key needs its own
// refusal, since every name begins with it, and ".." is refused although both sides are equal.
TEST(AppBundleRules, KeysNameFoldersWithOrWithoutATail)
{
    struct Row {
        const char* name;
        const char* key;
        bool named;
    } rows[] = {
        {"outil", "outil", true},
        {"Outil", "outil", true},
        {"outil-4.1-linux-x64", "outil", true},
        {"Outil_2", "outil", true},
        {"My Outil", "my-outil", true},
        {"org.example.Outil", "org.example.Outil", true},
        {"outils", "outil", false},
        {"toutil", "outil", false},
        {"outil", "outil-4", false},
        {"outil", "", false},
        {"outil", ".outil", false},
        {"..", "..", false},
    };
    for (const Row& row : rows) {
        // All rows fail on the same source line, so the trace has to say which pair it was.
        SCOPED_TRACE(std::string(row.name) + " / " + row.key);
        EXPECT_EQ(AppBundleRules::namedBy(row.name, row.key), row.named);
    }
}

TEST(AppBundleRules, WhatEachEntryOfTheUsersFoldersStarts)
{
    struct Row {
        const char* name;
        std::function<QString(BundleHome&)> setUp; // writes the app, answers its entry
        std::optional<QString> bundle;             // relative to the home; none: not listed
        // Rows that expect no bundle leave this and the fields below at their defaults, since the
        // loop stops before comparing them.
        bool movable = false;
        // The program's file name without an .AppImage ending: "Outil-2.0-x86_64.AppImage" loses
        // it, "outil.run" stays whole. It is empty for a Flatpak.
        QString otherName = {};
        QString folder = QStringLiteral("/Applications");
    };
    // The bundle grows from the program to its folder only when that folder is named after the app
    // and holds no other app. For .local/opt/Outil/bin/outil the bin level is passed over and
    // Outil matches; for .local/opt/stuff/run nothing matches, so the bundle stays the program and
    // cannot be moved.
    const std::vector<Row> rows = {
        {"a version tail",
         [](BundleHome& h) {
             h.program(".local/opt/outil-4.1-linux-x64/outil");
             // The %U is a placeholder for arguments and must not end up in the program's path.
             return h.entry("outil", "Outil", h.home.path(".local/opt/outil-4.1-linux-x64/outil") + " %U");
         },
         ".local/opt/outil-4.1-linux-x64", true, "outil"},
        {"bin",
         [](BundleHome& h) {
             h.program(".local/opt/Outil/bin/outil");
             return h.entry("org.example.Outil", "Outil", h.home.path(".local/opt/Outil/bin/outil"));
         },
         ".local/opt/Outil", true, "outil"},
        {"usr/bin",
         [](BundleHome& h) {
             h.program("Apps/Outil/usr/bin/outil-bin");
             return h.entry("outil", "Outil", h.home.path("Apps/Outil/usr/bin/outil-bin"));
         },
         "Apps/Outil", true, "outil-bin"},
        {"a file of ~/.local/bin",
         [](BundleHome& h) {
             // The folder is shared by many programs, so the bundle is the file alone, yet it may
             // be moved.
             h.program(".local/bin/outil");
             return h.entry("outil", "Outil", "outil");
         },
         ".local/bin/outil", true, "outil"},
        {"a link of ~/.local/bin into ~/.local/opt/Outil",
         [](BundleHome& h) {
             h.program(".local/opt/Outil/outil");
             // The first argument is the target, the second the new link. The expected bundle is
             // the target's folder, so the link has to be followed before the folder is judged.
             QFile::link(h.home.path(".local/opt/Outil/outil"), h.home.path(".local/bin/outil"));
             return h.entry("outil", "Outil", "outil");
         },
         ".local/opt/Outil", true, "outil"},
        {"a folder holding another app's program",
         [](BundleHome& h) {
             h.program(".local/opt/Outil/outil");
             h.program(".local/opt/Outil/extras/beta");
             // Moving the whole folder would break Beta's launcher, so the bundle shrinks to
             // Outil's program and is not movable.
             h.entry("beta", "Beta", h.home.path(".local/opt/Outil/extras/beta"));
             return h.entry("outil", "Outil", h.home.path(".local/opt/Outil/outil"));
         },
         ".local/opt/Outil/outil", false, "outil"},
        {"a helper of the same app goes with it",
         [](BundleHome& h) {
             h.program(".local/opt/Outil/outil");
             h.program(".local/opt/Outil/outil-helper");
             // Same layout as the Beta case, but this entry's id and name extend Outil's own, so
             // it does not count as another app and the folder stays whole.
             h.entry("outil-helper", "Outil Helper", h.home.path(".local/opt/Outil/outil-helper"));
             return h.entry("outil", "Outil", h.home.path(".local/opt/Outil/outil"));
         },
         ".local/opt/Outil", true, "outil"},
        {"a program in ~/Documents",
         [](BundleHome& h) {
             h.program("Documents/outil");
             return h.entry("outil", "Outil", h.home.path("Documents/outil"));
         },
         "Documents/outil", false, "outil"},
        {"a program in the home",
         [](BundleHome& h) {
             // The containing folder is the home itself, which can never be the bundle.
             h.program("outil");
             return h.entry("outil", "Outil", h.home.path("outil"));
         },
         "outil", false, "outil"},
        {"a folder named after nothing of the app",
         [](BundleHome& h) {
             h.program(".local/opt/stuff/run");
             return h.entry("outil", "Outil", h.home.path(".local/opt/stuff/run"));
         },
         ".local/opt/stuff/run", false, "run"},
        {"a program of /usr/bin",
         [](BundleHome& h) {
             // The launcher is the user's but the program is the system's, and that is enough for
             // the entry not to be listed.
             h.program(h.system("bin/outil"));
             return h.entry("outil", "Outil", "outil");
         },
         std::nullopt},
        {"a program that does not exist",
         [](BundleHome& h) { return h.entry("outil", "Outil", h.home.path("nowhere/outil")); }, std::nullopt},
        {"Exec with env and quotes",
         [](BundleHome& h) {
             h.program("Apps/My Outil/outil");
             // The program is the first word after env and its assignment. The quotes keep "My
             // Outil" in one piece; split at the space, the path would name nothing.
             return h.entry("outil", "My Outil",
                            "env GDK_BACKEND=x11 \"" + h.home.path("Apps/My Outil/outil") + "\" --flag %f");
         },
         "Apps/My Outil", true, "outil"},
        {"an AppImage by its name",
         [](BundleHome& h) {
             // The content is the default script, so only the file name can give it away as an
             // AppImage.
             h.program("Applications/Outil-2.0-x86_64.AppImage");
             return h.entry("outil", "Outil", h.home.path("Applications/Outil-2.0-x86_64.AppImage"));
         },
         "Applications/Outil-2.0-x86_64.AppImage", true, "Outil-2.0-x86_64"},
        {"an AppImage by its mark",
         [](BundleHome& h) {
             // Here the name says nothing and only the leading bytes tell.
             h.program("Applications/outil.run", appImageMark);
             return h.entry("appimagekit-outil", "Outil", h.home.path("Applications/outil.run"));
         },
         "Applications/outil.run", true, "outil.run"},
        {"a per-user Flatpak",
         [](BundleHome& h) {
             // No program is written: Exec names the flatpak command outside the fixture, so the
             // bundle has to come from the app id.
             h.home.mkdir(".local/share/flatpak/app/org.example.Flat/current");
             return h.entry("org.example.Flat", "Flat", "/usr/bin/flatpak run org.example.Flat",
                            "X-Flatpak=org.example.Flat\n", ".local/share/flatpak/exports/share/applications");
         },
         ".local/share/flatpak/app/org.example.Flat", false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new home for each row, because rows reuse the same ids and paths, and a leftover such
        // as Beta's entry would change the next result.
        BundleHome h;
        const QString location = row.setUp(h);
        LinuxApps apps(h.roots());
        const std::optional<Apps::Bundle> bundle = apps.bundle(location);
        if (!row.bundle) {
            EXPECT_FALSE(bundle.has_value());
            continue;
        }
        // Fatal, because the lines below dereference the bundle; the remaining rows are then
        // skipped.
        ASSERT_TRUE(bundle.has_value());
        EXPECT_EQ(bundle->path, h.home.path(*row.bundle));
        EXPECT_EQ(bundle->movable, row.movable);
        EXPECT_EQ(bundle->otherName, row.otherName);
        EXPECT_EQ(bundle->folder, row.folder);
        EXPECT_EQ(bundle->root, h.home.home());
        ASSERT_FALSE(bundle->entries.isEmpty());
        EXPECT_EQ(bundle->entries.front(), location);
    }
}

TEST(AppBundleRules, TheBundleTakesEveryLauncherOfTheUsersFolderThatStartsIt)
{
    BundleHome h;
    h.program(".local/opt/Outil/outil");
    h.program(".local/opt/Outil/outil-helper");
    // Written first, and "outil-helper.desktop" also sorts before "outil.desktop" since a hyphen
    // precedes a dot. The expected order therefore shows that the entry asked about leads the
    // list.
    const QString helper = h.entry("outil-helper", "Outil Helper", h.home.path(".local/opt/Outil/outil-helper"));
    const QString main = h.entry("outil", "Outil", h.home.path(".local/opt/Outil/outil"));
    LinuxApps apps(h.roots());
    const std::optional<Apps::Bundle> bundle = apps.bundle(main);
    ASSERT_TRUE(bundle);
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_EQ(bundle->entries, (QStringList{main, helper}));
}

TEST(AppBundleRules, SystemEntriesCountAsTheSystemsAndNeverMove)
{
    BundleHome h;
    h.program(h.system("bin/pad"));
    // Written by hand because entry() places its files under the home.
    const QString path = h.system("share/applications/org.example.Pad.desktop");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nName=Pad\nExec=pad\n");
    // Must come before LinuxApps reads the entry, or the text could still sit in QFile's buffer.
    file.close();
    LinuxApps apps(h.roots());
    const std::optional<Apps::Bundle> bundle = apps.bundle(path);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->folder, "/System/Applications");
    EXPECT_FALSE(bundle->movable);
    // Not an entry at all.
    EXPECT_FALSE(apps.bundle(h.home.path("Documents/nothing.desktop")));
}

TEST(AppBundleRules, LastUseIsTheProgramsAccessTimeAndLookingLeavesItAlone)
{
    BundleHome h;
    const QString program = h.program("Applications/outil.run", appImageMark);
    const QString location = h.entry("outil", "Outil", program);
    // An old access time, after the last change: any ordinary read would move it.
    const QDateTime used = QDateTime::fromString("2025-03-04T10:00:00Z", Qt::ISODate);
    const QDateTime changed = QDateTime::fromString("2024-01-01T00:00:00Z", Qt::ISODate);
    // utimensat takes the access time first and the modification time second. Zero nanoseconds let
    // the whole seconds compare exactly later on.
    const timespec times[2] = {{time_t(used.toSecsSinceEpoch()), 0}, {time_t(changed.toSecsSinceEpoch()), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(program).constData(), times, 0), 0);

    LinuxApps apps(h.roots());
    const std::optional<Apps::Bundle> bundle = apps.bundle(location);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->path, program); // found by its mark: the file was read
    // Called before the check below, so that the check covers both bundle() and lastUsed().
    const std::optional<QDateTime> lastUsed = apps.lastUsed(*bundle);
    // The struct keyword is needed because a function has the same name; statvfs below is the same
    // case.
    struct statx st {};
    // Reading the metadata does not itself count as an access, so this shows what the two calls
    // left behind.
    ASSERT_EQ(::statx(AT_FDCWD, QFile::encodeName(program).constData(), 0, STATX_ATIME, &st), 0);
    EXPECT_EQ(int64_t(st.stx_atime.tv_sec), used.toSecsSinceEpoch());
    // The file system of the test may keep no access times; then there is no date at all.
    struct statvfs volume {};
    ASSERT_EQ(::statvfs(QFile::encodeName(program).constData(), &volume), 0);
    if (volume.f_flag & (ST_NOATIME | ST_RDONLY))
        EXPECT_FALSE(lastUsed);
    else
        EXPECT_EQ(lastUsed, used);
    // A bundle without a path has no program to ask, and must give no date.
    EXPECT_FALSE(apps.lastUsed(Apps::Bundle{}));
}
