/*
 * Drives the history store over a temporary data folder and a fake clock, and compares what it
 * shows in memory with what reaches the journal on disk. A typical test plants a journal first,
 * since the store reads it while being constructed, then records, marks or finishes entries.
 * Writes run on another thread, so waitForWrites comes before a look at the disk or at the list of
 * writes. The fixture's file layer can hold writes or make reads, writes and the aside copy fail,
 * which shows what the store keeps when a step goes wrong.
 */
#include "Stores/HistoryFile.h"
#include "Stores/HistoryStore.h"
#include "FakeClock.h"
#include "TempAppFiles.h"

#include <QFile>
#include <QLocale>
#include "SignalCounter.h"
#include <gtest/gtest.h>

namespace {

using Undo = HistoryEntry::Undo;

// Googletest builds a new fixture for each test, so no journal, write count or failure switch
// carries over from one test to the next.
class HistoryStoreTest : public ::testing::Test {
protected:
    // No test here moves the clock, so ages are exact: two entries made with the same age share
    // one date, and an age equal to a limit falls right on it.
    FakeClock clock;
    TempAppFiles files;

    // The age is turned into whole milliseconds before the clock's present, so 0.5 gives a date
    // 500 ms back. By default the entry carries a pending undo; pass std::nullopt for one that
    // cannot be undone.
    HistoryEntry entry(double secondsAgo, const QString& title = QStringLiteral("Safari quitté"),
                       std::optional<Undo> undo = Undo{Undo::ReopenApp{"/Applications/Safari.app"}})
    {
        HistoryEntry e;
        e.date = clock.now().addMSecs(-qint64(secondsAgo * 1000));
        e.title = title;
        e.detail = QStringLiteral("1\u00a0Go libéré");
        e.undo = std::move(undo);
        return e;
    }

    // Encodes the entries in the order given, without sorting, so a test can plant a file that is
    // out of order. Call it before constructing the store that should read it.
    void putJournal(const std::vector<HistoryEntry>& entries)
    {
        files.put(HistoryStore::fileName, *HistoryFile::encode(entries));
    }

    // Decodes the file directly rather than asking a store, so it shows what was really saved.
    // Only the readable entries come back; tests that care about exact bytes use files.contents
    // instead.
    std::vector<HistoryEntry> journalOnDisk()
    {
        return HistoryFile::decode(files.contents(HistoryStore::fileName)).entries;
    }

    // The undo of a clean that moved `count` files, each path about a hundred bytes long.
    static Undo cleaned(int count, const QString& folder = QStringLiteral("Téléchargements"))
    {
        Undo::RestoreFiles restore;
        restore.moves.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            // The index makes every path different, so a later comparison of moves can tell which
            // ones were kept and in what order.
            const QString name = QStringLiteral("photo de vacances numéro %1 · été.jpg").arg(i);
            restore.moves.push_back({"/home/camille/" + folder + "/" + name, "/home/camille/.local/share/Trash/files/" + name});
        }
        return Undo{restore};
    }

    // The entry must have an undo, and it must be a RestoreFiles: std::get throws on another kind,
    // and an empty optional must not be dereferenced. The result refers into the entry, which has
    // to outlive it.
    static const std::vector<HistoryEntry::FileMove>& movesOf(const HistoryEntry& e)
    {
        return std::get<Undo::RestoreFiles>(e.undo->value).moves;
    }

    static QStringList titles(const std::vector<HistoryEntry>& entries)
    {
        QStringList list;
        for (const HistoryEntry& e : entries)
            list << e.title;
        return list;
    }
};

TEST_F(HistoryStoreTest, RecordsNewestFirstAndSavesTheWholeListOffTheMainThread)
{
    HistoryStore store(files, clock);
    EXPECT_EQ(store.filePath(), files.path("history.json"));
    SignalCounter changed(&store, &HistoryStore::entriesChanged);

    const HistoryEntry first = entry(10, "premier");
    EXPECT_EQ(store.record(first), first.id);
    store.record(entry(5, "second"));
    store.waitForWrites();

    EXPECT_EQ(titles(store.entries()), QStringList({"second", "premier"}));
    EXPECT_EQ(changed.count(), 2);
    // Both sides are whole entries, so this checks every compared field and the order, not just
    // the titles.
    EXPECT_EQ(journalOnDisk(), store.entries());
    const auto writes = files.writes();
    // One write per change: two records in a row are not merged into one.
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_FALSE(writes[0].onMainThread);
    EXPECT_FALSE(writes[1].onMainThread);
}

// A file written oldest first (by hand, by another tool) is shown newest first; ties keep their order.
TEST_F(HistoryStoreTest, LoadsNewestFirstWithoutTrimming)
{
    HistoryEntry tieA = entry(300, "même instant A");
    HistoryEntry tieB = entry(300, "même instant B");
    // The first entry is 100 days old, past the ninety days that recording keeps, yet it must
    // still be shown: the age limit does not apply on loading.
    putJournal({entry(100 * 86400, "très ancien"), tieA, entry(60, "récent"), tieB});
    HistoryStore store(files, clock);
    EXPECT_EQ(titles(store.entries()), QStringList({"récent", "même instant A", "même instant B", "très ancien"}));
    store.waitForWrites();
    EXPECT_TRUE(files.writes().empty()) << "loading writes nothing";
}

// Trimming keeps the newest by date, wherever the file had them.
TEST_F(HistoryStoreTest, KeepsTheFiveHundredNewest)
{
    std::vector<HistoryEntry> full;
    // Entry i is dated 1000 + i seconds ago, so "0" starts as the newest and "499" as the oldest,
    // until the last one is redated below.
    for (int i = 0; i < HistoryStore::maxEntries; ++i)
        full.push_back(entry(1000 + i, QString::number(i)));
    full.back().date = clock.now(); // last by position, yet the newest by date: it stays
    putJournal(full);

    HistoryStore store(files, clock);
    store.record(entry(0, "nouveau"));
    store.waitForWrites();

    ASSERT_EQ(store.entries().size(), 500u);
    EXPECT_EQ(store.entries()[0].title, "nouveau");
    EXPECT_EQ(store.entries()[1].title, "499");
    // Recording makes 501 entries, one too many. With "499" moved to now, the oldest is "498" at
    // 1498 seconds, so it goes and "497" ends the list.
    EXPECT_EQ(store.entries().back().title, "497");
    EXPECT_EQ(journalOnDisk().size(), 500u);
}

TEST_F(HistoryStoreTest, DropsEntriesPastNinetyDaysOnlyWhenRecording)
{
    const double ninetyDays = HistoryStore::keptSeconds;
    // One second either side of the limit and the limit itself: an entry aged exactly keptSeconds
    // is already out when the next record trims.
    putJournal({entry(ninetyDays - 1, "dans la fenêtre"), entry(ninetyDays, "à la limite"),
                entry(ninetyDays + 1, "trop vieux")});
    HistoryStore store(files, clock);
    ASSERT_EQ(store.entries().size(), 3u);

    store.markUndone(store.entries()[2].id);
    EXPECT_EQ(store.entries().size(), 3u) << "marking trims nothing";

    store.record(entry(0, "nouveau"));
    EXPECT_EQ(titles(store.entries()), QStringList({"nouveau", "dans la fenêtre"}));
}

TEST_F(HistoryStoreTest, RecordingAnEntryAlreadyTooOldStoresNothingButReturnsItsId)
{
    HistoryStore store(files, clock);
    SignalCounter changed(&store, &HistoryStore::entriesChanged);
    const HistoryEntry old = entry(HistoryStore::keptSeconds + 10);
    EXPECT_EQ(store.record(old), old.id);
    EXPECT_TRUE(store.entries().empty());
    EXPECT_EQ(changed.count(), 0) << "the list did not change";
    store.waitForWrites();
    // The record still causes a write although the list stayed empty, hence an empty array on disk
    // rather than no file.
    EXPECT_EQ(files.contents("history.json"), "[]");
}

TEST_F(HistoryStoreTest, MarkUndoneSavesEachTimeButIgnoresUnknownIds)
{
    HistoryStore store(files, clock);
    const QUuid id = store.record(entry(0));
    store.waitForWrites();
    // Attached after the first record, so the count covers only the marks that follow.
    SignalCounter changed(&store, &HistoryStore::entriesChanged);

    store.markUndone(std::nullopt);
    store.markUndone(QUuid::createUuid());
    store.waitForWrites();
    EXPECT_EQ(files.writes().size(), 1u);
    EXPECT_EQ(changed.count(), 0);

    store.markUndone(id);
    store.markUndone(id);
    store.waitForWrites();
    EXPECT_EQ(files.writes().size(), 3u) << "marking twice writes twice";
    EXPECT_EQ(changed.count(), 1) << "the list changed once";
    EXPECT_TRUE(store.entries()[0].undone);
    EXPECT_TRUE(store.entries()[0].undo.has_value()) << "an undone entry keeps its undo";
    EXPECT_TRUE(journalOnDisk().at(0).undone);
}

// An entry is closed only if it still has an undo and was not undone. The other calls, including
// one without an id, must neither write nor set a tag.
TEST_F(HistoryStoreTest, FinishClosesOnlyAPendingUndo)
{
    HistoryStore store(files, clock);
    const QUuid undone = store.record(entry(3, "annulé"));
    store.markUndone(undone);
    const QUuid withoutUndo = store.record(entry(2, "alerte", std::nullopt));
    const QUuid pending = store.record(entry(1, "ralenti", Undo{Undo::RestoreSpeed{42, std::nullopt}}));
    store.waitForWrites();
    // Taken once the queue is empty; counted earlier, writes still on their way would look like
    // the work of the ignored calls.
    const size_t writesBefore = files.writes().size();

    store.finish(undone, "Rétabli à votre retour");
    store.finish(withoutUndo, "Rétabli à votre retour");
    store.finish(std::nullopt, "Rétabli à votre retour");
    store.waitForWrites();
    EXPECT_EQ(files.writes().size(), writesBefore);
    for (const HistoryEntry& e : store.entries()) {
        if (e.id != pending) {
            EXPECT_FALSE(e.tag.has_value()) << e.title.toStdString();
        }
    }

    store.finish(pending, "Rétabli à votre retour");
    store.waitForWrites();
    const HistoryEntry& finished = store.entries()[0];
    EXPECT_FALSE(finished.undo.has_value());
    EXPECT_EQ(finished.tag, QStringLiteral("Rétabli à votre retour"));
    EXPECT_EQ(journalOnDisk().at(0), finished);
}

TEST_F(HistoryStoreTest, WeekTotalsCountTheLastSevenDaysNotUndone)
{
    HistoryStore store(files, clock);
    EXPECT_EQ(store.weekTotals(), (HistoryStore::WeekTotals{0, 0, 0}));

    // The amounts differ in size so that a wrong total points to its cause: 1300 of memory instead
    // of 300 would mean the entry at exactly seven days was counted, 5300 the undone one.
    const auto add = [&](double secondsAgo, int64_t memory, int64_t disk, int startup) {
        HistoryEntry e = entry(secondsAgo);
        e.memoryFreed = memory;
        e.diskFreed = disk;
        e.startupRemoved = startup;
        return store.record(e);
    };
    add(6 * 86400 + 23 * 3600, 100, 10, 1);  // 6 days 23 hours ago: counted
    add(HistoryStore::weekSeconds, 1000, 1000, 1000); // exactly 7 days ago: not counted
    add(60, 200, 20, 2);
    store.markUndone(add(30, 5000, 5000, 5000));

    EXPECT_EQ(store.weekTotals(), (HistoryStore::WeekTotals{300, 30, 3}));
}

TEST_F(HistoryStoreTest, AStoreThatDoesNotPersistWritesNothing)
{
    HistoryStore store(files, clock, false);
    EXPECT_FALSE(store.persists());
    // Recording and marking still go through the store and return an id; only the saving is left
    // out.
    store.markUndone(store.record(entry(0)));
    store.waitForWrites();
    EXPECT_TRUE(files.writes().empty());
    EXPECT_FALSE(QFile::exists(files.path("history.json")));
}

// Writes land one after another in the order of the changes, even when one is slow.
TEST_F(HistoryStoreTest, WritesLandInTheOrderOfTheChanges)
{
    HistoryStore store(files, clock);
    files.holdWrites();
    for (int i = 0; i < 8; ++i)
        store.record(entry(100 - i, QString::number(i)));
    files.releaseWrites(8);
    store.waitForWrites();

    const auto writes = files.writes();
    ASSERT_EQ(writes.size(), 8u);
    for (size_t i = 0; i < writes.size(); ++i) {
        SCOPED_TRACE(i);
        // All eight changes are made while writes are held, so each write must carry the list as
        // it stood at its own change: the first holds 1 entry, the last 8. Writing the latest list
        // each time would give 8 everywhere.
        EXPECT_EQ(HistoryFile::decode(writes[i].data).entries.size(), i + 1);
    }
    EXPECT_EQ(journalOnDisk(), store.entries());
}

TEST_F(HistoryStoreTest, AFailedWriteLeavesTheFileAndTheNextChangeTriesAgain)
{
    HistoryStore store(files, clock);
    store.record(entry(2, "un"));
    store.waitForWrites();
    files.failWrites = true;
    store.record(entry(1, "deux"));
    store.waitForWrites();
    EXPECT_EQ(titles(journalOnDisk()), QStringList({"un"}));
    // The entry whose write failed stays in memory. Each write holds the full list, so the next
    // successful one saves "deux" along with "trois".
    EXPECT_EQ(store.entries().size(), 2u);

    files.failWrites = false;
    store.record(entry(0, "trois"));
    store.waitForWrites();
    EXPECT_EQ(titles(journalOnDisk()), QStringList({"trois", "deux", "un"}));
}

// A journal only partly readable (say, written by a newer version) keeps what it can read and the
// file itself is kept aside, whole, before it is first rewritten.
TEST_F(HistoryStoreTest, KeepsAPartlyReadableFileAsideBeforeTheFirstWrite)
{
    // The first entry is sound except for an undo that names two actions at once, so it is kept
    // with a tag in place of the undo. The second has an invalid id and is dropped. The date must
    // lie within ninety days of the fake clock, or the records below would trim "a".
    const QByteArray stored =
        R"([{"id":"0B6E3F9A-52C1-4D8E-9F20-7A1C3B5D9E01","date":794131200,"kind":"lighten","title":"a",)"
        R"("detail":"","undo":{"reopenApp":{"path":"/A.app"},"resumeTask":{"name":"x"}},"undone":false,)"
        R"("memoryFreed":0,"diskFreed":0,"startupRemoved":0},{"id":"nope"}])";
    files.put("history.json", stored);

    HistoryStore store(files, clock);
    ASSERT_EQ(store.entries().size(), 1u);
    EXPECT_EQ(store.entries()[0].tag, HistoryFile::unreadableUndoTag);

    store.record(entry(0, "nouveau"));
    store.record(entry(0, "encore"));
    store.waitForWrites();
    EXPECT_EQ(files.files(), QStringList({"history-unreadable.json", "history.json"}));
    EXPECT_EQ(files.contents("history-unreadable.json"), stored);
    EXPECT_EQ(titles(journalOnDisk()), QStringList({"encore", "nouveau", "a"}));
    // Two records follow the load but only the first needs the copy; a second one would put the
    // rewritten journal where the original is kept.
    EXPECT_EQ(files.keepAsideCalls(), 1) << "kept aside once";
}

TEST_F(HistoryStoreTest, NeverWritesOverAFileItCouldNotKeepAside)
{
    files.put("history.json", "pas du JSON");
    files.failKeepAside = true;
    HistoryStore store(files, clock);
    EXPECT_TRUE(store.entries().empty());

    store.record(entry(0, "un"));
    store.waitForWrites();
    EXPECT_EQ(files.contents("history.json"), "pas du JSON");
    // Without an aside copy the write is not even attempted. "un" lives only in memory until the
    // next record, when the copy succeeds and both entries are saved.
    EXPECT_TRUE(files.writes().empty());

    files.failKeepAside = false;
    store.record(entry(0, "deux"));
    store.waitForWrites();
    EXPECT_EQ(files.contents("history-unreadable.json"), "pas du JSON");
    EXPECT_EQ(titles(journalOnDisk()), QStringList({"deux", "un"}));
}

TEST_F(HistoryStoreTest, AFileThatCannotBeReadIsKeptAsideToo)
{
    // The content is valid, so only the failed read makes the journal unreadable. A failed read
    // must not pass for a missing file, or the next write would replace entries nobody saw.
    files.put("history.json", *HistoryFile::encode({entry(0, "illisible")}));
    files.failReads = true;
    HistoryStore store(files, clock);
    EXPECT_TRUE(store.entries().empty());
    files.failReads = false;

    store.record(entry(0, "nouveau"));
    store.waitForWrites();
    EXPECT_EQ(titles(HistoryFile::decode(files.contents("history-unreadable.json")).entries),
              QStringList({"illisible"}));
    EXPECT_EQ(titles(journalOnDisk()), QStringList({"nouveau"}));
}

TEST_F(HistoryStoreTest, AnIntactFileIsNeverKeptAside)
{
    putJournal({entry(10, "un")});
    HistoryStore store(files, clock);
    store.record(entry(0, "deux"));
    store.waitForWrites();
    EXPECT_EQ(files.keepAsideCalls(), 0);
    EXPECT_EQ(files.files(), QStringList({"history.json"}));
}

TEST_F(HistoryStoreTest, AJournalPastTheReadBoundIsKeptAsideAndTheHistoryStartsEmpty)
{
    // Journals of earlier versions, which bounded nothing: one clean of many files each.
    struct Case {
        const char* what;
        int moves;
        bool reads;
    };
    // The number of moves sets the size of the file; the assertion on stored.size() checks that
    // each case really falls on its side of the bound before the store is tried.
    for (const Case& c : {Case{"a large journal still within the bound", 40'000, true},
                          Case{"past the bound", 90'000, false}}) {
        SCOPED_TRACE(c.what);
        // A folder for each case, so that an aside copy from one cannot be mistaken for the
        // other's.
        TempAppFiles disk;
        const QByteArray stored = *HistoryFile::encode({entry(60, "ancien", cleaned(c.moves))});
        ASSERT_EQ(stored.size() <= HistoryStore::largestRead, c.reads) << stored.size();
        disk.put(HistoryStore::fileName, stored);

        HistoryStore store(disk, clock);
        if (c.reads) {
            ASSERT_EQ(store.entries().size(), 1u);
            EXPECT_EQ(movesOf(store.entries()[0]).size(), size_t(c.moves));
        } else {
            EXPECT_TRUE(store.entries().empty());
        }
        store.record(entry(0, "nouveau"));
        store.waitForWrites();
        const std::vector<HistoryEntry> saved = HistoryFile::decode(disk.contents(HistoryStore::fileName)).entries;
        EXPECT_EQ(titles(saved), c.reads ? QStringList({"nouveau", "ancien"}) : QStringList({"nouveau"}));
        EXPECT_EQ(disk.contents("history-unreadable.json"), c.reads ? QByteArray() : stored);
    }
}

TEST_F(HistoryStoreTest, AHugeCleanKeepsTheUndoThatFitsAndSaysSo)
{
    HistoryEntry big = entry(0, "Anciens téléchargements mis à la corbeille", cleaned(60'000));
    big.detail = QStringLiteral("6\u00a0Go · restaurables tant que la corbeille n'est pas vidée");
    const std::vector<HistoryEntry::FileMove> all = movesOf(big);
    HistoryStore store(files, clock);
    store.record(big);
    store.waitForWrites();

    const HistoryEntry& kept = store.entries()[0];
    const std::vector<HistoryEntry::FileMove>& moves = movesOf(kept);
    ASSERT_GT(moves.size(), 1000u);
    ASSERT_LT(moves.size(), all.size());
    // The size check above must come first: std::equal walks as many elements of the full list as
    // were kept, and would run past its end if more had been.
    EXPECT_TRUE(std::equal(moves.begin(), moves.end(), all.begin())) << "the first moves, as they were";
    const QString shown = QLocale(QLocale::French).toString(qlonglong(moves.size()));
    EXPECT_EQ(kept.detail, QStringLiteral("6\u00a0Go · restaurables tant que la corbeille n'est pas vidée · Annuler n'en remet que ")
                               + shown + QStringLiteral(" sur 60\u202f000"));
    EXPECT_FALSE(kept.tag);
    // The bound applies to the undo alone; the extra 1024 bytes leave room for the entry's other
    // fields and the array around it.
    EXPECT_LE(files.contents(HistoryStore::fileName).size(), HistoryStore::largestUndo + 1024);

    // Read back as it was written.
    HistoryStore again(files, clock);
    ASSERT_EQ(again.entries().size(), 1u);
    EXPECT_EQ(again.entries()[0], kept);
}

TEST_F(HistoryStoreTest, TheJournalStaysWithinItsBoundAndTheNewestUndosLast)
{
    HistoryStore store(files, clock);
    HistoryEntry undone = entry(100, "déjà annulé", cleaned(3000, "Bureau"));
    undone.undone = true;
    store.record(undone);
    // Ages run from 90 down to 85 seconds, so "nettoyage 5" ends up at index 0, "nettoyage 0" at
    // index 5 and the undone entry last, at index 6.
    for (int i = 0; i < 6; ++i)
        store.record(entry(90 - i, QStringLiteral("nettoyage %1").arg(i), cleaned(20'000)));
    store.waitForWrites();

    const QByteArray written = files.contents(HistoryStore::fileName);
    EXPECT_LE(written.size(), HistoryStore::largestJournal);
    const std::vector<HistoryEntry>& entries = store.entries();
    ASSERT_EQ(entries.size(), 7u);
    EXPECT_EQ(entries.back().title, "déjà annulé");
    EXPECT_TRUE(entries.back().undone);
    EXPECT_FALSE(entries.back().undo) << "an undone entry gives its room first";
    EXPECT_FALSE(entries.back().tag);
    // The newest keep their undo; the oldest pending ones lost theirs and say so.
    EXPECT_TRUE(entries[0].undo && entries[1].undo);
    EXPECT_FALSE(entries[5].undo);
    EXPECT_EQ(entries[5].tag, HistoryStore::expiredUndoTag);
    // Once an entry has lost its undo, the next older one must have lost its own too, so the undos
    // left form one unbroken run from the newest. The loop stops at the pair 4 and 5, leaving out
    // the undone entry at index 6.
    for (size_t i = 0; i + 2 < entries.size(); ++i)
        EXPECT_TRUE(entries[i].undo || !entries[i + 1].undo) << "oldest first, at " << i;

    HistoryStore again(files, clock);
    // Equality after a reload shows that the dropped undos and their tags were saved as well, not
    // just changed in memory.
    EXPECT_EQ(again.entries(), entries);
}

} // namespace
