/*
 * Exercises XdgAppFiles on real temporary folders: bounded reads, atomic writes, copies kept aside
 * and the choice of data folder. The fixture places that folder two levels below a fresh root, and
 * nothing exists there until dataFolder() is called, which path() and contents() do too. Two tests
 * do without the fixture: one changes the process's environment and application name and then
 * restores them, the other fills a small tmpfs.
 */
#include "Platform/Linux/Apps/XdgAppFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iostream>
#include <sys/mount.h>

namespace {

class XdgAppFilesTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    // Declared after root because its initializer uses it.
    XdgAppFiles files{root.filePath("share/Sorvel")};

    QString path(const QString& name) { return QDir(files.dataFolder()).filePath(name); }
    QByteArray contents(const QString& name)
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }
};

TEST_F(XdgAppFilesTest, CreatesTheDataFolderWithItsParents)
{
    // Must come before any call to dataFolder() or path(), since either creates the folder.
    EXPECT_FALSE(QDir(root.filePath("share")).exists());
    EXPECT_EQ(files.dataFolder(), root.filePath("share/Sorvel"));
    EXPECT_TRUE(QDir(root.filePath("share/Sorvel")).exists());
}

TEST_F(XdgAppFilesTest, TellsAMissingFileFromARead)
{
    EXPECT_EQ(files.read(path("history.json")).status, AppFiles::Read::Status::missing);
    ASSERT_TRUE(files.writeAtomically(path("history.json"), "[1]"));
    const AppFiles::Read read = files.read(path("history.json"));
    EXPECT_EQ(read.status, AppFiles::Read::Status::ok);
    EXPECT_EQ(read.data, "[1]");
    // A folder where the file should be cannot be read as one.
    QDir(files.dataFolder()).mkdir("folder.json");
    EXPECT_EQ(files.read(path("folder.json")).status, AppFiles::Read::Status::failed);
}

TEST_F(XdgAppFilesTest, ReplacesAFileWholeAndLeavesNoTemporaryBehind)
{
    ASSERT_TRUE(files.writeAtomically(path("history.json"), "[1,2,3]"));
    ASSERT_TRUE(files.writeAtomically(path("history.json"), "[]"));
    EXPECT_EQ(contents("history.json"), "[]");
    // Hidden entries are listed too, so a temporary with a dot name would also fail this.
    EXPECT_EQ(QDir(files.dataFolder()).entryList(QDir::Files | QDir::Hidden), QStringList({"history.json"}));
}

TEST_F(XdgAppFilesTest, AFailedWriteLeavesTheOldFile)
{
    ASSERT_TRUE(files.writeAtomically(path("history.json"), "[1]"));
    // Fails because the parent folder does not exist: writeAtomically creates none.
    EXPECT_FALSE(files.writeAtomically(path("missing-folder/history.json"), "[2]"));
    EXPECT_EQ(contents("history.json"), "[1]");
}

TEST_F(XdgAppFilesTest, KeepsFilesAsideUnderFreeNamesWithoutReplacingAny)
{
    EXPECT_TRUE(files.keepAside(path("history.json"))) << "nothing to keep";

    // Each round writes different bytes, so the contents show which copy took which name: the
    // plain "-unreadable" first, then numbers from 2.
    ASSERT_TRUE(files.writeAtomically(path("history.json"), "premier"));
    ASSERT_TRUE(files.keepAside(path("history.json")));
    ASSERT_TRUE(files.writeAtomically(path("history.json"), "second"));
    ASSERT_TRUE(files.keepAside(path("history.json")));
    ASSERT_TRUE(files.writeAtomically(path("history.json"), "troisième"));
    ASSERT_TRUE(files.keepAside(path("history.json")));

    EXPECT_EQ(contents("history-unreadable.json"), "premier");
    EXPECT_EQ(contents("history-unreadable-2.json"), "second");
    EXPECT_EQ(contents("history-unreadable-3.json"), "troisième");
    EXPECT_EQ(contents("history.json"), "troisième") << "a copy: the file itself stays";
}

// The app's own name names its folder in the user's data home.
TEST(XdgAppFilesFolder, FollowsTheDataHomeAndTheAppName)
{
    QTemporaryDir home;
    // A null array means the variable was unset, an empty one that it was set to nothing; the
    // restore below needs that difference.
    const QByteArray savedHome = qgetenv("XDG_DATA_HOME");
    const QString savedName = QCoreApplication::applicationName();
    qputenv("XDG_DATA_HOME", home.path().toUtf8());

    QCoreApplication::setApplicationName(QStringLiteral("Sorvel"));
    EXPECT_EQ(XdgAppFiles().dataFolder().toStdString(), home.filePath("Sorvel").toStdString());
    EXPECT_TRUE(QDir(home.filePath("Sorvel")).exists());

    QCoreApplication::setApplicationName(savedName);
    if (savedHome.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", savedHome);
}

} // namespace

namespace {

// A file larger than any of ours is refused without being read whole; so is anything not a plain file.
TEST_F(XdgAppFilesTest, ReadsOnlyPlainFilesOfABoundedSize)
{
    QFile big(path("history.json"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte over is the smallest size refused; the resize below to exactly the limit shows that
    // the limit itself is still read.
    ASSERT_TRUE(big.resize(XdgAppFiles::maxReadSize + 1)); // sparse: costs the disk nothing
    big.close();
    EXPECT_EQ(files.read(path("history.json")).status, AppFiles::Read::Status::failed);
    ASSERT_TRUE(QFile::resize(path("history.json"), XdgAppFiles::maxReadSize));
    EXPECT_EQ(files.read(path("history.json")).data.size(), XdgAppFiles::maxReadSize);

    // The device reports a size of 0 yet yields bytes without end, so a size check alone would not
    // stop a read of it.
    ASSERT_TRUE(QFile::link("/dev/zero", path("zero.json")));
    EXPECT_EQ(files.read(path("zero.json")).status, AppFiles::Read::Status::failed);
    // The target was just read successfully, so this refusal can only come from the link.
    ASSERT_TRUE(QFile::link(path("history.json"), path("link.json")));
    EXPECT_EQ(files.read(path("link.json")).status, AppFiles::Read::Status::failed) << "a link is never followed";
}

// The real thing where the machine lets the test mount a small file system: the disk fills up, the
// journal keeps its bytes, and no temporary or partial copy stays behind.
TEST(XdgAppFilesOnASmallDisk, AFullFileSystemNeverShortensTheFile)
{
    QTemporaryDir mountPoint;
    // Mounting needs privileges; without them the test returns early and passes.
    if (::mount("tmpfs", QFile::encodeName(mountPoint.path()).constData(), "tmpfs", 0, "size=64k") != 0) {
        std::cout << "no tmpfs here; the injected full disk of the journal suite stands in\n";
        return;
    }
    {
        // This scope closes the files before the unmount: one still open, such as kept, would keep
        // the file system busy.
        XdgAppFiles files(mountPoint.path());
        const QString journal = mountPoint.filePath("history.json");
        ASSERT_TRUE(files.writeAtomically(journal, "[\"les entrées\"]"));
        QFile filler(mountPoint.filePath("filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        // 64 KiB holds 16 blocks of 4096 bytes and the journal already takes one, so at most 15 of
        // these fit.
        const QByteArray block(4096, 'x');
        // QFile buffers, so a full write() proves little; flush() is what meets the full disk and
        // ends the loop.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();

        // Needs two more blocks while the closed filler still occupies the space.
        EXPECT_FALSE(files.writeAtomically(journal, QByteArray(8192, 'y')));
        EXPECT_FALSE(files.keepAside(journal)) << "no room for a copy: the file stays where it is";
        QFile kept(journal);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "[\"les entrées\"]");
        EXPECT_EQ(QDir(mountPoint.path()).entryList(QDir::Files), QStringList({"filler", "history.json"}));
    }
    ::umount(QFile::encodeName(mountPoint.path()).constData());
}

} // namespace
