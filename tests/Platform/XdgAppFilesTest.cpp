#include "Platform/Linux/XdgAppFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class XdgAppFilesTest : public ::testing::Test {
protected:
    QTemporaryDir root;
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
    EXPECT_EQ(QDir(files.dataFolder()).entryList(QDir::Files | QDir::Hidden), QStringList({"history.json"}));
}

TEST_F(XdgAppFilesTest, AFailedWriteLeavesTheOldFile)
{
    ASSERT_TRUE(files.writeAtomically(path("history.json"), "[1]"));
    EXPECT_FALSE(files.writeAtomically(path("missing-folder/history.json"), "[2]"));
    EXPECT_EQ(contents("history.json"), "[1]");
}

TEST_F(XdgAppFilesTest, KeepsFilesAsideUnderFreeNamesWithoutReplacingAny)
{
    EXPECT_TRUE(files.keepAside(path("history.json"))) << "nothing to keep";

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
