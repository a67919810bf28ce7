/*
 * Checks how a HistoryStore reverses recorded changes: undo looks at the journal's entry, passes
 * its change to the handler registered for that kind, and turns the answer into a mark on the
 * entry, a toast and a callback. The fixture's add records an entry and returns its id, and entry
 * reads the entry back by that id after each step. Handlers answer either inside the undo call or
 * later, when a test sets hold and releases the answer itself, which exposes the time between
 * start and end. A handler has to be registered before the undo that should reach it.
 */
#include "Stores/HistoryStore.h"
#include "Stores/ToastCenter.h"
#include "FakeClock.h"
#include "FakeTimers.h"
#include "FakeUndo.h"
#include "TempAppFiles.h"

#include <gtest/gtest.h>

namespace {

using Undo = HistoryEntry::Undo;
using Move = HistoryEntry::FileMove;

// One feature that reverses two kinds of change, as the battery advisor does.
class TwoKinds final : public UndoHandler<Undo::RestoreBrightness>, public UndoHandler<Undo::DisableLowPowerMode> {
public:
    // Both overloads append to this one list, so a test can check which kind arrived and in what
    // order.
    QStringList calls;

    // Calls answer before returning, so the reversal is over by the time the store's undo returns.
    // The true in the answer is what gets the entry marked undone.
    void undo(const Undo::RestoreBrightness& change, const QObject*, UndoAnswer answer) override
    {
        calls << QStringLiteral("brightness %1").arg(change.brightness);
        answer({true, std::nullopt, QStringLiteral("Luminosité")});
    }
    // Answers false, unlike the brightness overload, so one handler yields both a marked and an
    // unmarked entry.
    void undo(const Undo::DisableLowPowerMode&, const QObject*, UndoAnswer answer) override
    {
        calls << QStringLiteral("lowPower");
        answer({false, std::nullopt, QStringLiteral("Économie")});
    }
};

// Members are built in declaration order: timers needs clock, store needs files and clock, and
// toasts needs timers, so those must stay above their users.
class HistoryUndoTest : public ::testing::Test {
protected:
    FakeClock clock;
    FakeTimers timers{clock};
    TempAppFiles files;
    HistoryStore store{files, clock, false};
    ToastCenter toasts{timers};
    FakeUndo<Undo::ReopenApp> reopen;
    FakeUndo<Undo::RestoreFiles> restore;

    QUuid add(Undo undo)
    {
        HistoryEntry e;
        e.date = clock.now();
        e.title = "x";
        e.undo = std::move(undo);
        return store.record(std::move(e));
    }
    // Searches the store's entries on each call, so an assertion sees the present state rather
    // than an old copy. An unknown id throws, which fails the test at that point.
    const HistoryEntry& entry(const QUuid& id) const
    {
        for (const HistoryEntry& e : store.entries())
            if (e.id == id)
                return e;
        throw std::logic_error("no entry");
    }
    // Gives an empty string when no toast is showing. A toast with empty text would look the same,
    // so tests for absence ask toasts.current() directly.
    QString toast() const { return toasts.current() ? toasts.current()->text : QString(); }
};

TEST_F(HistoryUndoTest, TheFeaturesAnswerMarksNarrowsOrLeavesTheEntryAndIsSaid)
{
    store.setUndoHandler(restore);
    const std::vector<Move> two = {{"/h/a", "/t/a"}, {"/h/b", "/t/b"}};
    // What is left after a partial restore: /h/a is back and only the /h/b move remains.
    const Undo rest{Undo::RestoreFiles{{two[1]}}};
    // Only the first field of the answer decides the mark. A full reversal keeps both moves in the
    // entry's undo, while a partial one leaves it unmarked and replaces the undo with the rest.
    const struct {
        const char* name;
        Reversal answer;
        bool marked;
        Undo undoAfter;
    } rows[] = {
        {"reversed", {true, std::nullopt, "Revenus"}, true, Undo{Undo::RestoreFiles{two}}},
        {"refused", {false, std::nullopt, "Refusé"}, false, Undo{Undo::RestoreFiles{two}}},
        {"partly", {false, rest, "1 sur 2"}, false, rest},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        restore.answer = row.answer;
        const QUuid id = add(Undo{Undo::RestoreFiles{two}});
        // A list rather than a single value, so a callback that ran twice would show up as a
        // second element.
        std::vector<std::pair<bool, QString>> told;
        store.undo(entry(id), &toasts, [&](bool undone, const QString& message) { told.emplace_back(undone, message); });
        EXPECT_EQ(restore.asked.back(), (Undo::RestoreFiles{two}));
        EXPECT_EQ(entry(id).undone, row.marked);
        EXPECT_EQ(entry(id).undo, row.undoAfter);
        EXPECT_FALSE(store.isUndoing(id));
        EXPECT_EQ(toast(), row.answer.message);
        EXPECT_EQ(toasts.current()->duration, 3);
        EXPECT_FALSE(toasts.current()->actionLabel);
        EXPECT_EQ(told, (std::vector<std::pair<bool, QString>>{{row.marked, row.answer.message}}));

        // Without toasts (the battery screen): the same reversal, nothing shown.
        timers.advance(3); // the toast has left
        // Needed for the check after the next undo: a toast left over from the first reversal
        // would hide whether the second one showed something.
        ASSERT_FALSE(toasts.current());
        const QUuid second = add(Undo{Undo::RestoreFiles{two}});
        store.undo(entry(second), nullptr);
        EXPECT_EQ(entry(second).undone, row.marked);
        EXPECT_FALSE(toasts.current());
    }
}

TEST_F(HistoryUndoTest, EachKindGoesToTheFeatureThatTookIt)
{
    TwoKinds battery;
    // One call registers the object for both kinds it handles, and registering reopen afterwards
    // does not displace it.
    store.setUndoHandler(battery);
    store.setUndoHandler(reopen);
    const QUuid dim = add(Undo{Undo::RestoreBrightness{0.5}});
    const QUuid lowPower = add(Undo{Undo::DisableLowPowerMode{}});
    const QUuid quit = add(Undo{Undo::ReopenApp{"/a.desktop"}});
    const QUuid files = add(Undo{Undo::RestoreFiles{{{"/h/a", "/t/a"}}}}); // no feature took these
    // The files entry comes last on purpose: with no handler it shows nothing, so the toast left
    // at the end is still the one from the reopen answer.
    for (const QUuid& id : {dim, lowPower, quit, files})
        store.undo(entry(id), &toasts);
    EXPECT_EQ(battery.calls, (QStringList{"brightness 0.5", "lowPower"}));
    ASSERT_EQ(reopen.asked.size(), 1u);
    EXPECT_EQ(reopen.asked[0].path, "/a.desktop");
    EXPECT_TRUE(entry(dim).undone);
    EXPECT_FALSE(entry(lowPower).undone);
    EXPECT_TRUE(entry(quit).undone);
    EXPECT_FALSE(entry(files).undone);
    EXPECT_FALSE(store.isUndoing(files));
    EXPECT_EQ(toast(), "Fait") << "the files said nothing";
}

TEST_F(HistoryUndoTest, AnUndoUnderWayIsNotStartedAgain)
{
    reopen.hold = true;
    store.setUndoHandler(reopen);
    const QUuid id = add(Undo{Undo::ReopenApp{"/a.desktop"}});
    // Starts true so that the check below fails if the callback does not run. It turns false only
    // when the callback gets undone false together with an empty message.
    bool told = true;
    store.undo(entry(id), &toasts);
    store.undo(entry(id), &toasts, [&](bool undone, const QString& message) { told = undone || !message.isEmpty(); });
    EXPECT_EQ(reopen.asked.size(), 1u);
    EXPECT_FALSE(told) << "a second press hears at once that nothing was done";
    // With false the toast takes the last text; the middle one is for a successful answer.
    reopen.answerHeld(false, "Rouvert", "Pas rouvert");
    EXPECT_EQ(toast(), "Pas rouvert");
    store.undo(entry(id), &toasts); // failed: it may be tried again
    EXPECT_EQ(reopen.asked.size(), 2u);
}

TEST_F(HistoryUndoTest, AReversalUnderWayIsPublishedUntilItsAnswerComesBack)
{
    reopen.hold = true;
    store.setUndoHandler(reopen);
    const QUuid failing = add(Undo{Undo::ReopenApp{"/a.desktop"}});
    const QUuid working = add(Undo{Undo::ReopenApp{"/b.desktop"}});
    QList<QUuid> heard;
    // Each reversal is announced twice, at its start and at its end. On the first signal for an id
    // its count is 1 and isUndoing must be true; on the second the count is 2 and it must be
    // false.
    QObject::connect(&store, &HistoryStore::undoingChanged, [&](const QUuid& id) {
        heard << id;
        EXPECT_EQ(store.isUndoing(id), heard.count(id) == 1); // already stored when announced
    });
    store.undo(entry(failing), &toasts);
    store.undo(entry(working), &toasts);
    EXPECT_TRUE(store.isUndoing(failing));
    EXPECT_TRUE(store.isUndoing(working));
    // Held answers are released in the order they were asked, so false goes to failing and true to
    // working.
    reopen.answerHeld(false);
    reopen.answerHeld(true);
    EXPECT_FALSE(store.isUndoing(failing));
    EXPECT_FALSE(store.isUndoing(working));
    EXPECT_EQ(heard, (QList<QUuid>{failing, working, failing, working}));
    EXPECT_FALSE(entry(failing).undone);
    EXPECT_TRUE(entry(working).undone);
}

TEST_F(HistoryUndoTest, AnAnswerAfterTheJournalIsGoneIsStillSaidButChangesNothing)
{
    reopen.hold = true;
    // A separate store instead of the fixture's, so it can be destroyed while the handler still
    // holds the answer.
    auto journal = std::make_unique<HistoryStore>(files, clock, false);
    journal->setUndoHandler(reopen);
    HistoryEntry e;
    e.date = clock.now();
    e.undo = Undo{Undo::ReopenApp{"/a.desktop"}};
    journal->record(e);
    // An optional tells a callback that did not run from one that ran with false.
    std::optional<bool> told;
    journal->undo(journal->entries()[0], &toasts, [&](bool undone, const QString&) { told = undone; });
    journal.reset();
    // The handler reports success, yet the callback gets false because the entry that would carry
    // the mark is gone. The toast still appears, since toasts outlives the journal.
    reopen.answerHeld(true, "Rouvert");
    EXPECT_EQ(toast(), "Rouvert");
    EXPECT_EQ(told, false) << "no journal holds it undone";
}

TEST_F(HistoryUndoTest, TheJournalsLineDecidesNotTheCallersCopy)
{
    store.setUndoHandler(reopen);
    store.setUndoHandler(restore);
    const QUuid id = add(Undo{Undo::ReopenApp{"/a.desktop"}});
    const HistoryEntry shown = entry(id); // a page's copy, taken before the undo
    store.undo(shown, &toasts);
    ASSERT_TRUE(entry(id).undone);
    store.undo(shown, &toasts); // the stale copy still offers the undo
    EXPECT_EQ(reopen.asked.size(), 1u);
    EXPECT_FALSE(store.beginReversal(id)); // nor may a toast reverse it again

    // A partial restore narrowed the undo: a second press moves back only what is left.
    const Move a{"/h/a", "/t/a"}, b{"/h/b", "/t/b"};
    restore.answer = {false, Undo{Undo::RestoreFiles{{b}}}, "1 sur 2"};
    const QUuid files = add(Undo{Undo::RestoreFiles{{a, b}}});
    const HistoryEntry before = entry(files);
    store.undo(before, &toasts);
    restore.answer = {true, std::nullopt, "Revenus"};
    // The copy passed in still lists both moves, but the journal's entry was narrowed to b by the
    // first answer, so the handler is asked for b alone.
    store.undo(before, &toasts);
    ASSERT_EQ(restore.asked.size(), 2u);
    EXPECT_EQ(restore.asked[1], (Undo::RestoreFiles{{b}}));
    EXPECT_TRUE(entry(files).undone);

    HistoryEntry gone = shown; // dropped from the journal meanwhile
    gone.id = QUuid::createUuid();
    // Keeps the flag from being the reason for the refusal: the entry looks undoable, and only its
    // unknown id stops it.
    gone.undone = false;
    store.undo(gone, &toasts);
    EXPECT_EQ(reopen.asked.size(), 1u);
}

TEST_F(HistoryUndoTest, NothingHappensWithoutUndoOnAnUndoneEntryOrWithoutAFeature)
{
    const QUuid id = add(Undo{Undo::ReopenApp{"/a.desktop"}});
    store.undo(entry(id), &toasts); // no feature took it yet
    EXPECT_FALSE(toasts.current());
    EXPECT_FALSE(entry(id).undone);
    EXPECT_FALSE(store.isUndoing(id));

    store.setUndoHandler(reopen);
    HistoryEntry plain;
    plain.date = clock.now();
    store.undo(entry(store.record(plain)), &toasts);
    // Sets the mark without going through the handler, so reopen.asked stays empty and the refusal
    // below comes from the mark alone.
    store.markUndone(id);
    store.undo(entry(id), &toasts);
    EXPECT_TRUE(reopen.asked.empty());
    EXPECT_FALSE(toasts.current());
}

} // namespace
