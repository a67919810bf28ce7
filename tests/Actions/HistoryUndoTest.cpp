/*
 * Drives HistoryStore::undo against scripted owners and checks which owner is called, whether the
 * entry ends up marked undone, and which toast the user reads. A fake set of owners logs each
 * request and answers from fields the test sets; the fixture records an entry in a real store and
 * reads it back by id. A table covers the undo kinds other than files, and single tests cover
 * partial file restores, held answers, stale copies and entries that must do nothing. Owners have
 * to be given to the store before an undo can reach them.
 */
#include "Actions/HistoryStore.h"
#include "Actions/ToastCenter.h"
#include "FakeClock.h"
#include "FakeTimers.h"
#include "TempAppFiles.h"

#include <gtest/gtest.h>

namespace {

using Undo = HistoryEntry::Undo;
using Owners = HistoryStore::UndoOwners;
using Move = HistoryEntry::FileMove;

// Every owner answers at once with what the row says, and records what it was asked.
struct FakeOwners {
    // The yes or no answer for owners that report a bool. It is read at the moment of the answer,
    // so a test may change it after the owners were handed over.
    bool works = true;
    // One outcome per requested file, in the order of the request. The fake hands the list back as
    // it stands, so the test must keep the lengths equal.
    std::vector<Owners::MoveOutcome> moves;
    Owners::SpeedOutcome speed = Owners::SpeedOutcome::restored;
    QStringList calls;
    std::vector<Owners::Done> held; // answers kept back when `hold` is set
    // Only owners that answer through the shared lambda honour this; files, tabs, tasks and speed
    // ignore it.
    bool hold = false;

    Owners owners()
    {
        // The lambdas capture this fake by pointer, so it must stay in place for as long as the
        // store may call them.
        Owners o;
        auto answer = [this](Owners::Done done) {
            if (hold)
                held.push_back(std::move(done));
            else
                done(works);
        };
        o.reopenApp = [this, answer](const QString& path, const QObject*, Owners::Done done) {
            calls << "reopen " + path;
            answer(std::move(done));
        };
        o.restoreFiles = [this](const std::vector<Move>& list, const QObject*,
                                std::function<void(std::vector<Owners::MoveOutcome>)> done) {
            calls << QStringLiteral("files %1").arg(list.size());
            done(moves);
        };
        o.reenableStartup = [this, answer](const std::vector<HistoryEntry::StartupItem>&, const QObject*, Owners::Done done) {
            calls << "startup";
            answer(std::move(done));
        };
        // Takes no callback and returns nothing, so the store has no failure to hear about.
        o.resumeTask = [this](const QString& task) { calls << "resume " + task; };
        o.restoreBrightness = [this, answer](double v, const QObject*, Owners::Done done) {
            calls << QStringLiteral("brightness %1").arg(v);
            answer(std::move(done));
        };
        o.disableLowPowerMode = [this, answer](const QObject*, Owners::Done done) {
            calls << "lowPower";
            answer(std::move(done));
        };
        o.reopenTabs = [this](const QString& id, const QStringList& urls) {
            calls << id + " " + urls.join(',');
            return works;
        };
        o.restoreSpeed = [this](int32_t pid, const std::optional<QString>&, const QObject*,
                                std::function<void(Owners::SpeedOutcome)> done) {
            calls << QStringLiteral("speed %1").arg(pid);
            done(speed);
        };
        return o;
    }
};

class HistoryUndoTest : public ::testing::Test {
protected:
    // Declaration order matters: timers, store and toasts are built from the clock and files above
    // them.
    FakeClock clock;
    FakeTimers timers{clock};
    TempAppFiles files;
    HistoryStore store{files, clock, false};
    ToastCenter toasts{timers};
    FakeOwners fake;

    QUuid add(Undo undo)
    {
        HistoryEntry e;
        e.date = clock.now();
        e.title = "x";
        e.undo = std::move(undo);
        return store.record(std::move(e));
    }
    // Looks the entry up in the store's own list and returns a reference to it, so each call shows
    // the current state. An unknown id throws, which fails the test instead of leaving a dangling
    // reference.
    const HistoryEntry& entry(const QUuid& id) const
    {
        for (const HistoryEntry& e : store.entries())
            if (e.id == id)
                return e;
        throw std::logic_error("no entry");
    }
    QString toast() const { return toasts.current() ? toasts.current()->text : QString(); }
};

struct UndoCase {
    const char* name;
    Undo undo;
    bool works;
    Owners::SpeedOutcome speed;
    bool marked;
    const char* toast;
    const char* call;
};

class HistoryUndoCases : public HistoryUndoTest, public ::testing::WithParamInterface<UndoCase> {};

TEST_P(HistoryUndoCases, CallsTheOwnerMarksOnItsMeasureAndSaysSo)
{
    const UndoCase c = GetParam();
    fake.works = c.works;
    fake.speed = c.speed;
    store.setUndoOwners(fake.owners());
    const QUuid id = add(c.undo);
    store.undo(entry(id), &toasts);
    EXPECT_EQ(fake.calls, QStringList{c.call});
    EXPECT_EQ(entry(id).undone, c.marked);
    EXPECT_EQ(toast(), c.toast);
    EXPECT_EQ(toasts.current()->duration, 3);
    EXPECT_FALSE(toasts.current()->actionLabel);

    // Without toasts (the battery screen): the same reversal, nothing shown.
    const QUuid second = add(c.undo);
    // Drops the first run's request so the comparison sees only the second one.
    fake.calls.clear();
    store.undo(entry(second), nullptr);
    EXPECT_EQ(fake.calls, QStringList{c.call});
    EXPECT_EQ(entry(second).undone, c.marked);
}

using S = Owners::SpeedOutcome;
// Brightness is held to 0.05 through 1 before the owner sees it: 0.01 is asked as 0.05, and 1.3 as
// 1. The resume row sets works to false yet expects the entry marked, since that owner gives no
// answer. For speed, none counts as done with its own wording, and only failed leaves the entry
// open.
INSTANTIATE_TEST_SUITE_P(
    Cases, HistoryUndoCases,
    ::testing::Values(
        UndoCase{"reopen", Undo{Undo::ReopenApp{"/a.desktop"}}, true, S::restored, true, "C'est rouvert", "reopen /a.desktop"},
        UndoCase{"reopenFails", Undo{Undo::ReopenApp{"/a.desktop"}}, false, S::restored, false,
                 "L'app n'a pas pu être rouverte", "reopen /a.desktop"},
        UndoCase{"startup", Undo{Undo::ReenableStartup{}}, true, S::restored, true, "Rétabli au démarrage", "startup"},
        UndoCase{"startupFails", Undo{Undo::ReenableStartup{}}, false, S::restored, false,
                 "Certaines apps n'ont pas pu être rétablies", "startup"},
        UndoCase{"resume", Undo{Undo::ResumeTask{"photoanalysisd"}}, false, S::restored, true, "photoanalysisd a repris",
                 "resume photoanalysisd"},
        UndoCase{"brightnessLow", Undo{Undo::RestoreBrightness{0.01}}, true, S::restored, true, "Luminosité rétablie",
                 "brightness 0.05"},
        UndoCase{"brightnessHigh", Undo{Undo::RestoreBrightness{1.3}}, false, S::restored, false,
                 "La luminosité n'a pas pu être rétablie", "brightness 1"},
        UndoCase{"lowPower", Undo{Undo::DisableLowPowerMode{}}, true, S::restored, true,
                 "Mode Économie d'énergie désactivé", "lowPower"},
        UndoCase{"lowPowerFails", Undo{Undo::DisableLowPowerMode{}}, false, S::restored, false,
                 "Le mode Économie d'énergie est resté activé", "lowPower"},
        UndoCase{"tabs", Undo{Undo::ReopenTabs{"com.apple.Safari", {"https://a.fr/"}}}, true, S::restored, true,
                 "Les onglets sont rouverts", "com.apple.Safari https://a.fr/"},
        UndoCase{"tabsFail", Undo{Undo::ReopenTabs{"com.apple.Safari", {"https://a.fr/"}}}, false, S::restored, false,
                 "Les onglets n'ont pas pu être rouverts", "com.apple.Safari https://a.fr/"},
        UndoCase{"speed", Undo{Undo::RestoreSpeed{12, {}}}, true, S::restored, true, "L'app a retrouvé sa vitesse", "speed 12"},
        UndoCase{"speedAlready", Undo{Undo::RestoreSpeed{12, {}}}, true, S::none, true,
                 "L'app a déjà retrouvé sa vitesse", "speed 12"},
        UndoCase{"speedFails", Undo{Undo::RestoreSpeed{12, {}}}, true, S::failed, false,
                 "L'app n'a pas pu retrouver sa vitesse", "speed 12"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HistoryUndoTest, FilesComeBackWholeOrKeepTheOnesStillInTheTrash)
{
    using O = Owners::MoveOutcome;
    store.setUndoOwners(fake.owners());
    const std::vector<Move> three = {{"/h/a", "/t/a"}, {"/h/b", "/t/b"}, {"/h/c", "/t/c"}};
    // One moved file is enough to close the entry unless another failed. In the third row a moved,
    // b failed and c was missing, so the toast counts 1 and only b stays in the undo. When nothing
    // moved, the entry keeps all three files, whether they were missing or failed.
    const struct {
        std::vector<O> outcomes;
        const char* toast;
        bool marked;
        std::vector<Move> left; // the undo kept open, when not marked
    } rows[] = {
        {{O::moved, O::moved, O::moved}, "Les fichiers sont revenus à leur place", true, {}},
        {{O::moved, O::missing, O::moved}, "2 fichiers sont revenus à leur place", true, {}},
        {{O::moved, O::failed, O::missing}, "1 fichier est revenu à leur place", false, {{"/h/b", "/t/b"}}},
        {{O::missing, O::missing, O::missing}, "Ces fichiers ne sont plus dans la corbeille", false, three},
        {{O::failed, O::failed, O::failed}, "Ces fichiers ne sont plus dans la corbeille", false, three},
    };
    for (const auto& row : rows) {
        fake.moves = row.outcomes;
        const QUuid id = add(Undo{Undo::RestoreFiles{three}});
        store.undo(entry(id), &toasts);
        EXPECT_EQ(toast(), row.toast);
        EXPECT_EQ(entry(id).undone, row.marked) << row.toast;
        if (!row.marked) {
            EXPECT_EQ(entry(id).undo, (Undo{Undo::RestoreFiles{row.left}})) << row.toast;
        }
    }
    // An empty list gets no outcomes and reads as a full return in the toast, while the entry
    // stays unmarked.
    const QUuid empty = add(Undo{Undo::RestoreFiles{}});
    fake.moves.clear();
    store.undo(entry(empty), &toasts);
    EXPECT_EQ(toast(), "Les fichiers sont revenus à leur place");
    EXPECT_FALSE(entry(empty).undone);
}

TEST_F(HistoryUndoTest, AnUndoUnderWayIsNotStartedAgain)
{
    fake.hold = true;
    store.setUndoOwners(fake.owners());
    const QUuid id = add(Undo{Undo::ReopenApp{"/a.desktop"}});
    store.undo(entry(id), &toasts);
    store.undo(entry(id), &toasts);
    EXPECT_EQ(fake.calls.size(), 1);
    // Answering with a failure releases the entry; without that, the press below would be
    // swallowed like the second one.
    fake.held.front()(false);
    EXPECT_EQ(toast(), "L'app n'a pas pu être rouverte");
    store.undo(entry(id), &toasts); // failed: it may be tried again
    EXPECT_EQ(fake.calls.size(), 2);
}

TEST_F(HistoryUndoTest, AReversalUnderWayIsPublishedUntilItsAnswerComesBack)
{
    fake.hold = true;
    store.setUndoOwners(fake.owners());
    const QUuid failing = add(Undo{Undo::ReopenApp{"/a.desktop"}});
    const QUuid working = add(Undo{Undo::ReopenApp{"/b.desktop"}});
    QList<QUuid> heard;
    QObject::connect(&store, &HistoryStore::undoingChanged, [&](const QUuid& id) {
        heard << id;
        // On the first announcement of an id the count is 1 and the reversal must be under way; on
        // the second the count is 2 and it must be over.
        EXPECT_EQ(store.isUndoing(id), heard.count(id) == 1); // already stored when announced
    });
    store.undo(entry(failing), &toasts);
    store.undo(entry(working), &toasts);
    EXPECT_TRUE(store.isUndoing(failing));
    EXPECT_TRUE(store.isUndoing(working));
    fake.held[0](false);
    fake.held[1](true);
    EXPECT_FALSE(store.isUndoing(failing));
    EXPECT_FALSE(store.isUndoing(working));
    // Two announcements per entry, at the start and at the answer, whether it worked or not.
    EXPECT_EQ(heard, (QList<QUuid>{failing, working, failing, working}));
    EXPECT_FALSE(entry(failing).undone);
    EXPECT_TRUE(entry(working).undone);
}

// The copy's id leads to the stored entry, whose own undone flag and file list decide.
TEST_F(HistoryUndoTest, TheJournalsLineDecidesNotTheCallersCopy)
{
    store.setUndoOwners(fake.owners());
    const QUuid id = add(Undo{Undo::ReopenApp{"/a.desktop"}});
    const HistoryEntry shown = entry(id); // a page's copy, taken before the undo
    store.undo(shown, &toasts);
    ASSERT_TRUE(entry(id).undone);
    store.undo(shown, &toasts); // the stale copy still offers the undo
    EXPECT_EQ(fake.calls, QStringList{"reopen /a.desktop"});
    EXPECT_FALSE(store.beginReversal(id)); // nor may a toast reverse it again

    // A partial restore narrowed the undo: a second press moves back only what is left.
    using O = Owners::MoveOutcome;
    fake.calls.clear();
    // Only b failed, so the stored undo shrinks from two files to one. The second press passes the
    // old copy with two, yet the owner must be asked for one.
    fake.moves = {O::moved, O::failed};
    const QUuid files = add(Undo{Undo::RestoreFiles{{{"/h/a", "/t/a"}, {"/h/b", "/t/b"}}}});
    const HistoryEntry before = entry(files);
    store.undo(before, &toasts);
    fake.moves = {O::moved};
    store.undo(before, &toasts);
    EXPECT_EQ(fake.calls, (QStringList{"files 2", "files 1"}));
    EXPECT_TRUE(entry(files).undone);

    HistoryEntry gone = shown; // dropped from the journal meanwhile
    // A fresh id matches nothing in the store. The undone flag is false, so the missing entry is
    // the sole reason left to refuse.
    gone.id = QUuid::createUuid();
    gone.undone = false;
    store.undo(gone, &toasts);
    EXPECT_EQ(fake.calls.size(), 2);
}

TEST_F(HistoryUndoTest, NothingHappensWithoutUndoOnAnUndoneEntryOrWithoutAnOwner)
{
    const QUuid id = add(Undo{Undo::ReenableStartup{}});
    store.undo(entry(id), &toasts); // no startup store given
    EXPECT_FALSE(toasts.current());
    EXPECT_FALSE(entry(id).undone);

    // With owners in place, silence below can only come from the entries themselves: one has no
    // undo, the other is already undone.
    store.setUndoOwners(fake.owners());
    HistoryEntry plain;
    plain.date = clock.now();
    store.undo(entry(store.record(plain)), &toasts);
    store.markUndone(id);
    store.undo(entry(id), &toasts);
    EXPECT_TRUE(fake.calls.isEmpty());
    EXPECT_FALSE(toasts.current());
}

} // namespace
