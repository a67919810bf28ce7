/*
 * Drives a store and the cleaning runs it starts over a hand-filled disk, Trash, clock, timers and
 * history. Tests that trash or clean through the store scan first, because categories and
 * selection come from the report; then they change the selection and act on it. Results are read
 * from three sides: the store's own state, the calls recorded by the Trash and the entries left in
 * the history. Work ends asynchronously, so a test waits for a state or a future before it reads
 * what came of it.
 */
#include "Stores/DiskStore.h"

#include "Core/Format.h"
#include "DiskRig.h"
#include "SignalCounter.h"

#include <QPromise>
#include <gtest/gtest.h>

#include <memory>

namespace {

using ID = CleanCategory::ID;
using State = CleaningRun::Step::State;

// Gives each test the same small disk: caches of 3,000,000 and 2,000,000, a Trash of 500 and 400,
// downloads of 900, 800 and 700. After a first scan the caches, the Trash and setup.dmg are
// selected, 5,001,800 in all. The sums expected below follow from these sizes, so a change here
// must be carried into them.
class DiskStoreTest : public ::testing::Test, protected DiskRig {
protected:
    void SetUp() override
    {
        files.map(UserFiles::Place::caches, "/h/.cache");
        files.map(UserFiles::Place::downloads, "/h/dl");
        files.folders[UserFiles::Place::trash] = {{"/h/T/files"}, {"/h/T/files"}};
        item(UserFiles::Place::caches, "/h/.cache/a", 3'000'000);
        item(UserFiles::Place::caches, "/h/.cache/b", 2'000'000);
        item(UserFiles::Place::trash, "/h/T/files/x", 500);
        item(UserFiles::Place::trash, "/h/T/files/y", 400);
        item(UserFiles::Place::downloads, "/h/dl/setup.dmg", 900);
        item(UserFiles::Place::downloads, "/h/dl/photo.jpg", 800);
        item(UserFiles::Place::downloads, "/h/dl/notes.txt", 700);
    }

    // When a scan fails, the assertion leaves only this helper; the calling test runs on without a
    // fresh report.
    void scanNow() { ASSERT_TRUE(scanned()); }

    // Returns a copy, so a category held by a test keeps the items of its scan after a rescan. The
    // category must be in the report.
    CleanCategory cat(ID id) { return *store.category(id); }

    // For futures that deliver a value: a cancelled one has none to read, which is why the second
    // restore below is checked with isCanceled() instead.
    template <typename T>
    static T await(QFuture<T> future)
    {
        EXPECT_TRUE(waitUntil([&future] { return future.isFinished(); }));
        return future.result();
    }

    static QSet<QString> urls(const std::vector<CleanItem>& items)
    {
        QSet<QString> set;
        for (const CleanItem& i : items)
            set.insert(i.url);
        return set;
    }
};

TEST_F(DiskStoreTest, MadeEmptyAndScansOnlyWhenAsked)
{
    EXPECT_FALSE(store.report());
    EXPECT_FALSE(store.isScanning());
    EXPECT_EQ(store.selectedTotal(), 0);
    EXPECT_TRUE(store.permanentSelection().empty());
    EXPECT_EQ(files.measured(), 0);

    SignalCounter scanning(&store, &DiskStore::isScanningChanged);
    store.scan();
    store.scan(); // dropped, not queued
    EXPECT_TRUE(store.isScanning());
    ASSERT_TRUE(waitUntil([this] { return !store.isScanning(); }));
    EXPECT_EQ(scanning.count(), 2);
    ASSERT_TRUE(store.report());
    EXPECT_EQ(store.report()->categories.size(), 4u);
    // The first selection is exactly the preselected items.
    EXPECT_EQ(store.selection(),
              QSet<QString>({"/h/.cache/a", "/h/.cache/b", "/h/T/files/x", "/h/T/files/y", "/h/dl/setup.dmg"}));

    // A report is still fresh at an age of 599 and due at 600, so the first call starts nothing
    // and the second one scans.
    clock.advance(599);
    store.scanIfNeeded();
    EXPECT_FALSE(store.isScanning());
    clock.advance(1);
    // The scan may end before the call returns when the worker is quick: count the reports it brings.
    int reports = 0;
    QObject::connect(&store, &DiskStore::reportChanged, &store, [&] { ++reports; });
    store.scanIfNeeded();
    ASSERT_TRUE(waitUntil([&] { return reports > 0 && !store.isScanning(); }));

    store.skipProtectedFolders = true;
    scanNow();
    EXPECT_EQ(store.report()->categories.size(), 1u);
}

// A rescan must keep the choices made. An item of the previous report keeps its state whatever its
// preselection, a new one starts as preselected, and one that is gone drops out. With /seen-on and
// /gone selected before, /seen-off stays off though preselected, /seen-on stays on though not, and
// /new-pre comes on.
TEST(DiskStoreMerge, SelectionSurvivesRescans)
{
    const auto item = [](const char* url, bool pre) { return CleanItem{url, url, 1, {}, pre, {}, {}, {}}; };
    DiskReport before;
    before.categories.resize(1);
    before.categories[0].items = {item("/seen-off", true), item("/seen-on", false), item("/gone", true)};
    DiskReport after;
    after.categories.resize(2);
    after.categories[0].items = {item("/seen-off", true), item("/seen-on", false), item("/new-pre", true)};
    after.categories[1].items = {item("/new-not", false)};

    EXPECT_EQ(DiskStore::mergedSelection(nullptr, after, {}), QSet<QString>({"/seen-off", "/new-pre"}));
    EXPECT_EQ(DiskStore::mergedSelection(&before, after, {"/seen-on", "/gone"}), QSet<QString>({"/seen-on", "/new-pre"}));

    // Items that moved: in step with the previous report for a while, then out of it, or out of it at once.
    const struct {
        std::vector<CleanItem> items;
        QSet<QString> selection;
        QSet<QString> merged;
    } moved[] = {
        {{item("/seen-off", true), item("/new-pre", true), item("/seen-on", false)}, {"/seen-on"}, {"/new-pre", "/seen-on"}},
        {{item("/new-not", false), item("/seen-off", true), item("/seen-on", false)}, {}, {}},
        {{item("/gone", true), item("/seen-on", false), item("/seen-off", true)}, {"/seen-off"}, {"/seen-off"}},
    };
    // Each row is merged against /seen-off, /seen-on, /gone in that order. The first row matches
    // at index 0 and shifts at index 1, where /new-pre comes in; the last has the same three items
    // reversed. Pairing by position there would give /seen-off the state of /gone and lose the one
    // selected item.
    for (const auto& row : moved) {
        SCOPED_TRACE(row.items.front().url.toStdString());
        DiskReport next;
        next.categories.resize(1);
        next.categories[0].items = row.items;
        EXPECT_EQ(DiskStore::mergedSelection(&before, next, row.selection), row.merged);
    }
}

// The first app gives its identifier, the last part of it, its whole name and each word of that
// name, in lower case. The second gives nothing, as its activation policy is prohibited. The third
// has no identifier and adds only its full name: none of its words becomes a token.
TEST(DiskStoreTokens, NamesAndIdentifiersOfRunningApps)
{
    RunningApplication booth;
    booth.bundleID = "com.apple.PhotoBooth";
    booth.localizedName = "Photo Booth";
    RunningApplication daemon;
    daemon.bundleID = "org.example.Backgrounder";
    daemon.activationPolicy = RunningApplication::ActivationPolicy::prohibited;
    RunningApplication named;
    named.localizedName = "The Mac-Helper app";
    EXPECT_EQ(DiskStore::tokens({booth, daemon, named}),
              QSet<QString>({"com.apple.photobooth", "photobooth", "photo booth", "photo", "booth",
                             "the mac-helper app"}));
}

TEST_F(DiskStoreTest, TogglingCategoriesItemsAndPermanentChoices)
{
    // A big old film found beside the downloads: offered among the large files, not chosen.
    UserFiles::Entry film;
    // Put into the tree in a subfolder and not added with item(), so it turns up as a large file
    // but is no download: those still add up to 2400 below.
    film.path = "/h/dl/Vidéos/film.mkv";
    film.allocated = 2'000'000'000;
    film.isRegular = true;
    film.added = film.modified = clock.now().addDays(-400);
    files.entries[film.path] = film;
    files.trees["/h/dl"].push_back(film);
    scanNow();
    const CleanCategory downloads = cat(ID::downloads);
    store.toggle(downloads); // one selected: deselects it
    EXPECT_TRUE(store.selectedItems(downloads).empty());
    store.toggle(downloads); // none selected: the preselected only
    EXPECT_EQ(urls(store.selectedItems(downloads)), QSet<QString>({"/h/dl/setup.dmg"}));
    const CleanCategory large = cat(ID::largeFiles);
    ASSERT_EQ(large.items.size(), 1u);
    store.toggle(large); // none preselected: every item
    EXPECT_EQ(store.selectedSize(large), 2'000'000'000);

    // Unlike a toggle, this ignores the preselection: 900 + 800 + 700 all come on. Switching them
    // off must leave the caches alone.
    store.setAll(true, downloads);
    EXPECT_EQ(store.selectedSize(downloads), 2400);
    store.setAll(false, downloads);
    EXPECT_EQ(store.selectedSize(downloads), 0);
    EXPECT_EQ(store.selectedSize(cat(ID::caches)), 5'000'000);

    store.toggle(downloads.items[1]);
    EXPECT_EQ(urls(store.selectedItems(downloads)), QSet<QString>({"/h/dl/photo.jpg"}));
    // The 900 is the Trash (500 + 400) and not setup.dmg, which has the same size but is off by
    // now.
    EXPECT_EQ(store.selectedTotal(), 5'000'000 + 900 + 2'000'000'000 + 800);

    // One entry per category, not per file: the Trash has two files selected and gives one. The
    // caches are selected too but do not belong here.
    const auto permanent = store.permanentSelection();
    ASSERT_EQ(permanent.size(), 1u);
    EXPECT_EQ(permanent[0].category.id, ID::trash);
    EXPECT_EQ(store.permanentItems(ID::trash).size(), 1u);
    EXPECT_TRUE(store.permanentItems(ID::caches).empty());

    // Rescan: the deselected stays off, the chosen stays on.
    scanNow();
    EXPECT_EQ(urls(store.selectedItems(cat(ID::downloads))), QSet<QString>({"/h/dl/photo.jpg"}));
}

TEST_F(DiskStoreTest, TrashingCountsWhatMovedAndRestoresOnce)
{
    scanNow();
    const CleanCategory downloads = cat(ID::downloads);
    store.setAll(true, downloads);
    trash.refused.insert("/h/dl/photo.jpg");

    const DiskStore::TrashResult result = await(store.trashSelected(downloads));
    EXPECT_EQ(result.count, 2);
    // Only what moved counts: 900 + 700, without the refused 800. The refused file leaves the
    // selection all the same.
    EXPECT_EQ(result.size, 1600);
    ASSERT_EQ(result.moves.size(), 2u);
    EXPECT_EQ(result.moves[0], (Trash::Move{"/h/dl/setup.dmg", "/Trash/files/setup.dmg"}));
    EXPECT_TRUE(store.selectedItems(downloads).empty());
    EXPECT_EQ(trash.trashed()[0].roots, QStringList({"/h/dl"}));
    ASSERT_TRUE(result.historyID);
    ASSERT_EQ(history.entries().size(), 1u);
    const HistoryEntry& entry = history.entries()[0];
    EXPECT_EQ(entry.title, "Anciens téléchargements mis à la corbeille");
    EXPECT_EQ(entry.detail, Format::disk(1600) + " · restaurables tant que la corbeille n'est pas vidée");
    // Checked on its own because the detail expected above is built with the same Format::disk and
    // would not show a change of space.
    EXPECT_TRUE(entry.detail.contains(QChar(0x00A0)));
    EXPECT_EQ(entry.diskFreed, 1600);
    const auto& moves = std::get<HistoryEntry::Undo::RestoreFiles>(entry.undo->value).moves;
    EXPECT_EQ(moves.size(), 2u);
    EXPECT_EQ(entry.id, *result.historyID);
    ASSERT_TRUE(waitUntil([this] { return !store.isScanning(); }));

    EXPECT_TRUE(store.canRestore(result));
    // Both calls are made before either is awaited. The first claims the result at once, so
    // canRestore() turns false straight away and the second call comes back cancelled. Two
    // put-backs, one per move, show that no file was handled twice.
    QFuture<bool> first = store.restore(result);
    QFuture<bool> second = store.restore(result); // a second press does nothing
    EXPECT_FALSE(store.canRestore(result));
    EXPECT_TRUE(await(first));
    EXPECT_TRUE(second.isCanceled());
    EXPECT_EQ(trash.putBackCalls().size(), 2u);
    EXPECT_TRUE(history.entries()[0].undone);
}

TEST_F(DiskStoreTest, NothingMovedWritesNothingAndAFailedRestoreKeepsTheUndo)
{
    scanNow();
    const CleanCategory downloads = cat(ID::downloads);
    // setup.dmg is the only download selected, so refusing it means nothing moves: no history
    // entry and no ID, but the selection is still cleared.
    trash.refused.insert("/h/dl/setup.dmg");
    const DiskStore::TrashResult none = await(store.trashSelected(downloads));
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.historyID, std::nullopt);
    EXPECT_TRUE(history.entries().empty());
    EXPECT_TRUE(store.selectedItems(downloads).empty());
    ASSERT_TRUE(waitUntil([this] { return !store.isScanning(); }));

    trash.refused.clear();
    // The rescan keeps setup.dmg off, since it was already known, so the downloads must be chosen
    // again.
    store.setAll(true, cat(ID::downloads));
    const DiskStore::TrashResult moved = await(store.trashSelected(cat(ID::downloads)));
    // Keyed by the path inside the Trash. One missing file of three fails the restore as a whole,
    // and the entry stays not undone.
    trash.putBacks["/Trash/files/photo.jpg"] = Trash::PutBack::missing;
    EXPECT_FALSE(await(store.restore(moved)));
    EXPECT_EQ(trash.putBackCalls().size(), 3u); // every move is tried
    EXPECT_FALSE(history.entries()[0].undone);
}

TEST_F(DiskStoreTest, DryRunTrashingTouchesNothing)
{
    scanNow();
    store.dryRun = true;
    const DiskStore::TrashResult result = await(store.trashSelected(cat(ID::downloads)));
    EXPECT_EQ(result.count, 1);
    // With no real move the trashed path equals the original, and the restore below succeeds
    // without a single call to the Trash.
    EXPECT_EQ(result.moves[0], (Trash::Move{"/h/dl/setup.dmg", "/h/dl/setup.dmg"}));
    EXPECT_TRUE(trash.trashed().empty());
    EXPECT_TRUE(history.entries().empty());
    EXPECT_TRUE(await(store.restore(result)));
    EXPECT_TRUE(trash.putBackCalls().empty());
}

// Steps a cleaning run through time. Removals are answered in real time, while the pauses of the
// run follow timers moved by hand.
class DiskRunTest : public DiskStoreTest {
protected:
    CleaningRun& startRun(std::optional<ID> scope)
    {
        store.startCleaning(scope);
        EXPECT_NE(store.run(), nullptr);
        return *store.run();
    }

    // Lets the worker's removals come back, then moves time on.
    void settle(double seconds)
    {
        // The predicate is never true, so each of the 20 waits runs out in full and leaves room
        // for answers to arrive. Moving the timers first could use up a step's time before its
        // removals are in, and the states read next would depend on the worker's speed.
        for (int i = 0; i < 20; ++i)
            waitUntil([] { return false; }, 5);
        timers.advance(seconds);
    }

    static std::vector<State> states(const CleaningRun& run)
    {
        std::vector<State> list;
        for (const auto& s : run.steps())
            list.push_back(s.state);
        return list;
    }
};

TEST_F(DiskRunTest, StepsStayAtLeastAMomentAndJournalWhatTheyFreed)
{
    scanNow();
    store.setAll(true, cat(ID::downloads));
    trash.refused.insert("/h/T/files/y");
    SignalCounter freed(&store, &DiskStore::lastFreedChanged);
    CleaningRun& run = startRun(std::nullopt);
    EXPECT_EQ(store.lastFreed(), std::nullopt);
    ASSERT_EQ(run.steps().size(), 3u);
    EXPECT_EQ(run.steps()[0].id(), ID::caches);
    EXPECT_EQ(run.steps()[1].id(), ID::trash);
    EXPECT_EQ(run.steps()[2].id(), ID::downloads);

    store.startCleaning(std::nullopt); // one run at a time
    EXPECT_EQ(store.run(), &run);

    // At 0.5 the step is still held open; 0.3 more makes 0.8, enough to close it and start the
    // next. The later steps each need such a stretch of their own.
    settle(0.5);
    EXPECT_EQ(states(run), (std::vector<State>{State::running, State::pending, State::pending}));
    settle(0.3);
    EXPECT_EQ(run.steps()[0].state, State::done);
    EXPECT_EQ(run.steps()[1].state, State::running);
    settle(0.8);
    settle(0.8);
    ASSERT_TRUE(waitUntil([&run] { return run.isFinished(); }));
    // The Trash step is partial because y was refused, which does not stop the step after it. The
    // total takes 500 of the Trash's 900, and also the 2400 that only moved to the Trash.
    EXPECT_EQ(states(run), (std::vector<State>{State::done, State::partial, State::done}));
    EXPECT_DOUBLE_EQ(run.progress(), 1);
    EXPECT_EQ(store.lastFreed(), 5'000'000 + 500 + 2400);
    EXPECT_TRUE(store.selection().isEmpty());
    ASSERT_TRUE(waitUntil([this] { return !store.isScanning(); }));

    // The history has its newest entry first, so prepending gives the order of the steps, and
    // entries()[0] belongs to the last one.
    QStringList titles;
    for (const HistoryEntry& e : history.entries())
        titles.prepend(e.title);
    EXPECT_EQ(titles, QStringList({"Fichiers temporaires des apps supprimés", "Corbeille vidée en partie",
                                   "Anciens téléchargements mis à la corbeille"}));
    const HistoryEntry& trashEntry = history.entries()[1];
    EXPECT_EQ(trashEntry.tag, "Définitif");
    EXPECT_FALSE(trashEntry.undo);
    EXPECT_EQ(trashEntry.detail, Format::disk(500) + " libérés");
    const HistoryEntry& moved = history.entries()[0];
    ASSERT_TRUE(moved.undo);
    EXPECT_EQ(std::get<HistoryEntry::Undo::RestoreFiles>(moved.undo->value).moves.size(), 3u);
    EXPECT_EQ(history.entries()[2].detail, Format::disk(5'000'000) + " libérés · recréés automatiquement si besoin");

    store.clearRun();
    EXPECT_EQ(store.run(), nullptr);
}

TEST_F(DiskRunTest, StoppingMidStepStopsTheRestAndStillFinishes)
{
    scanNow();
    CleaningRun& run = startRun(std::nullopt);
    // Long enough for both caches to go, too short for the step to close, so the stop meets a step
    // whose files are already removed.
    settle(0.2);
    store.clearRun(); // not while it runs
    ASSERT_EQ(store.run(), &run);
    run.stop();
    ASSERT_TRUE(waitUntil([&run] { return run.isFinished(); }));
    EXPECT_TRUE(run.wasStopped());
    // The first step counts as stopped although its files went; its 5,000,000 are still reported
    // and journalled. The two steps not reached write no entry.
    EXPECT_EQ(states(run), (std::vector<State>{State::stopped, State::stopped, State::stopped}));
    EXPECT_EQ(store.lastFreed(), 5'000'000);
    // Every item of the run leaves the selection, reached or not.
    EXPECT_TRUE(store.selection().isEmpty());
    EXPECT_EQ(history.entries().size(), 1u);
}

TEST_F(DiskRunTest, AllFailedAllZeroAndDryRuns)
{
    scanNow();
    trash.refused = {"/h/.cache/a", "/h/.cache/b"};
    CleaningRun& failing = startRun(ID::caches);
    settle(0.8);
    ASSERT_TRUE(waitUntil([&failing] { return failing.isFinished(); }));
    // Partial also covers a step where nothing went. It writes no entry, yet the last figure
    // becomes 0 and not empty.
    EXPECT_EQ(failing.steps()[0].state, State::partial);
    EXPECT_EQ(failing.freed(), 0);
    EXPECT_TRUE(history.entries().empty());
    ASSERT_TRUE(waitUntil([this] { return !store.isScanning(); }));

    // A scope with nothing selected makes no run and keeps the last figure.
    store.startCleaning(ID::caches);
    EXPECT_EQ(store.run(), &failing);
    EXPECT_EQ(store.lastFreed(), 0);

    store.dryRun = true;
    store.setAll(true, cat(ID::downloads));
    CleaningRun& dry = startRun(ID::downloads);
    // A dry run is paced by the timers alone, so settle() is not needed: one of three items is
    // handled at 0.06, and the further 0.12 and 0.8 carry the step to its end.
    timers.advance(0.06);
    EXPECT_EQ(dry.steps()[0].handled, 1u);
    timers.advance(0.12);
    timers.advance(0.8);
    ASSERT_TRUE(dry.isFinished());
    EXPECT_EQ(dry.steps()[0].state, State::done);
    EXPECT_EQ(store.lastFreed(), 2400);
    EXPECT_TRUE(history.entries().empty());
    EXPECT_TRUE(trash.trashed().empty());
}

// A quit in the middle of a run (the run ends with the app, a removal still on its way) leaves in the
// journal what was removed, so that the history shows it and can undo what went to the Trash.
TEST_F(DiskRunTest, EndedMidRunItJournalsWhatItRemoved)
{
    CleaningRun::Step step;
    step.category.id = ID::downloads;
    step.category.title = QStringLiteral("Anciens téléchargements");
    step.category.removal = CleanCategory::Removal::moveToTrash;
    for (const char* name : {"a.iso", "b.iso", "c.iso"}) {
        CleanItem item;
        item.url = QStringLiteral("/h/dl/") + QLatin1String(name);
        item.name = QLatin1String(name);
        item.size = 1'000'000;
        step.items.push_back(item);
    }
    QPromise<CleaningRun::Removed> stuck; // the third removal never answers before the end
    // Built directly, not through the store, so the test can destroy it midway. The first two
    // removals answer at once; the third hands out a future left open.
    auto run = std::make_unique<CleaningRun>(
        std::vector<CleaningRun::Step>{step}, false,
        [&stuck](const CleanItem& item, const CleanCategory&) {
            if (item.url.endsWith(QLatin1String("c.iso"))) {
                stuck.start();
                return stuck.future();
            }
            return QtFuture::makeReadyFuture(CleaningRun::Removed{true, item.url + QStringLiteral(".trashed")});
        },
        clock, timers, history);
    run->start([](int64_t) {});
    ASSERT_TRUE(waitUntil([&run] { return run->steps()[0].handled == 2; }));
    // Journalled as the files went, before the next one moved.
    ASSERT_EQ(history.entries().size(), 1u);
    EXPECT_EQ(std::get<HistoryEntry::Undo::RestoreFiles>(history.entries()[0].undo->value).moves.size(), 2u);
    // Destroying the run must neither lose the entry nor write a second one: the count stays 1,
    // with 2,000,000 freed and nothing for c.iso.
    run.reset();

    ASSERT_EQ(history.entries().size(), 1u);
    const HistoryEntry& entry = history.entries()[0];
    EXPECT_EQ(entry.title, "Anciens téléchargements mis à la corbeille");
    EXPECT_EQ(entry.diskFreed, 2'000'000);
    ASSERT_TRUE(entry.undo);
    const auto& moves = std::get<HistoryEntry::Undo::RestoreFiles>(entry.undo->value).moves;
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[1].original, "/h/dl/b.iso");
    EXPECT_EQ(moves[1].trashed, "/h/dl/b.iso.trashed");
    // This answer comes after the run is gone, so whatever the run attached to the future must not
    // reach back into it.
    stuck.finish();
}

TEST(CleaningRunTitles, SayWhatWasDone)
{
    const auto step = [](ID id, CleanCategory::Removal removal, const char* title, int64_t freed, size_t handled) {
        CleaningRun::Step s;
        s.category.id = id;
        s.category.removal = removal;
        s.category.title = QString::fromUtf8(title);
        s.items = {CleanItem{"/a", "a", 10, {}, true, {}, {}, {}}, CleanItem{"/b", "b", 10, {}, true, {}, {}, {}}};
        s.freed = freed;
        s.handled = handled;
        return s;
    };
    using R = CleanCategory::Removal;
    EXPECT_EQ(CleaningRun::historyTitle(step(ID::trash, R::deleteForever, "Corbeille", 20, 2)), "Corbeille vidée");
    // Two ways to be partial: both items handled but 10 of 20 freed, so one failed; or, in the
    // next case, only one handled.
    EXPECT_EQ(CleaningRun::historyTitle(step(ID::trash, R::deleteForever, "Corbeille", 10, 2)), "Corbeille vidée en partie");
    EXPECT_EQ(CleaningRun::historyTitle(step(ID::trash, R::deleteForever, "Corbeille", 10, 1)), "Corbeille vidée en partie");
    EXPECT_EQ(CleaningRun::historyTitle(step(ID::phoneBackups, R::deleteForever, "Anciennes sauvegardes d'iPhone", 20, 2)),
              "Anciennes sauvegardes d'iPhone supprimées");
    EXPECT_EQ(CleaningRun::historyTitle(step(ID::mail, R::deleteNow, "Pièces jointes de Mail", 20, 2)),
              "Pièces jointes de Mail supprimées");
    // The participle agrees with the title: sauvegardes and pièces are feminine and take
    // supprimées, fichiers takes supprimés.
    EXPECT_EQ(CleaningRun::historyTitle(step(ID::caches, R::deleteNow, "Fichiers temporaires des apps", 20, 2)),
              "Fichiers temporaires des apps supprimés");
}

TEST_F(DiskStoreTest, AChangeMadeDuringAScanIsReadByAScanAfterIt)
{
    // The scan under way may have listed the Trash before its files went back.
    files.blocked.insert("/h/.cache/a");
    store.scan();
    ASSERT_TRUE(store.isScanning());
    files.placeListings[UserFiles::Place::trash].entries.clear();
    files.entries.remove("/h/T/files/x");
    files.entries.remove("/h/T/files/y");
    // Unlike scan(), which is dropped while one runs, this must bring another scan after the
    // current one.
    store.rescanAfterChange();
    // Cleared before the release, so that the scan to follow is not held at the same path.
    files.blocked.clear();
    files.release();
    ASSERT_TRUE(waitUntil([&] { return store.report() && !store.isScanning(); }));
    const auto trashEmpty = [&] {
        const std::optional<CleanCategory> trash = store.category(ID::trash);
        return !trash || trash->items.empty();
    };
    // The first report may still list the old files, so the wait is for the content and not just
    // for a scan to end.
    ASSERT_TRUE(waitUntil([&] { return trashEmpty() && !store.isScanning(); }));

    // With no scan under way it scans at once.
    item(UserFiles::Place::trash, "/h/T/files/z", 300);
    store.rescanAfterChange();
    EXPECT_TRUE(store.isScanning());
    ASSERT_TRUE(waitUntil([&] { return !store.isScanning(); }));
    EXPECT_FALSE(trashEmpty());
}

} // namespace
