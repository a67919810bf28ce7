#include "Stores/HistoryFile.h"
#include "Stores/HistoryStore.h"
#include "FakeClock.h"
#include "FillingDisk.h"
#include "TempAppFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The journal under faults, through the real file layer in a temporary data folder: what the store
// shows at start, and what the folder holds after the first record (and, where the fault passes, after
// the next one). Whatever the fault, the user's entries are in history.json or kept aside whole.
class HistoryStoreFaultsTest : public ::testing::Test {
protected:
    FakeClock clock;
    FillingDisk disk;
    TempAppFiles files{disk.call()};
    QString journal = files.path(HistoryStore::fileName);

    HistoryEntry entry(double secondsAgo, const QString& title)
    {
        HistoryEntry e;
        e.date = clock.now().addMSecs(-qint64(secondsAgo * 1000));
        e.title = title;
        e.detail = QStringLiteral("détail");
        e.memoryFreed = 1000;
        return e;
    }

    // Two readable entries and whatever text sits between them, as a file would hold it.
    QByteArray journalWith(const QByteArray& middle)
    {
        const QByteArray good = *HistoryFile::encode({entry(60, "un"), entry(120, "deux")});
        const qsizetype comma = good.indexOf("},{") + 1;
        return middle.isEmpty() ? good : good.left(comma) + ',' + middle + good.mid(comma);
    }

    static QStringList titles(const std::vector<HistoryEntry>& entries)
    {
        QStringList list;
        for (const HistoryEntry& e : entries)
            list << e.title;
        return list;
    }

    QStringList titlesOnDisk(const QString& name)
    {
        return titles(HistoryFile::decode(files.contents(name)).entries);
    }

    // Runs `step` on a worker and waits a few seconds at most: a read that blocks on a pipe fails the
    // test instead of hanging the suite.
    static void finishesQuickly(const std::function<void()>& step)
    {
        QFuture<void> done = QtConcurrent::run(step);
        for (int i = 0; i < 500 && !done.isFinished(); ++i)
            QThread::msleep(10);
        if (!done.isFinished()) {
            ADD_FAILURE() << "blocked";
            std::fflush(stdout);
            std::_Exit(1);
        }
    }
};

// A full disk never shortens or empties the journal: the write fails whole, at the first byte or in the
// middle, and the next change after room came back writes everything.
TEST_F(HistoryStoreFaultsTest, AFullDiskLeavesTheJournalAsItWas)
{
    for (const qint64 room : {0, 10, 300}) { // the new journal takes some 600 bytes
        SCOPED_TRACE(room);
        files.put(HistoryStore::fileName, journalWith({}));
        const QByteArray before = files.contents(HistoryStore::fileName);
        disk.room = -1;
        HistoryStore store(files, clock);
        disk.room = room;
        store.record(entry(0, "trois"));
        store.waitForWrites();
        EXPECT_EQ(files.contents(HistoryStore::fileName), before) << "byte for byte";
        EXPECT_EQ(files.files(), QStringList({"history.json"})) << "no temporary file left";

        disk.room = -1;
        store.record(entry(0, "quatre"));
        store.waitForWrites();
        EXPECT_EQ(titlesOnDisk("history.json"), QStringList({"quatre", "trois", "un", "deux"}));
    }
}

// A partly unreadable journal on a full disk: the aside copy fails, so nothing is written at all and
// the original stays in place; once there is room, the copy is made and then the journal written.
TEST_F(HistoryStoreFaultsTest, AFullDiskWithAnUnreadableEntryWritesNothing)
{
    const QByteArray original = journalWith(R"({"id":"pas un identifiant"})");
    files.put(HistoryStore::fileName, original);
    HistoryStore store(files, clock);
    EXPECT_EQ(titles(store.entries()), QStringList({"un", "deux"}));

    disk.room = 100;
    store.record(entry(0, "trois"));
    store.waitForWrites();
    EXPECT_EQ(files.contents(HistoryStore::fileName), original);
    EXPECT_EQ(files.files(), QStringList({"history.json"}));

    disk.room = -1;
    store.record(entry(0, "quatre"));
    store.waitForWrites();
    EXPECT_EQ(files.contents("history-unreadable.json"), original);
    EXPECT_EQ(titlesOnDisk("history.json"), QStringList({"quatre", "trois", "un", "deux"}));
}

// What the store shows from a damaged file, and that the file goes aside whole before the first write.
TEST_F(HistoryStoreFaultsTest, ADamagedJournalCostsOnlyItsBadEntries)
{
    const QByteArray future = *HistoryFile::encode({[this] {
        HistoryEntry e = entry(0, "dans dix ans");
        e.date = clock.now().addYears(10);
        return e;
    }()});
    const struct {
        const char* what;
        QByteArray text;
        QStringList shown;
    } rows[] = {
        {"a number out of range", journalWith(R"({"id":"x","memoryFreed":1e999})"), {"un", "deux"}},
        {"an entry dated far ahead", journalWith(future.mid(1).chopped(1)), {"un", "deux"}},
        {"a file cut off", journalWith({}).chopped(20), {"un"}},
        {"an entry of another type", journalWith("[1,2]"), {"un", "deux"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        for (const QString& name : files.files())
            QFile::remove(files.path(name));
        files.put(HistoryStore::fileName, row.text);
        HistoryStore store(files, clock);
        EXPECT_EQ(titles(store.entries()), row.shown);
        EXPECT_EQ(store.weekTotals().memory, 1000 * row.shown.size()) << "a far date counts in no week";

        store.record(entry(0, "nouveau"));
        store.waitForWrites();
        EXPECT_EQ(files.contents("history-unreadable.json"), row.text);
        EXPECT_EQ(titlesOnDisk("history.json"), QStringList{"nouveau"} + row.shown);
    }
}

// No read follows a link or waits on a special file; the first write moves the link or the pipe aside
// as it stands and puts the journal in its place, never writing through the link.
TEST_F(HistoryStoreFaultsTest, ALinkOrAPipeAtTheJournalIsMovedAsideNeverFollowed)
{
    const QString outside = QFileInfo(files.dataFolder()).dir().filePath("ailleurs.json");
    const struct {
        const char* what;
        std::function<void()> make;
    } rows[] = {
        {"a link to a file elsewhere", [&] {
             QFile out(outside);
             ASSERT_TRUE(out.open(QIODevice::WriteOnly));
             out.write("à garder");
             out.close();
             ASSERT_TRUE(QFile::link(outside, journal));
         }},
        {"a link to /dev/zero", [&] { ASSERT_TRUE(QFile::link("/dev/zero", journal)); }},
        {"a dangling link", [&] { ASSERT_TRUE(QFile::link(files.path("nulle-part.json"), journal)); }},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(journal).constData(), 0600), 0); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QDir folder(files.dataFolder());
        for (const QString& name : folder.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            QFile::remove(files.path(name));
        row.make();
        const bool wasLink = QFileInfo(journal).isSymLink();
        const QString target = QFileInfo(journal).symLinkTarget();

        std::unique_ptr<HistoryStore> store;
        finishesQuickly([&] { store = std::make_unique<HistoryStore>(files, clock); });
        EXPECT_TRUE(store->entries().empty());
        store->record(entry(0, "nouveau"));
        store->waitForWrites();

        const QFileInfo aside(files.path("history-unreadable.json"));
        struct stat st;
        ASSERT_EQ(::lstat(QFile::encodeName(aside.filePath()).constData(), &st), 0);
        EXPECT_EQ(S_ISLNK(st.st_mode), wasLink) << "kept as it stood";
        EXPECT_EQ(S_ISFIFO(st.st_mode), !wasLink);
        EXPECT_EQ(aside.symLinkTarget(), target);
        EXPECT_FALSE(QFileInfo(journal).isSymLink());
        EXPECT_EQ(titlesOnDisk("history.json"), QStringList({"nouveau"}));
    }
    QFile out(outside);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), "à garder") << "the file the link led to is untouched";
}

// A write cut short by a kill leaves "history.json.XXXXXX" beside the journal: the next start removes
// it, and nothing else.
TEST_F(HistoryStoreFaultsTest, StartingRemovesWhatACutShortWriteLeft)
{
    files.put(HistoryStore::fileName, journalWith({}));
    files.put("history.json.a1B2c3", journalWith({}));
    files.put("history.json.trop-long", "autre");
    files.put("autre.json.a1B2c3", "autre");
    HistoryStore store(files, clock);
    EXPECT_EQ(files.files(), QStringList({"autre.json.a1B2c3", "history.json", "history.json.trop-long"}));

    HistoryStore guest(files, clock, false);
    files.put("history.json.d4E5f6", "reste");
    HistoryStore another(files, clock, false);
    EXPECT_TRUE(files.files().contains("history.json.d4E5f6")) << "a store that does not persist touches nothing";
}

} // namespace
