/*
 * Exercises the listing and switching of autostart entries in a temporary tree that stands in for
 * the user's config home and two system folders. Entries are looked up by file name, the user's
 * folder first, so a user file decides over a system namesake whatever it contains. Switching a
 * system entry off writes a hidden namesake in the user's folder, and switching it on removes that
 * again; the system file is not touched. The program's own entry goes through separate calls and
 * is left out of the list. Several tests compare files byte by byte, since edits must preserve
 * what they do not concern.
 */
#include "Platform/Linux/Apps/DesktopEntry.h"
#include "Platform/Linux/Apps/DesktopEntryEdit.h"
#include "Platform/Linux/Services/LinuxStartupItems.h"
#include "WithoutFileCapabilities.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace {

// The extra text lands at the end of the main group, unless it opens another group itself. The
// name is inserted as it is, so a caller can add further lines through it, as with
// "Alpha\nName[fr]=Alpha fr".
QByteArray entry(const QByteArray& extra, const QByteArray& name = "Outil")
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=outil\n" + extra;
}

// A config home and two system folders, each with its autostart folder.
class LinuxStartupItemsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString user() const { return dir.path() + "/home/autostart"; }
    QString first() const { return dir.path() + "/etc/autostart"; }
    QString second() const { return dir.path() + "/vendor/autostart"; }

    // Gives a fresh object over the same folders, passing the config home, the system folders in
    // order of precedence, the data folder, the current desktops, the program's path and the text
    // of its own entry.
    LinuxStartupItems items(const QStringList& desktops = {"GNOME"}, const QString& executable = "/usr/bin/sorvel")
    {
        return LinuxStartupItems({dir.path() + "/home", {dir.path() + "/etc", dir.path() + "/vendor"},
                                  {dir.path() + "/share"}, desktops, executable,
                                  "[Desktop Entry]\nType=Application\nName=Sorvel\nExec=sorvel\nIcon=sorvel\n"});
    }
    // Creates missing parent folders and truncates an existing file. The bytes reach the disk when
    // f closes on return, so callers can read them straight away.
    void write(const QString& path, const QByteArray& text)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Gives paths relative to the temporary folder, without the leading slash. A failed listing
    // looks the same as an empty one here, so a test that cares about the difference has to call
    // loginItems itself.
    QStringList paths(LinuxStartupItems& i)
    {
        QStringList list;
        const auto listed = i.loginItems();
        if (listed) {
            for (const LoginItemInfo& item : *listed)
                list << item.path.mid(dir.path().size() + 1);
        }
        return list;
    }
    // Every file of the tree with its bytes, to show a round trip left nothing behind.
    QMap<QString, QByteArray> tree()
    {
        QMap<QString, QByteArray> files;
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString p = it.next();
            QFile f(p);
            f.open(QIODevice::ReadOnly);
            files.insert(p, f.readAll());
        }
        return files;
    }
};

// A pipe named like an entry blocked the listing for good, and a link to /dev/zero filled memory: both
// are passed over at once, with a file too large to be an entry, and the real entries are listed.
TEST_F(LinuxStartupItemsTest, HostileFilesInTheFoldersArePassedOverAtOnce)
{
    write(user() + "/good.desktop", entry("", "Bon"));
    // Opening a pipe for reading blocks until someone opens it for writing, and nobody does so
    // here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(user() + "/x.desktop").constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", user() + "/zero.desktop"));
    write(first() + "/other.desktop", entry("", "Autre"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(first() + "/y.desktop").constData(), 0600), 0);
    {
        QFile huge(first() + "/huge.desktop");
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        huge.write(entry(""));
        // The size is 3 GiB with hardly any disk space used. The cast matters because 3 << 30 does
        // not fit in an int.
        ASSERT_TRUE(huge.resize(qint64(3) << 30)); // sparse
    }
    auto listing = items();
    QStringList listed;
    // The listing runs on another thread so that a blocked read can be noticed. The loop allows
    // 500 waits of 10 ms, about five seconds, and "listed" is read after the thread has finished.
    QFuture<void> read = QtConcurrent::run([&] { listed = paths(listing); });
    for (int i = 0; i < 500 && !read.isFinished(); ++i)
        QThread::msleep(10);
    if (!read.isFinished()) {
        ADD_FAILURE() << "blocked";
        // A thread stuck in a read cannot be joined, and it holds references to locals of this
        // test. Ending the process at once avoids both waiting for it and unwinding under it.
        std::_Exit(1);
    }
    EXPECT_EQ(listed, QStringList({"home/autostart/good.desktop", "etc/autostart/other.desktop"}));
    // The reader refuses these files by itself too, not just the listing that calls it.
    EXPECT_FALSE(DesktopEntry::read(user() + "/x.desktop").has_value());
    EXPECT_FALSE(DesktopEntry::read(user() + "/zero.desktop").has_value());
}

TEST_F(LinuxStartupItemsTest, ListsWhatOpensAtLoginTheFirstFolderDecidingPerName)
{
    // Each row is a tree with a single entry, so the result is either that path or an empty list.
    // The malformed text is given with an explicit length because it starts with a zero byte,
    // where a plain C string would end.
    const struct {
        const char* what;
        const char* file;      // under the temporary folder
        QByteArray text;
        QStringList desktops;
        bool listed;
    } rows[] = {
        {"a plain system entry", "etc/autostart/a.desktop", entry(""), {"GNOME"}, true},
        {"hidden", "etc/autostart/a.desktop", entry("Hidden=true\n"), {"GNOME"}, false},
        {"switched off the GNOME way", "etc/autostart/a.desktop", entry("X-GNOME-Autostart-enabled=false\n"), {"GNOME"}, false},
        {"only in GNOME under ubuntu:GNOME", "etc/autostart/a.desktop", entry("OnlyShowIn=GNOME;\n"), {"ubuntu", "GNOME"}, true},
        {"only in KDE", "etc/autostart/a.desktop", entry("OnlyShowIn=KDE;\n"), {"GNOME"}, false},
        {"only in GNOME with no desktop named", "etc/autostart/a.desktop", entry("OnlyShowIn=GNOME;\n"), {}, false},
        {"not in GNOME", "etc/autostart/a.desktop", entry("NotShowIn=GNOME;\n"), {"ubuntu", "GNOME"}, false},
        {"a TryExec that is missing", "etc/autostart/a.desktop", entry("TryExec=/nonexistent/tool\n"), {"GNOME"}, false},
        {"a TryExec that is there", "etc/autostart/a.desktop", entry("TryExec=/bin/sh\n"), {"GNOME"}, true},
        {"no Exec", "etc/autostart/a.desktop", "[Desktop Entry]\nType=Application\nName=A\n", {"GNOME"}, false},
        {"malformed", "etc/autostart/a.desktop", QByteArray("\x00\x01\xff binary", 11), {"GNOME"}, false},
        {"the own entry", "etc/autostart/sorvel.desktop", entry(""), {"GNOME"}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Starts from an empty folder, so that an entry from the previous row cannot affect this
        // one.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        write(dir.path() + "/" + row.file, row.text);
        auto i = items(row.desktops);
        EXPECT_EQ(paths(i), row.listed ? QStringList{row.file} : QStringList{});
    }

    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    // The first system folder decides for "a": the hidden namesake in the second one is not
    // consulted.
    write(first() + "/a.desktop", entry("", "Alpha\nName[fr]=Alpha fr"));
    write(second() + "/a.desktop", entry("Hidden=true\n"));
    write(second() + "/b.desktop", entry(""));
    write(user() + "/b.desktop", entry("Hidden=true\n"));          // the user hides the system one
    write(first() + "/c.desktop", entry("Hidden=true\n"));
    write(user() + "/c.desktop", entry(""));                       // the user's own replaces it
    write(user() + "/d.desktop", "garbage");                       // a malformed user file still hides
    write(second() + "/d.desktop", entry(""));
    write(user() + "/" + QString::fromUtf8("\xc3\xa9t\xc3\xa9.desktop"), entry(""));
    // Without the .desktop suffix this is not an entry, although its content is valid.
    write(user() + "/x", entry(""));
    {
        // The byte 0xff is not valid UTF-8, so this name would not survive a QString. The file is
        // therefore created through C stdio from raw bytes, and the listing has to pass over it.
        const QByteArray bad = QFile::encodeName(user()) + "/bad\xff.desktop";
        const QByteArray text = entry("");
        FILE* f = std::fopen(bad.constData(), "w");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.constData(), 1, size_t(text.size()), f);
        std::fclose(f);
    }
    auto i = items();
    // The user's entries come before the system ones. Of the four shared names, "b" and "d" vanish
    // behind the user's files, "c" comes from the user and "a" from the first system folder.
    EXPECT_EQ(paths(i), (QStringList{"home/autostart/c.desktop", QString::fromUtf8("home/autostart/\xc3\xa9t\xc3\xa9.desktop"),
                                     "etc/autostart/a.desktop"}));
    // The localised name is expected to win over the plain "Alpha".
    EXPECT_EQ(i.loginItems()->back().name, "Alpha fr");
    // Qt cannot name that file to remove it with the folder.
    std::remove((QFile::encodeName(user()) + "/bad\xff.desktop").constData());
}

TEST_F(LinuxStartupItemsTest, AnUnreadableUserFolderGivesNoList)
{
    write(user() + "/a.desktop", entry(""));
    // Without read permission the folder exists but cannot be listed, which must not be mistaken
    // for an empty one.
    QFile::setPermissions(user(), QFileDevice::WriteOwner);
    // On Linux a process holding file capabilities, such as one run as root, reads past permission
    // bits, and the folder would then be listed after all.
    withoutFileCapabilities([&] { EXPECT_FALSE(items().loginItems().has_value()); });
    // The permissions are restored because the folder could not be emptied and removed without
    // them.
    QFile::setPermissions(user(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir(user()).removeRecursively();
    EXPECT_EQ(items().loginItems()->size(), 0u); // no folder at all: nothing, but listed
}

TEST_F(LinuxStartupItemsTest, OffThenOnLeavesTheTreeAsItWas)
{
    // CRLF line ends, a leading comment and a missing final newline are there to show that the
    // user's copy keeps the original bytes.
    write(first() + "/sys.desktop", "# kept\r\n[Desktop Entry]\r\nType=Application\r\nName=Sys\r\nName[de]=S\r\nExec=sys");
    // The Hidden key of the action group does not belong to the main group and must survive both
    // edits.
    write(user() + "/mine.desktop", entry("X-Other=1\n[Action x]\nHidden=false\n"));
    const auto before = tree();
    auto i = items();
    for (const char* path : {"/etc/autostart/sys.desktop", "/home/autostart/mine.desktop"}) {
        SCOPED_TRACE(path);
        // The name "x" matches neither entry, so the path alone has to identify the item.
        const LoginItemInfo item{"x", dir.path() + path, false};
        ASSERT_TRUE(i.setLoginItemEnabled(item, false));
        EXPECT_EQ(paths(i).count(QString(path).mid(1)), 0);
        ASSERT_TRUE(i.setLoginItemEnabled(item, true));
        // The two entries take different ways back: the system one by removing the user's copy,
        // the user's own by undoing the edit within the file.
        EXPECT_EQ(tree(), before);
    }
    QFile override(user() + "/sys.desktop");
    ASSERT_TRUE(i.setLoginItemEnabled({"x", first() + "/sys.desktop", false}, false));
    ASSERT_TRUE(override.open(QIODevice::ReadOnly));
    // The new line stands directly below the group header and takes over the file's CRLF.
    EXPECT_EQ(override.readAll(), "# kept\r\n[Desktop Entry]\r\nHidden=true\r\nType=Application\r\nName=Sys\r\nName[de]=S\r\nExec=sys");
    EXPECT_EQ(QFileInfo(user()).permissions() & 0x0077, 0); // the folder it made is the user's alone
}

TEST_F(LinuxStartupItemsTest, ALinkedEntryIsReplacedAndItsTargetKept)
{
    write(dir.path() + "/elsewhere/t.desktop", entry(""));
    QDir().mkpath(user());
    ASSERT_TRUE(QFile::link(dir.path() + "/elsewhere/t.desktop", user() + "/t.desktop"));
    auto i = items();
    ASSERT_TRUE(i.setLoginItemEnabled({"t", user() + "/t.desktop", false}, false));
    // Writing through the link would have changed a file outside the autostart folder. The link is
    // replaced by a regular file instead.
    EXPECT_FALSE(QFileInfo(user() + "/t.desktop").isSymLink());
    QFile target(dir.path() + "/elsewhere/t.desktop");
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), entry(""));
}

TEST_F(LinuxStartupItemsTest, PathsOutsideTheAutostartFoldersTouchNothing)
{
    write(first() + "/a.desktop", entry(""));
    write(first() + "/sub/b.desktop", entry(""));
    write(dir.path() + "/etc/c.desktop", entry(""));
    const auto before = tree();
    auto i = items();
    // These cover a step up with "..", a subfolder, a trailing slash, a name that is nothing but
    // the suffix, and folders that are not autostart ones. Several lead to existing files, so the
    // refusal cannot come from a missing file. Both directions are tried, as each could write or
    // remove something.
    for (const QString& path : {QString("/etc/passwd"), first() + "/../c.desktop", first() + "/sub/b.desktop",
                                first() + "/a.desktop/", user() + "/.desktop", dir.path() + "/etc/c.desktop"}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(i.setLoginItemEnabled({"a", path, false}, false));
        EXPECT_FALSE(i.setLoginItemEnabled({"a", path, false}, true));
        EXPECT_EQ(tree(), before);
    }
}

TEST_F(LinuxStartupItemsTest, EditsKeepEveryOtherByte)
{
    // Hidden=true goes right below the header with the line end used by the text. When the header
    // is the last line, the line break goes before the new line, so the text still ends without
    // one. Of two Hidden keys in the main group one remains, also when written with spaces around
    // the equals sign, while the one in another group stays.
    const struct {
        const char* what;
        QByteArray text;
        QByteArray hidden;
    } rows[] = {
        {"line feeds", "[Desktop Entry]\nName=A\n", "[Desktop Entry]\nHidden=true\nName=A\n"},
        {"CRLF", "[Desktop Entry]\r\nName=A\r\n", "[Desktop Entry]\r\nHidden=true\r\nName=A\r\n"},
        {"no final newline", "[Desktop Entry]\nName=A", "[Desktop Entry]\nHidden=true\nName=A"},
        {"header last", "# c\n[Desktop Entry]", "# c\n[Desktop Entry]\nHidden=true"},
        {"two Hidden and comments", "# c\n[Desktop Entry]\nHidden=false\n# d\nHidden = no\n[Other]\nHidden=x\n",
         "# c\n[Desktop Entry]\nHidden=true\n# d\n[Other]\nHidden=x\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        bool ok = false;
        EXPECT_EQ(DesktopEntryEdit::hide(row.text, &ok), row.hidden);
        EXPECT_TRUE(ok);
        // The round trip holds just for texts that had no Hidden line before; hide replaces such
        // lines and show cannot bring back their old values.
        if (!row.text.contains("Hidden")) {
            EXPECT_EQ(DesktopEntryEdit::show(row.hidden), row.text);
        }
    }
    // Starts as true, so that the false checked below must have been set by hide. A text without
    // the main group comes back unchanged.
    bool ok = true;
    EXPECT_EQ(DesktopEntryEdit::hide("[Other]\nA=b\n", &ok), "[Other]\nA=b\n");
    EXPECT_FALSE(ok);
    // Showing an entry also drops the GNOME switch where it says false, and keeps the line that
    // says true.
    EXPECT_EQ(DesktopEntryEdit::show("[Desktop Entry]\nX-GNOME-Autostart-enabled=false\nX-GNOME-Autostart-enabled=true\n"),
              "[Desktop Entry]\nX-GNOME-Autostart-enabled=true\n");
}

TEST_F(LinuxStartupItemsTest, TheOwnEntryStartsThisProgramWhateverItsPath)
{
    using Status = StartupItems::OwnStatus;
    // The first path has a space, which would split an unquoted command. The second has a quote, a
    // dollar sign, a backslash, a backtick and a percent sign, which have a special meaning in an
    // Exec line.
    for (const QString& program : {QString("/opt/Mon outil/sorvel"), QString("/opt/a\"b$c\\d`e/100%/sorvel")}) {
        SCOPED_TRACE(program.toStdString());
        auto i = items({"GNOME"}, program);
        EXPECT_EQ(i.ownItemStatus(), Status::disabled);
        // setOwnItem returns an error if there is one, so an empty result means success.
        EXPECT_FALSE(i.setOwnItem(true).has_value());
        EXPECT_EQ(i.ownItemStatus(), Status::enabled);
        const auto read = DesktopEntry::read(user() + "/sorvel.desktop");
        ASSERT_TRUE(read.has_value());
        QString exec = *read->value("Exec");
        // A percent sign starts a field code in Exec and is written doubled, so "100%%" is turned
        // back into "100%" before the arguments are compared.
        exec.replace("%%", "%");
        // A list of one argument shows that the path was neither split nor altered by quoting.
        EXPECT_EQ(DesktopEntry::execArguments(exec), QStringList{program});
        EXPECT_TRUE(i.loginItems()->empty()); // never listed as a login item
        EXPECT_FALSE(i.setOwnItem(false).has_value());
        EXPECT_EQ(i.ownItemStatus(), Status::disabled);
        EXPECT_FALSE(QFile::exists(user() + "/sorvel.desktop"));
    }
    // A system namesake that opens is hidden for this user.
    write(first() + "/sorvel.desktop", entry(""));
    auto i = items();
    EXPECT_EQ(i.ownItemStatus(), Status::enabled);
    // With no system namesake, as in the loop above, switching off deletes the file. Here deletion
    // would let the system entry open again, so a hidden override is written instead.
    EXPECT_FALSE(i.setOwnItem(false).has_value());
    EXPECT_EQ(i.ownItemStatus(), Status::disabled);
    EXPECT_TRUE(DesktopEntry::read(user() + "/sorvel.desktop")->boolean("Hidden"));
}

TEST_F(LinuxStartupItemsTest, TheOwnEntryPassesTheValidator)
{
    auto i = items({"GNOME"}, "/opt/Mon outil/sorvel");
    ASSERT_FALSE(i.setOwnItem(true).has_value());
    // The tool is required: without it the test fails rather than being skipped.
    ASSERT_TRUE(QFile::exists("/usr/bin/desktop-file-validate"));
    QProcess validate;
    validate.start("/usr/bin/desktop-file-validate", {user() + "/sorvel.desktop"});
    ASSERT_TRUE(validate.waitForFinished(10000));
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().toStdString();
}

} // namespace

// A write of the user's override cut short (by a kill, a power cut) left it empty or without its
// group: the system entry reads as switched off by the user, and switching it back on removes that
// namesake and nothing else. A namesake that says something of its own is never removed.
TEST_F(LinuxStartupItemsTest, AnEmptyOrCutOverrideReadsAsOffAndCanBeSwitchedOn)
{
    // The last field says whether switching the system entry on may delete the user's namesake.
    // That holds for unreadable or merely hidden content, but not for a working entry of the
    // user's own.
    const struct {
        const char* what;
        QByteArray override;
        bool removable;
    } rows[] = {
        {"empty", "", true},
        {"cut in its first line", "# kept\r\n[Desktop En", true},
        {"binary", QByteArray("\0\x01\x02", 3), true},
        {"hidden", "[Desktop Entry]\nHidden=true\n", true},
        {"the user's own entry", entry("", "Mon outil"), false},
    };
    write(first() + "/sys.desktop", entry("", "Sys"));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        write(user() + "/sys.desktop", row.override);
        auto i = items();
        const bool own = !row.removable;
        // Before the switch, the user's working entry is listed in place of the system one, while
        // a damaged or hidden namesake leaves neither in the list.
        EXPECT_EQ(paths(i).contains("home/autostart/sys.desktop"), own);
        EXPECT_FALSE(paths(i).contains("etc/autostart/sys.desktop")) << "the user's namesake decides";
        // For the user's own entry the call reports failure and the file stays. In the other rows
        // it succeeds, the namesake disappears and the system entry is listed again.
        EXPECT_EQ(i.setLoginItemEnabled({"Sys", first() + "/sys.desktop", false}, true), row.removable);
        EXPECT_EQ(QFileInfo::exists(user() + "/sys.desktop"), own);
        EXPECT_EQ(paths(i).contains("etc/autostart/sys.desktop"), row.removable);
        // The last row leaves the user's own entry behind, which would otherwise stand in the way
        // of the switching off below.
        QFile::remove(user() + "/sys.desktop");
    }
    // Switched off again, the override is whole on the disk and nothing is left beside it.
    auto i = items();
    ASSERT_TRUE(i.setLoginItemEnabled({"Sys", first() + "/sys.desktop", false}, false));
    // Hidden files are included, so a temporary file left over from writing the override would
    // show up here.
    EXPECT_EQ(QDir(user()).entryList(QDir::Files | QDir::Hidden), QStringList{"sys.desktop"});
    QFile override(user() + "/sys.desktop");
    ASSERT_TRUE(override.open(QIODevice::ReadOnly));
    EXPECT_TRUE(DesktopEntry::parse(override.readAll()).boolean(QStringLiteral("Hidden")));
}
