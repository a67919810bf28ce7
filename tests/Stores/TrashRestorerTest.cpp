/*
 * Checks how trashed files are put back and what the journal keeps when some of them do not
 * return. The first test gives TrashRestorer::reversal the outcomes directly and reads the
 * message, the undone flag and the moves left. The second runs the whole path: HistoryStore::undo
 * calls the restorer, which asks the trash in the background, and the result updates the entry and
 * the toast. The undo handler has to be set before the first undo.
 */
#include "Stores/HistoryStore.h"
#include "Stores/ToastCenter.h"
#include "Stores/TrashRestorer.h"
#include "FakeClock.h"
#include "FakeTimers.h"
#include "FakeTrash.h"
#include "TempAppFiles.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

namespace {

using Undo = HistoryEntry::Undo;
using Move = HistoryEntry::FileMove;
using O = Trash::PutBack;

TEST(TrashRestorerTest, FilesComeBackWholeOrKeepTheOnesStillInTheTrash)
{
    const std::vector<Move> three = {{"/h/a", "/t/a"}, {"/h/b", "/t/b"}, {"/h/c", "/t/c"}};
    // Outcomes match moves by position, and a move without an outcome counts as failed: one
    // outcome for three files leaves b and c. A missing file is dropped, since trying again cannot
    // help. undone needs at least one file moved and none failed, and left is filled when some
    // moved and others failed.
    const struct {
        std::vector<Move> moves;
        std::vector<O> outcomes;
        const char* message;
        bool undone;
        std::optional<Undo> left; // what stays to put back
    } rows[] = {
        {three, {O::moved, O::moved, O::moved}, "Les fichiers sont revenus à leur place", true, {}},
        {three, {O::moved, O::missing, O::moved}, "2 fichiers sont revenus à leur place", true, {}},
        {three, {O::moved, O::failed, O::missing}, "1 fichier est revenu à leur place", false,
         Undo{Undo::RestoreFiles{{three[1]}}}},
        {three, {O::missing, O::missing, O::missing}, "Ces fichiers ne sont plus dans la corbeille", false, {}},
        {three, {O::failed, O::failed, O::failed}, "Ces fichiers ne sont plus dans la corbeille", false, {}},
        {three, {O::moved}, "1 fichier est revenu à leur place", false, Undo{Undo::RestoreFiles{{three[1], three[2]}}}},
        {{}, {}, "Les fichiers sont revenus à leur place", false, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.message);
        const Reversal reversal = TrashRestorer::reversal(row.moves, row.outcomes);
        EXPECT_EQ(reversal.message, row.message);
        EXPECT_EQ(reversal.undone, row.undone);
        EXPECT_EQ(reversal.left, row.left);
    }
}

TEST(TrashRestorerTest, TheJournalPutsBackThroughTheTrashAndTriesAgainWhatFailed)
{
    FakeClock clock;
    FakeTimers timers{clock};
    TempAppFiles files;
    HistoryStore history{files, clock, false};
    ToastCenter toasts{timers};
    FakeTrash trash;
    TrashRestorer restorer(trash);
    history.setUndoHandler(restorer);
    const Move a{"/h/a", "/t/a"}, b{"/h/b", "/t/b"};
    HistoryEntry e;
    e.date = clock.now();
    e.undo = Undo{Undo::RestoreFiles{{a, b}}};
    const QUuid id = history.record(e);

    trash.putBacks["/t/b"] = O::failed;
    history.undo(history.entries()[0], &toasts);
    EXPECT_TRUE(history.isUndoing(id));
    ASSERT_TRUE(waitUntil([&] { return !history.isUndoing(id); }));
    EXPECT_EQ(toasts.current()->text, "1 fichier est revenu à leur place");
    // The entry now holds b alone, so the second undo does not touch a again.
    EXPECT_EQ(history.entries()[0].undo, (Undo{Undo::RestoreFiles{{b}}}));
    EXPECT_FALSE(history.entries()[0].undone);

    trash.putBacks.clear();
    history.undo(history.entries()[0], &toasts);
    ASSERT_TRUE(waitUntil([&] { return history.entries()[0].undone; }));
    // Three calls in all: a and b from the first undo, then b once more. The second undo restores
    // its single file, so the message speaks of all the files again.
    EXPECT_EQ(trash.putBackCalls(), (std::vector<Trash::Move>{{a.original, a.trashed}, {b.original, b.trashed},
                                                              {b.original, b.trashed}}));
    EXPECT_EQ(toasts.current()->text, "Les fichiers sont revenus à leur place");
}

} // namespace
