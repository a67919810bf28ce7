/*
 * Runs a separate uninstall client against a throwaway home on a private desktop, then checks what
 * it printed and what it left on disk. The home is filled first, inodes and snapshots are taken
 * before any process starts, and the probe app must be running before the client receives its
 * process id. Once the client has ended, files must be back with the same inodes, bystanders
 * unchanged, and the journal must hold two undone entries.
 */
#include "TestPaths.h"
#include "Stores/HistoryFile.h"
#include "FixtureHome.h"
#include "Inodes.h"
#include "PrivateDesktop.h"
#include "WaitUntil.h"

#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Every name under a tree with its inode and contents.
QStringList snapshot(const QString& root)
{
    // The inode is part of each line, so a file replaced by an identical copy still shows up as a
    // change. Folders and files that cannot be opened get empty contents.
    QStringList lines;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        const QByteArray contents = QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        lines << path + ' ' + QString::number(inodeOf(path)) + ' ' + QString::fromUtf8(contents);
    }
    // QDirIterator promises no order, so two snapshots compare equal only once sorted.
    lines.sort();
    return lines;
}

// The id names the file and the window class, and may differ from the shown name, as in "probe"
// and "Probe". A failed ASSERT leaves this helper only, not the test.
void writeEntry(const FixtureHome& home, const QString& id, const QString& name, const QString& exec)
{
    home.mkdir(".local/share/applications");
    QFile file(home.path(".local/share/applications/" + id + ".desktop"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(("[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\nStartupWMClass=" + id + "\n").toUtf8());
}

// On a private X server with its window manager, over a fixture home: a running app is quit from
// the dialog, moved to the Trash with its leftovers and brought back by the journal's undo; a second
// one comes back through the toast's "Restaurer". Nothing outside the apps' own files moves.
TEST(UninstallEndToEnd, QuitTrashUndoAndRestoreOnARealDesktop)
{
    PrivateDesktop desktop(QSize(1024, 900), false);
    ASSERT_TRUE(desktop.isReady()) << desktop.failure().toStdString();
    QProcessEnvironment env = desktop.environment();

    FixtureHome home;
    // Probe: the test client copied into a folder of its own, with its entry and leftovers.
    const QString probe = home.path(".local/opt/Probe/probe");
    // QFile::copy creates no folders and refuses an existing target, so the folder must be made
    // first.
    home.mkdir(".local/opt/Probe");
    ASSERT_TRUE(QFile::copy(QStringLiteral(SORVEL_TEST_CLIENT), probe));
    ::chmod(QFile::encodeName(probe).constData(), 0755);
    writeEntry(home, "probe", "Probe", probe + " probe Probe");
    // The leftovers use the name in both spellings, "Probe" and "probe", and the autostart file
    // adds a suffix to the id.
    home.put(".config/Probe/settings.ini", 100);
    home.put(".cache/probe/cache.bin", 3000);
    home.put(".local/state/probe/log/probe.log", 200);
    home.put(".config/autostart/probe.tray.desktop", 50);
    // Outil: a program in its own folder.
    const QString outil = home.put(".local/opt/Outil/outil", 2000);
    ::chmod(QFile::encodeName(outil).constData(), 0755);
    writeEntry(home, "outil", "Outil", outil);
    home.put(".cache/Outil/data.bin", 4000);
    // What must never move.
    home.put("Documents/keep/notes.txt", 10);
    // Placed beside the probe's own settings folder, to show that the neighbour stays.
    home.put(".config/other/keep.ini", 10);
    home.writeFile("sentinel.txt", "outside");
    const QStringList documentsBefore = snapshot(home.path("Documents"));
    const QStringList otherBefore = snapshot(home.path(".config/other"));
    const QString shots = QStringLiteral(SORVEL_TEST_OUTPUT "/uninstall");
    QDir().mkpath(shots);
    // A rename within one file system keeps the inode and a copy gets a new one, so comparing it
    // later proves the very same file came back.
    const ino_t probeInode = inodeOf(probe);
    const ino_t folderInode = inodeOf(home.path(".local/opt/Probe"));

    // Every base folder points into the fixture; one left out could lead the client to the folders
    // of the user running the test.
    env.insert("HOME", home.home());
    env.insert("XDG_DATA_HOME", home.path(".local/share"));
    env.insert("XDG_CACHE_HOME", home.path(".cache"));
    env.insert("XDG_CONFIG_HOME", home.path(".config"));
    env.insert("XDG_STATE_HOME", home.path(".local/state"));
    QProcess running;
    running.setProcessEnvironment(env);
    running.start(probe, {"probe", "Probe"});
    ASSERT_TRUE(running.waitForStarted());
    // An early exit also ends the wait, so a probe that fails to start up does not use the whole
    // time limit.
    ASSERT_TRUE(waitUntil([&] { return running.canReadLine() || running.state() == QProcess::NotRunning; }, 20000));

    QProcess client;
    client.setProcessEnvironment(env);
    client.start(QStringLiteral(SORVEL_UNINSTALL_CLIENT), {home.home(), shots, QString::number(running.processId())});
    ASSERT_TRUE(client.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return client.state() == QProcess::NotRunning; }, 100000));
    const QString output = QString::fromUtf8(client.readAllStandardOutput());
    // Stopped before the exit code is asserted, so that a failed client does not leave the probe
    // running.
    PrivateXServer::stop(running);
    ASSERT_EQ(client.exitCode(), 0) << output.toStdString() << client.readAllStandardError().toStdString();

    // Each line is looked for anywhere in the output; their order is not checked.
    for (const char* line : {"LISTED 2", "WARNING Probe est ouvert : quittez-le d'abord.", "PARTS 5",
                             "TOAST Probe est dans la corbeille", "STILL_LISTED no", "TRASHINFO yes",
                             "ENTRY Probe désinstallée", "UNDONE", "TOAST Outil est dans la corbeille",
                             "TOAST Outil a été restaurée"})
        EXPECT_TRUE(output.contains(QString::fromUtf8(line))) << line << "\n" << output.toStdString();

    // Everything back where it was, as the same files; the Trash holds nothing of it.
    EXPECT_EQ(inodeOf(probe), probeInode);
    EXPECT_EQ(inodeOf(home.path(".local/opt/Probe")), folderInode);
    for (const char* back : {".local/share/applications/probe.desktop", ".config/Probe/settings.ini",
                             ".cache/probe/cache.bin", ".local/state/probe/log/probe.log",
                             ".config/autostart/probe.tray.desktop", ".local/opt/Outil/outil",
                             ".local/share/applications/outil.desktop", ".cache/Outil/data.bin"})
        EXPECT_TRUE(QFileInfo::exists(home.path(back))) << back;
    EXPECT_TRUE(QDir(home.path(".local/share/Trash/info")).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(snapshot(home.path("Documents")), documentsBefore);
    EXPECT_EQ(snapshot(home.path(".config/other")), otherBefore);
    EXPECT_TRUE(QFileInfo::exists(home.root() + "/sentinel.txt"));

    QFile journal(home.path(".local/share/Sorvel/history.json"));
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    const std::vector<HistoryEntry> entries = HistoryFile::decode(journal.readAll()).entries;
    ASSERT_EQ(entries.size(), 2u);
    for (const HistoryEntry& entry : entries) {
        EXPECT_TRUE(entry.undone) << entry.title.toStdString();
        ASSERT_TRUE(entry.undo);
    }
    // The journal's order is not assumed: the probe's entry is found by its title.
    const HistoryEntry& probeEntry = entries[0].title.startsWith("Probe") ? entries[0] : entries[1];
    const auto& moves = std::get<HistoryEntry::Undo::RestoreFiles>(probeEntry.undo->value).moves;
    // Guards the two indexed reads below; more moves may follow for the leftovers. The program's
    // folder comes first, then its desktop entry.
    ASSERT_GE(moves.size(), 2u);
    EXPECT_EQ(moves[0].original, home.path(".local/opt/Probe"));
    EXPECT_EQ(moves[1].original, home.path(".local/share/applications/probe.desktop"));
    EXPECT_TRUE(QFileInfo::exists(shots + "/end-to-end-trashed.png"));
}

} // namespace
