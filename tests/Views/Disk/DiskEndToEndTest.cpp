/*
 * Runs the disk client as a separate process on a private X server, against a throwaway home
 * holding one big installer and one small cache file. The client does the trashing and the
 * restoring; the test waits for it to exit, then judges it by what it left behind: its printed
 * lines, the files in the home, the history journal and two pictures.
 */
#include "TestPaths.h"
#include "Stores/HistoryFile.h"
#include "FixtureHome.h"
#include "Inodes.h"
#include "PrivateDesktop.h"
#include "WaitUntil.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// On a private X server with its window manager: the disk screen's tile opens the review, which
// trashes a big installer and puts it back through the toast's "Restaurer".
TEST(DiskEndToEnd, TrashAndRestoreFromTheReviewScreen)
{
    PrivateDesktop desktop(QSize(1024, 800), false);
    ASSERT_TRUE(desktop.isReady()) << desktop.failure().toStdString();
    QProcessEnvironment env = desktop.environment();

    FixtureHome home;
    const QString iso = home.put("Downloads/setup.iso", 60'000'000);
    home.put(".cache/org.example.App/data.bin", 2'000'000);
    // Read before the client starts. A rename within one file system keeps the inode, so the equal
    // value checked later shows the same file came back, not a copy.
    const ino_t inode = inodeOf(iso);
    const QString shots = QStringLiteral(SORVEL_TEST_OUTPUT "/disk");
    QDir().mkpath(shots);
    // The XDG variables are set as well as HOME because inherited values would win over the
    // folders derived from HOME.
    env.insert("HOME", home.home());
    env.insert("XDG_DATA_HOME", home.path(".local/share"));
    env.insert("XDG_CACHE_HOME", home.path(".cache"));

    QProcess client;
    client.setProcessEnvironment(env);
    client.start(QStringLiteral(SORVEL_DISK_CLIENT), {home.home(), shots});
    ASSERT_TRUE(client.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return client.state() == QProcess::NotRunning; }, 90000));
    const QString output = QString::fromUtf8(client.readAllStandardOutput());
    // The output was drained into a string first, since reading the channel empties it and later
    // checks search the same text.
    ASSERT_EQ(client.exitCode(), 0) << output.toStdString() << client.readAllStandardError().toStdString();

    EXPECT_TRUE(output.contains("REVIEW 1\n")) << output.toStdString();
    EXPECT_TRUE(output.contains("TOAST 1 fichier mis à la corbeille · ")) << output.toStdString();
    EXPECT_TRUE(output.contains("TOAST Le fichier est revenu à sa place")) << output.toStdString();
    EXPECT_EQ(inodeOf(iso), inode);
    EXPECT_FALSE(QFileInfo::exists(home.path(".local/share/Trash/info/setup.iso.trashinfo")));
    EXPECT_FALSE(QFileInfo::exists(home.path(".local/share/Trash/files/setup.iso")));
    QFile journal(home.path(".local/share/Sorvel/history.json"));
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    const std::vector<HistoryEntry> entries = HistoryFile::decode(journal.readAll()).entries;
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].title, "Gros fichiers oubliés mis à la corbeille");
    // Undoing marks the entry and keeps it, so the journal still holds one entry with its list of
    // moves.
    EXPECT_TRUE(entries[0].undone);
    ASSERT_TRUE(entries[0].undo);
    const auto& moves = std::get<HistoryEntry::Undo::RestoreFiles>(entries[0].undo->value).moves;
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].original, iso);
    EXPECT_EQ(moves[0].trashed, home.path(".local/share/Trash/files/setup.iso"));
    EXPECT_TRUE(QFileInfo::exists(shots + "/end-to-end-disk.png"));
    EXPECT_TRUE(QFileInfo::exists(shots + "/end-to-end-trashed.png"));
}

} // namespace
