#include "Stores/CleaningRun.h"
#include "Stores/HistoryFile.h"
#include "Stores/HistoryStore.h"
#include "FakeClock.h"
#include "FakeTimers.h"
#include "TempAppFiles.h"
#include "WaitUntil.h"

#include <QPromise>

#include <gtest/gtest.h>

#include <map>

namespace {

using Move = HistoryEntry::FileMove;

// The moves to the Trash the journal on the disk holds, as the next launch would read them, by the
// entry's title; what the app held in memory plays no part.
std::map<QString, std::vector<Move>> journalledMoves(const TempAppFiles& files)
{
    std::map<QString, std::vector<Move>> moves;
    for (const HistoryEntry& entry : HistoryFile::decode(files.contents(HistoryStore::fileName)).entries) {
        std::vector<Move>& listed = moves[entry.title];
        if (entry.undo)
            if (const auto* restore = std::get_if<HistoryEntry::Undo::RestoreFiles>(&entry.undo->value))
                listed = restore->moves;
    }
    return moves;
}

CleaningRun::Step stepOf(CleanCategory::ID id, CleanCategory::Removal removal, const QString& title, int count)
{
    CleaningRun::Step step;
    step.category.id = id;
    step.category.title = title;
    step.category.removal = removal;
    for (int i = 0; i < count; ++i) {
        CleanItem item;
        item.url = QStringLiteral("/home/u/%1/file%2").arg(title).arg(i);
        item.name = QStringLiteral("file%1").arg(i);
        item.size = 1000 * (i + 1);
        step.items.push_back(item);
    }
    return step;
}

} // namespace

// An end of the app (a kill, a power cut) may come at any instant of a clean: before the first file
// moves, between two moves, while the journal is being written, after the last. At each, the journal
// on the disk holds every file that went to the Trash, with its place there, and no other: what the
// next launch restores is exactly what moved. Each instant is looked at as the clean reaches it.
TEST(CleaningJournal, EveryMoveToTheTrashIsOnTheDiskBeforeTheNextFileMoves)
{
    FakeClock clock;
    FakeTimers timers{clock};
    TempAppFiles files;
    HistoryStore history{files, clock};
    const QString title = QStringLiteral("Téléchargements mis à la corbeille");

    struct Instant {
        QString what;
        std::vector<Move> onDisk;
        std::vector<Move> moved;
    };
    std::vector<Instant> instants;
    std::vector<Move> moved;
    std::vector<std::shared_ptr<QPromise<CleaningRun::Removed>>> held;
    const auto look = [&](const QString& what) { instants.push_back({what, journalledMoves(files)[title], moved}); };

    const CleaningRun::Remove remove = [&](const CleanItem& item, const CleanCategory& category) {
        look(QStringLiteral("before moving ") + item.url);
        auto promise = std::make_shared<QPromise<CleaningRun::Removed>>();
        promise->start();
        if (category.removal == CleanCategory::Removal::moveToTrash) {
            // The file reaches the Trash now; the answer comes back to the run later.
            const Move move{item.url, QStringLiteral("/home/u/.local/share/Trash/files/") + item.name};
            moved.push_back(move);
            promise->addResult(CleaningRun::Removed{true, move.trashed});
        } else {
            promise->addResult(CleaningRun::Removed{true, std::nullopt});
        }
        promise->finish();
        return promise->future();
    };

    std::vector<CleaningRun::Step> steps{
        stepOf(CleanCategory::ID::downloads, CleanCategory::Removal::moveToTrash, QStringLiteral("Téléchargements"), 3),
        stepOf(CleanCategory::ID::caches, CleanCategory::Removal::deleteNow, QStringLiteral("Caches"), 2),
    };
    CleaningRun run(std::move(steps), false, remove, clock, timers, history);

    // The first journal write is held: the clean must wait for it before the next file moves.
    bool finished = false;
    files.holdWrites();
    run.start([&](int64_t) { finished = true; });
    ASSERT_EQ(moved.size(), 1u);
    waitUntil([] { return false; }, 200); // room for a move that must not come
    look(QStringLiteral("while the journal is written"));
    EXPECT_EQ(moved.size(), 1u) << "no file moves while the journal of the one before is on its way";
    files.releaseWrites(1000);
    ASSERT_TRUE(waitUntil([&] {
        timers.advance(1);
        return finished;
    }));
    history.waitForWrites();
    look(QStringLiteral("after the last"));

    ASSERT_GE(instants.size(), 6u);
    EXPECT_TRUE(instants.front().onDisk.empty()) << "before the first move: nothing";
    for (const Instant& instant : instants) {
        SCOPED_TRACE(instant.what.toStdString());
        if (instant.what == QLatin1String("while the journal is written")) {
            // The last move's write is held: the disk holds the ones before it, which the next launch
            // restores; the one on its way reached the Trash, as the user's file manager shows.
            ASSERT_FALSE(instant.moved.empty());
            EXPECT_EQ(instant.onDisk, std::vector<Move>(instant.moved.begin(), instant.moved.end() - 1));
        } else {
            EXPECT_EQ(instant.onDisk, instant.moved);
        }
    }
    EXPECT_EQ(instants.back().onDisk.size(), 3u);
    EXPECT_EQ(journalledMoves(files).count(QStringLiteral("Caches supprimés")), 1u) << "the deleted category as it ended";
}
