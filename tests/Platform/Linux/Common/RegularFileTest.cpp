/*
 * Builds a temporary folder holding a plain file, links, a pipe, an oversized file and a
 * directory, then reads each entry both by full path and relative to an open folder descriptor.
 * The two readers differ on one row: a link to a plain file is read by path and refused in the
 * folder. The reads run on another thread so that a blocking open is reported instead of hanging
 * the test run.
 */
#include "Platform/Linux/Common/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a hostile folder may hold where a small text file belongs: each is refused at once, a link
// followed only by the path reader and only to a plain file.
TEST(RegularFileTest, ReadsOnlyPlainFilesUpToTheCap)
{
    QTemporaryDir dir;
    const auto at = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    {
        // The inner scope closes the file, which flushes the buffered text before anything reads
        // it.
        QFile plain(at("plain"));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        plain.write("[Desktop Entry]\n");
    }
    ASSERT_TRUE(QFile::link(at("plain"), at("to-plain")));
    // Opening a pipe for reading normally waits for a writer, and none ever comes here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(at("pipe")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(at("pipe"), at("to-pipe")));
    ASSERT_TRUE(QFile::link("/dev/zero", at("to-zero")));
    {
        // Sparse: a file that says it holds 4 GB without taking the room.
        QFile huge(at("huge"));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        // The qint64 cast matters: 4 << 30 does not fit in an int.
        ASSERT_TRUE(huge.resize(qint64(4) << 30));
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));

    const struct {
        const char* name;
        std::optional<QByteArray> byPath;
        std::optional<QByteArray> inFolder;
    } rows[] = {
        {"plain", QByteArray("[Desktop Entry]\n"), QByteArray("[Desktop Entry]\n")},
        {"to-plain", QByteArray("[Desktop Entry]\n"), std::nullopt},
        {"pipe", std::nullopt, std::nullopt},
        {"to-pipe", std::nullopt, std::nullopt},
        {"to-zero", std::nullopt, std::nullopt},
        {"huge", std::nullopt, std::nullopt},
        {"folder", std::nullopt, std::nullopt},
        {"missing", std::nullopt, std::nullopt},
    };
    // O_PATH gives a descriptor that cannot read the folder itself but can serve as the base for
    // relative opens.
    const int folder = ::open(QFile::encodeName(dir.path()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::optional<QByteArray> byPath, inFolder;
        QFuture<void> read = QtConcurrent::run([&] {
            byPath = RegularFile::read(at(row.name), 1 << 20);
            inFolder = RegularFile::readAt(folder, row.name, 1 << 20);
        });
        // Waits up to 500 times 10 ms, about five seconds, for both reads.
        for (int i = 0; i < 500 && !read.isFinished(); ++i)
            QThread::msleep(10);
        if (!read.isFinished()) {
            ADD_FAILURE() << "blocked";
            // Leaves the process at once: the stuck thread still refers to this loop's locals, and
            // a normal exit would wait for the thread pool.
            std::_Exit(1);
        }
        EXPECT_EQ(byPath, row.byPath);
        EXPECT_EQ(inFolder, row.inFolder);
    }
    // The text is 16 bytes with its newline. A file over the cap gives nothing rather than its
    // first 15 bytes, and a file of exactly the cap is read whole.
    EXPECT_EQ(RegularFile::read(at("plain"), 15), std::nullopt) << "one byte past the cap";
    EXPECT_EQ(RegularFile::read(at("plain"), 16), QByteArray("[Desktop Entry]\n"));
    ::close(folder);
}

} // namespace
