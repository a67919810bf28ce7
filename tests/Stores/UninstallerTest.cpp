/*
 * Drives an app's removal from the list of candidates to the Trash, the journal entry and the
 * toast, with fakes standing in for the system. The order is fixed: load the list, select a
 * candidate, wait until its parts are found and the app is seen not to run, then uninstall and
 * wait for the worker. The first fixture's helpers wrap those waits, because each step starts work
 * that ends later. Its tests share one store with the rig's apps, files, trash, history and
 * toasts, while tests that need their own journal or trash build a local store and repeat the
 * steps by hand. The second fixture replaces the app with a folder that is started through
 * launchers.
 */
#include "Stores/Uninstaller.h"
#include "DrainWorkers.h"
#include "FakeApps.h"
#include "FakeTrash.h"
#include "FakeUndo.h"
#include "TempAppFiles.h"
#include "Stores/HistoryFile.h"
#include "UninstallRig.h"
#include "WaitUntil.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// The size in an entry's detail has a no-break space between number and unit. Expected texts are
// assembled with this constant, since an ordinary space looks the same in a failure message but
// does not compare equal.
const QString nbsp = QStringLiteral("\u00A0");

class UninstallerTest : public ::testing::Test, protected UninstallRig {
protected:
    const QString outil = QStringLiteral("/Applications/Outil.app");

    void SetUp() override
    {
        // The three sizes differ so that a total tells which parts were counted: 50'000'000 is
        // everything, 47'000'000 lacks the data folder and 43'000'000 lacks the cache.
        install(outil, "org.outil.Outil", 40'000'000);
        leftover(data + "/org.outil.Outil", 3'000'000);
        leftover(cache + "/Outil", 7'000'000);
    }

    // A failed assertion here leaves only this helper. The test is marked as failed but goes on
    // with whatever the store holds, and the same is true of the other helpers that wait.
    void loadNow() { ASSERT_TRUE(UninstallRig::loadNow()); }
    // Returns a copy, so the result stays usable when the store rebuilds its list. An unknown id
    // is recorded as a failure and gives an empty candidate, which lets the caller carry on
    // instead of crashing.
    UninstallCandidate candidate(const QString& id)
    {
        for (const UninstallCandidate& c : store.candidates())
            if (c.bundleID == id)
                return c;
        ADD_FAILURE() << "not listed: " << id.toStdString();
        return {};
    }
    // Two independent answers are awaited: the search for parts and the look at whether the app
    // runs. A test whose app is running cannot use this helper, because the second wait would
    // never be satisfied.
    void selectNow(const QString& id)
    {
        store.select(candidate(id));
        ASSERT_TRUE(waitUntil([this] { return !store.isFindingParts(); }));
        ASSERT_TRUE(waitUntil([this] { return !store.running(); }));
    }
    // Also fits an uninstall that is declined: isRemoving() is then false at once and the wait
    // ends. The extra turn of the event loop delivers what is still queued when the flag falls,
    // before the caller checks toasts and lists.
    void uninstallNow()
    {
        store.uninstall();
        ASSERT_TRUE(waitUntil([this] { return !store.isRemoving(); }));
        QCoreApplication::processEvents();
    }
    QString toastText() const { return toasts.current() ? toasts.current()->text : QString(); }
};

// Each row tests one rule of the list: a subfolder of an applications folder counts, so does the
// user's own one, the system's folder does not. The prefix com.apple. is matched with its case, so
// Com.apple.Like is listed while com.apple.Safari is not.
TEST_F(UninstallerTest, ListsOnlyTheUsersOwnAppsFromTheApplicationsFolders)
{
    // The app's own identifier. Without it the Sorvel row would be an ordinary app in
    // /Applications and would be offered for removal.
    apps.own = "fr.sorvel.Sorvel";
    const QString home = QDir::homePath();
    struct Row {
        QString path;
        QString id;
        bool listed;
    } rows[] = {
        {"/Applications/Utilities/Outil Pro.app", "org.outil.Pro", true},
        {home + "/Applications/Carte.app", "net.carte.Carte", true},
        {"/Applications/Safari.app", "com.apple.Safari", false},
        {"/Applications/Sorvel.app", "fr.sorvel.Sorvel", false},
        {"/System/Applications/Notes.app", "org.notes.Notes", false},
        {"/Applications/Com.Apple.Like.app", "Com.apple.Like", true},
    };
    for (const Row& row : rows)
        install(row.path, row.id, 1000);
    // Started from the downloads: installed while it runs, but never offered.
    RunningApplication fromDownloads;
    fromDownloads.pid = 41;
    fromDownloads.bundleID = "org.telecharge.App";
    fromDownloads.bundlePath = home + "/Downloads/Telecharge.app";
    apps.bundles[fromDownloads.bundlePath] = "org.telecharge.App";
    apps.running.push_back(fromDownloads);
    loadNow();
    // A set, because this test is about which apps appear and not about their order.
    QSet<QString> listed;
    for (const UninstallCandidate& c : store.candidates())
        listed.insert(c.bundleID);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        EXPECT_EQ(listed.contains(row.id), row.listed);
    }
    EXPECT_FALSE(listed.contains("org.telecharge.App"));
    EXPECT_TRUE(listed.contains("org.outil.Outil"));
    EXPECT_EQ(candidate("org.outil.Outil").size, 40'000'000);
}

TEST_F(UninstallerTest, WithNothingToListNoMeasureStartsAndTheNextLookLoadsAgain)
{
    apps.folders.clear();
    int measuring = 0;
    // The flag is added as a number: a change to true adds 1 and a change to false adds 0, so the
    // sum counts starts. The empty load must add nothing and the second load one, which gives the
    // 1 expected below.
    QObject::connect(&store, &Uninstaller::isMeasuringChanged, &store, [&] { measuring += store.isMeasuring(); });
    loadNow();
    EXPECT_TRUE(store.candidates().empty());
    install("/Applications/Tard.app", "org.tard.Tard", 5);
    store.loadIfNeeded();
    // Checked without turning the event loop: loadIfNeeded() raises the flag before it returns. An
    // empty list does not count as loaded, otherwise an app installed later would stay unseen.
    EXPECT_TRUE(store.isLoading());
    ASSERT_TRUE(waitUntil([this] { return !store.candidates().empty() && !store.isMeasuring(); }));
    EXPECT_EQ(measuring, 1);
    // Listed now: the next look keeps the list.
    store.loadIfNeeded();
    EXPECT_FALSE(store.isLoading());
}

TEST_F(UninstallerTest, PartsComeAppFirstThenLargestAndOnlyTheLatestSelectionsArrive)
{
    install("/Applications/Autre.app", "org.autre.Autre", 1000);
    loadNow();
    files.blocked.insert(outil); // the first search waits on its app's measure
    store.select(candidate("org.outil.Outil"));
    store.select(candidate("org.autre.Autre"));
    ASSERT_TRUE(waitUntil([this] { return !store.isFindingParts(); }));
    // The other app has no leftovers, so one part is its whole result. Parts of the blocked search
    // slipping in would show as a larger count.
    ASSERT_EQ(store.parts().size(), 1u);
    EXPECT_EQ(store.parts()[0].url, "/Applications/Autre.app");
    // The first search ends last; picking Outil again, the search that matches the pick is shown.
    files.blocked.clear();
    files.release();
    store.select(candidate("org.outil.Outil"));
    ASSERT_TRUE(waitUntil([this] { return !store.isFindingParts(); }));
    // The cache comes before the data folder because 7 MB is more than 3 MB. The last member is
    // true for the bundle alone, the one part that a user cannot leave out.
    const std::vector<AppLeftovers::Part> expected{
        {outil, "L'application", 40'000'000, true},
        {cache + "/Outil", "Fichiers temporaires", 7'000'000, false},
        {data + "/org.outil.Outil", "Données de l'app", 3'000'000, false},
    };
    EXPECT_EQ(store.parts(), expected);

    // The bundle cannot be kept back.
    store.setExcluded({outil, cache + "/Outil"});
    // Both exclusions are asked for but only the cache's takes effect: 50 MB less 7 MB is 43 MB.
    // Had the bundle's been honoured too, 3 MB would remain.
    EXPECT_EQ(store.chosenSize(), 43'000'000);
}

TEST_F(UninstallerTest, UninstallMovesTheChosenPartsAndRecordsTheEntryExactly)
{
    // A fourth part to follow through the sums: 51 MB are found, leaving out the data folder keeps
    // 48 MB, and the refusal of this 1 MB folder brings what is really freed to 47 MB.
    leftover(data + "/Outil", 1'000'000);
    trash.refused.insert(data + "/Outil"); // refused: skipped without a word
    loadNow();
    selectNow("org.outil.Outil");
    store.setExcluded({data + "/org.outil.Outil"});
    uninstallNow();

    const std::vector<FakeTrash::Call> calls = trash.trashed();
    // The fake records attempts, refused ones included, so there are three calls for two moves.
    // The excluded folder does not appear, because it is dropped before the Trash is asked.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].path, outil);
    // Each move names the folder its part was found in as the only root it may be taken from: the
    // applications folder for the bundle, the cache folder for the cache.
    EXPECT_EQ(calls[0].roots, QStringList({"/Applications"}));
    EXPECT_EQ(calls[1].path, cache + "/Outil");
    EXPECT_EQ(calls[1].roots, QStringList({cache}));
    EXPECT_EQ(calls[2].path, data + "/Outil");

    ASSERT_EQ(history.entries().size(), 1u);
    const HistoryEntry& entry = history.entries()[0];
    EXPECT_EQ(entry.kind, HistoryEntry::Kind::cleaning);
    EXPECT_EQ(entry.title, "Outil désinstallée");
    EXPECT_EQ(entry.detail, "47" + nbsp + "Mo · l'app et ses fichiers sont dans la corbeille");
    EXPECT_EQ(entry.diskFreed, 47'000'000);
    EXPECT_EQ(entry.date, clock.now());
    // Only moves that succeeded are recorded, each with the place it landed in. A refused part
    // listed here would make a later undo look for a file that never reached the Trash.
    const std::vector<HistoryEntry::FileMove> moves{{outil, "/Trash/files/Outil.app"},
                                                    {cache + "/Outil", "/Trash/files/Outil"}};
    EXPECT_EQ(entry.undo, (HistoryEntry::Undo{HistoryEntry::Undo::RestoreFiles{moves}}));
    EXPECT_FALSE(entry.undone);

    // Success closes the dialog and takes the app off the list without another load.
    EXPECT_FALSE(store.selected());
    EXPECT_TRUE(store.parts().empty());
    EXPECT_TRUE(store.candidates().empty());
    ASSERT_TRUE(toasts.current());
    EXPECT_EQ(toasts.current()->text, "Outil est dans la corbeille");
    EXPECT_EQ(toasts.current()->actionLabel, "Restaurer");
    EXPECT_EQ(toasts.current()->duration, 6);
}

// An end of the app may come at any instant of an uninstall: before the first move, between two,
// after the last. At each, the journal on the disk puts back every file that went to the Trash and
// no other; a launcher refused puts the app back and leaves no entry.
TEST_F(UninstallerTest, EveryMoveIsInTheJournalOnTheDiskBeforeTheNextOne)
{
    using Move = HistoryEntry::FileMove;
    // This journal writes to files that the test can read back at any moment. The store's
    // entries() would show what is in memory, which says nothing about what survives a sudden end.
    TempAppFiles onDisk;
    HistoryStore journal(onDisk, clock);
    Uninstaller local{apps, files, trash, workspace, identity, journal, clock};
    // Decodes the journal's file afresh at each call and joins the moves of its entries in order.
    // Entries without an undo, or with an undo of another sort, add nothing.
    const auto journalled = [&] {
        std::vector<Move> moves;
        for (const HistoryEntry& e : HistoryFile::decode(onDisk.contents(HistoryStore::fileName)).entries)
            if (e.undo)
                if (const auto* restore = std::get_if<HistoryEntry::Undo::RestoreFiles>(&e.undo->value))
                    moves.insert(moves.end(), restore->moves.begin(), restore->moves.end());
        return moves;
    };
    std::vector<std::pair<QString, std::vector<Move>>> instants;
    // Runs just before each move and pairs the path about to go with the moves already written.
    // For move n the file must therefore hold the n - 1 earlier ones.
    trash.beforeMove = [&](const QString& path) { instants.emplace_back(path, journalled()); };

    local.load();
    ASSERT_TRUE(waitUntil([&] { return !local.isLoading() && !local.isMeasuring(); }));
    for (const UninstallCandidate& c : local.candidates())
        if (c.bundleID == "org.outil.Outil")
            local.select(c);
    // The selection is part of the condition because the loop above selects nothing if the id is
    // not found. The other flags could then be at rest anyway, and the failure would appear later
    // and be harder to read.
    ASSERT_TRUE(waitUntil([&] { return local.selected() && !local.isFindingParts() && !local.running(); }));
    local.uninstall();
    ASSERT_TRUE(waitUntil([&] { return !local.isRemoving(); }));
    // The end of the removal does not by itself say that the last write has reached the disk, so
    // the file is read only after this wait.
    journal.waitForWrites();
    // The hook refers to local variables of this test, while the trash belongs to the fixture and
    // outlives them.
    trash.beforeMove = {};

    const Move app{outil, "/Trash/files/Outil.app"};
    const Move cached{cache + "/Outil", "/Trash/files/Outil"};
    const Move own{data + "/org.outil.Outil", "/Trash/files/org.outil.Outil"};
    ASSERT_EQ(instants.size(), 3u);
    EXPECT_EQ(instants[0], (std::pair<QString, std::vector<Move>>{outil, {}})) << "before the first: nothing";
    EXPECT_EQ(instants[1].second, std::vector<Move>{app});
    // Either leftover may go second. The path seen at the second instant tells which one it was,
    // and that one must be in the file by the third.
    EXPECT_EQ(instants[2].second, (std::vector<Move>{app, instants[1].first == cached.original ? cached : own}));
    EXPECT_EQ(journalled().size(), 3u) << "after the last: all three";
    // The three writes extend one entry instead of adding one each, so a single undo covers the
    // app: 40 + 7 + 3 MB.
    ASSERT_EQ(journal.entries().size(), 1u);
    EXPECT_EQ(journal.entries()[0].title, "Outil désinstallée");
    EXPECT_EQ(journal.entries()[0].diskFreed, 50'000'000);
}

// The wording depends on the system's release: from 13 there is a permission to grant, so the
// toast has a button. An older release and an unknown one both send the user to the file manager.
TEST_F(UninstallerTest, ARefusedBundleMovesNothingElseAndTheToastFollowsTheSystem)
{
    struct Row {
        std::optional<OperatingSystemVersion> knownRelease;
        QString text;
        bool button;
    } rows[] = {
        {std::nullopt, "Le système refuse de déplacer Outil : faites-le depuis le gestionnaire de fichiers", false},
        {OperatingSystemVersion{12, 7, 0}, "Le système refuse de déplacer Outil : faites-le depuis le gestionnaire de fichiers", false},
        {OperatingSystemVersion{13, 0, 0}, "Le système demande d'autoriser Sorvel à gérer les apps", true},
    };
    // Set once for the three rows. As nothing moves, the app is still listed after each row and
    // can be selected again without another load.
    trash.refused.insert(outil);
    loadNow();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        identity.version.knownRelease = row.knownRelease;
        // The fake trash keeps its calls from row to row, so each row is judged by the increase.
        // An increase of one means that the leftovers were not tried once the bundle was refused.
        const size_t before = trash.trashed().size();
        selectNow("org.outil.Outil");
        uninstallNow();
        EXPECT_EQ(trash.trashed().size(), before + 1); // the bundle only
        EXPECT_TRUE(history.entries().empty());
        // A refusal closes the dialog as success does, but the app stays in the list and the
        // journal gets no entry.
        EXPECT_EQ(store.candidates().size(), 1u);
        EXPECT_FALSE(store.selected());
        ASSERT_TRUE(toasts.current());
        EXPECT_EQ(toasts.current()->text, row.text);
        EXPECT_EQ(toasts.current()->actionLabel.has_value(), row.button);
        EXPECT_EQ(toasts.current()->duration, 6);
        if (row.button) {
            // Pressing the button must open the system's pane for managing apps, seen here as the
            // last address handed to the workspace.
            toasts.runAction();
            EXPECT_EQ(workspace.addresses.last(), Uninstaller::appManagementPane);
        }
    }
}

TEST_F(UninstallerTest, NothingMovesWhileTheAppRunsAndTheSelectionStays)
{
    loadNow();
    RunningApplication app;
    app.pid = 77;
    app.bundleID = "org.outil.Outil";
    app.bundlePath = outil;
    apps.running.push_back(app);
    store.select(candidate("org.outil.Outil"));
    // Waits for the app to be seen running, the opposite of what selectNow() waits for.
    ASSERT_TRUE(waitUntil([this] { return !store.isFindingParts() && store.running(); }));
    store.uninstall(); // the dialog would not offer it: nothing happens
    // The press is declined before any worker starts, so the flag can be checked at once.
    EXPECT_FALSE(store.isRemoving());

    // Quit asked: an ordinary request to that process.
    store.quitSelected();
    EXPECT_EQ(apps.count(FakeApps::Call::terminate), 1);
    EXPECT_EQ(apps.count(FakeApps::Call::forceTerminate), 0);
    apps.end(77);
    // The store keeps its last answer until it is asked to look again, and the new answer arrives
    // later, hence the wait.
    store.refreshRunning();
    ASSERT_TRUE(waitUntil([this] { return !store.running(); }));

    // Started again between the last look and the press: the worker's look stops it.
    apps.ended.remove(77);
    uninstallNow();
    // The store still took the app for stopped, so the removal did start and was given up by the
    // worker's check. Unlike a refusal by the system, this keeps the selection and its parts and
    // shows no toast, so the user can quit the app and press again.
    EXPECT_TRUE(trash.trashed().empty());
    EXPECT_TRUE(store.selected());
    EXPECT_FALSE(store.parts().empty());
    EXPECT_FALSE(toasts.current());
}

TEST_F(UninstallerTest, ALeftoverChangedSinceTheSearchIsSkipped)
{
    loadNow();
    selectNow("org.outil.Outil");
    files.entries.remove(cache + "/Outil"); // gone (or swapped) since the dialog showed it
    uninstallNow();
    const std::vector<FakeTrash::Call> calls = trash.trashed();
    // The vanished cache is not even offered to the Trash: the bundle goes, then the data folder,
    // and the entry counts 40 + 3 MB instead of the 50 MB chosen.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].path, data + "/org.outil.Outil");
    EXPECT_EQ(history.entries()[0].diskFreed, 43'000'000);
}

TEST_F(UninstallerTest, ANewerSelectionKeepsItsDialogWhenAnEarlierRemovalEnds)
{
    install("/Applications/Autre.app", "org.autre.Autre", 1000);
    loadNow();
    selectNow("org.outil.Outil");
    // Called directly, because uninstallNow() would wait for the end and the next selection would
    // no longer overlap the removal.
    store.uninstall();
    store.select(candidate("org.autre.Autre"));
    ASSERT_TRUE(waitUntil([this] { return !store.isRemoving() && !store.isFindingParts(); }));
    ASSERT_TRUE(store.selected());
    // The end of a removal may clear the selection only if it is still the removed app's. The list
    // does lose the removed app, which leaves one candidate.
    EXPECT_EQ(store.selected()->bundleID, "org.autre.Autre");
    EXPECT_EQ(store.parts().size(), 1u);
    EXPECT_EQ(store.candidates().size(), 1u);
}

// Follows the toast's button through a full restore, a restore that stops, a second press and a
// press after the journal has already undone the removal. The last two must not move files a
// second time.
TEST_F(UninstallerTest, RestaurerPutsBackInOrderOnceAndNeverAfterTheJournalsUndo)
{
    struct Row {
        const char* name;
        std::optional<QString> failing; // trashed path whose move back fails
        bool undoFirst = false;
        bool pressTwice = false;
    } rows[] = {
        {"success", std::nullopt},
        {"failure midway", QStringLiteral("/Trash/files/Outil")},
        {"double press", std::nullopt, false, true},
        {"after the journal's undo", std::nullopt, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Trash, files and journal are new for each row, because calls and entries left by one row
        // would change the counts of the next.
        FakeTrash localTrash;
        TempAppFiles localFiles;
        HistoryStore localHistory{localFiles, clock, false};
        // Its place matters: locals are destroyed in reverse order, so this one goes after the
        // store below and before the journal, files and trash above, which a worker may still be
        // using.
        const DrainedWorkers drained;
        Uninstaller local{apps, files, localTrash, workspace, identity, localHistory, clock};
        local.toasts = &toasts;
        FakeUndo<HistoryEntry::Undo::RestoreFiles> restore;
        localHistory.setUndoHandler(restore);
        // The failing path is the second of three moves, so the row shows both that an earlier
        // move is done and that a later one is not tried.
        if (row.failing)
            localTrash.putBacks[*row.failing] = Trash::PutBack::missing;
        local.load();
        ASSERT_TRUE(waitUntil([&] { return !local.isLoading() && !local.isMeasuring(); }));
        local.select(local.candidates()[0]);
        ASSERT_TRUE(waitUntil([&] { return !local.isFindingParts(); }));
        local.uninstall();
        ASSERT_TRUE(waitUntil([&] { return !local.isRemoving(); }));
        ASSERT_TRUE(toasts.current());
        // A copy, since the toast on show is replaced as soon as something else is announced,
        // while the test still needs this one's action and id.
        const Toast restoreToast = *toasts.current();
        if (row.undoFirst) {
            localHistory.undo(localHistory.entries()[0], nullptr);
            ASSERT_TRUE(waitUntil([&] { return localHistory.entries()[0].undone; }));
        }
        restoreToast.action();
        if (row.pressTwice)
            restoreToast.action();
        if (row.undoFirst) {
            // One turn of the event loop gives a wrongly started restore the chance to show
            // itself. The journal's handler was asked once, with all three moves, and the button
            // has added nothing.
            QCoreApplication::processEvents();
            EXPECT_TRUE(localTrash.putBackCalls().empty());
            ASSERT_EQ(restore.asked.size(), 1u);
            EXPECT_EQ(restore.asked[0].moves.size(), 3u);
            continue;
        }
        // The old toast stays on show until the restore ends, so the outcome is recognised by its
        // new id.
        ASSERT_TRUE(waitUntil([&] { return toasts.current() && toasts.current()->id != restoreToast.id; }));
        const bool restored = !row.failing;
        EXPECT_EQ(toasts.current()->text, restored ? "Outil a été restaurée" : "Outil n'a pas pu être restaurée");
        EXPECT_EQ(toasts.current()->duration, 3);
        EXPECT_FALSE(toasts.current()->actionLabel);
        // Files go back in the order they left, the app first. On failure the list ends with the
        // failing move itself, because the attempt is recorded. The double press must give the
        // same three moves as a single one.
        const std::vector<Trash::Move> expected = restored
            ? std::vector<Trash::Move>{{outil, "/Trash/files/Outil.app"}, {cache + "/Outil", "/Trash/files/Outil"},
                                       {data + "/org.outil.Outil", "/Trash/files/org.outil.Outil"}}
            : std::vector<Trash::Move>{{outil, "/Trash/files/Outil.app"}, {cache + "/Outil", "/Trash/files/Outil"}};
        EXPECT_EQ(localTrash.putBackCalls(), expected);
        // The entry counts as undone only if everything came back. After a partial restore it
        // stays open, so that the journal can still be used.
        EXPECT_EQ(localHistory.entries()[0].undone, restored);
        // The list is built again either way.
        ASSERT_TRUE(waitUntil([&] { return local.candidates().size() == 1u && !local.isMeasuring(); }));
        // While the restore ran the journal could not reverse it too; afterwards it acts only when it failed.
        EXPECT_EQ(localHistory.beginReversal(localHistory.entries()[0].id), !restored);
        localHistory.endReversal(localHistory.entries()[0].id);
    }
}

// An app the way a Linux desktop lists it: its launcher is the location, its folder the bundle,
// other launchers go with it.
class UninstallerBundleTest : public UninstallerTest {
protected:
    const QString entry = QStringLiteral("/h/applications/outil.desktop");
    const QString helper = QStringLiteral("/h/applications/outil-helper.desktop");
    const QString folder = QStringLiteral("/h/opt/Outil");

    void SetUp() override
    {
        UninstallerTest::SetUp();
        identity.version.knownRelease = std::nullopt; // as on Linux: the first refusal text
        // Takes away the app installed by the base fixture but leaves its leftovers. The cache
        // folder Outil will match the new app by name, while org.outil.Outil will not, since the
        // identifier is now outil.
        apps.folders.clear();
        apps.install(entry, "outil", "/Applications");
        apps.names[entry] = "Outil";
        // The folder is what moves and /h is the root it may be taken from. The flag allows the
        // move, both launchers go along, and the last two values are the program's name and its
        // path.
        apps.bundleOf[entry] = Apps::Bundle{folder, "/Applications", "/h", true, {entry, helper}, "outil-bin",
                                            folder + "/outil-bin"};
        apps.lastUse[folder] = QDateTime::fromString("2026-12-01T08:00:00Z", Qt::ISODate);
        files.sizes[folder] = {12'000'000, true, 0};
        // Matches neither the identifier nor the name, only the program's name.
        leftover(cache + "/outil-bin", 2'000'000);
    }
};

TEST_F(UninstallerBundleTest, ListsTheBundleWithItsLastUseAndFindsLeftoversByItsProgramToo)
{
    loadNow();
    ASSERT_EQ(store.candidates().size(), 1u);
    const UninstallCandidate& listed = store.candidates()[0];
    // What is moved and measured is the folder, while the launcher remains the location by which
    // the app is known.
    EXPECT_EQ(listed.url, folder);
    EXPECT_EQ(listed.location, entry);
    EXPECT_EQ(listed.size, 12'000'000);
    EXPECT_EQ(listed.lastUsed, apps.lastUse[folder]);
    selectNow("outil");
    QStringList found;
    for (const AppLeftovers::Part& part : store.parts())
        found.append(part.url);
    EXPECT_EQ(found, (QStringList{folder, cache + "/Outil", cache + "/outil-bin"}));
}

TEST_F(UninstallerBundleTest, TheAppGoesAsOneBundleThenLaunchersThenLeftovers)
{
    loadNow();
    selectNow("outil");
    uninstallNow();
    const std::vector<FakeTrash::Call> calls = trash.trashed();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].path, folder);
    // The folder leaves under the root its bundle names, and each launcher under the folder that
    // holds it.
    EXPECT_EQ(calls[0].roots, QStringList{"/h"});
    EXPECT_EQ(calls[1].path, entry);
    EXPECT_EQ(calls[1].roots, QStringList{"/h/applications"});
    EXPECT_EQ(calls[2].path, helper);
    EXPECT_EQ(calls[3].path, cache + "/Outil");
    EXPECT_EQ(calls[4].path, cache + "/outil-bin");
    ASSERT_EQ(history.entries().size(), 1u);
    const auto& moves = std::get<HistoryEntry::Undo::RestoreFiles>(history.entries()[0].undo->value).moves;
    // The launchers are recorded like the rest, otherwise a restore would bring back an app that
    // no menu shows.
    ASSERT_EQ(moves.size(), 5u);
    EXPECT_EQ(moves[1].original, entry);
    // Folder and two caches make 21 MB; the launchers add nothing to the sum.
    EXPECT_EQ(history.entries()[0].diskFreed, 12'000'000 + 7'000'000 + 2'000'000);
}

// Whatever stops the app itself from going must leave everything in place: no leftover moves, no
// entry is written, and what had already gone comes back. For the refused launcher that means
// three attempts, folder, first launcher and helper, of which two are put back.
TEST_F(UninstallerBundleTest, ABundleThatMayNotGoOrChangedOrALauncherRefusedMovesNothing)
{
    struct Row {
        const char* name;
        std::function<void()> change;
        size_t attempts; // moves tried before the refusal
        size_t putBack;
    } rows[] = {
        {"not movable (a Flatpak)", [this] { apps.bundleOf[entry]->movable = false; }, 0, 0},
        {"changed since the list", [this] { apps.bundleOf[entry]->path = "/h/opt/Autre"; }, 0, 0},
        {"no longer an app", [this] { apps.bundleOf[entry] = std::nullopt; }, 0, 0},
        {"the bundle refused", [this] { trash.refused.insert(folder); }, 1, 0},
        {"a launcher refused", [this] { trash.refused.insert(helper); }, 3, 2},
    };
    loadNow();
    // The rows alter the same fake bundle, and one removes it altogether, so a copy is kept to
    // start each row from the intact state.
    const Apps::Bundle original = *apps.bundleOf[entry];
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        apps.bundleOf[entry] = original;
        trash.refused.clear();
        const size_t before = trash.trashed().size();
        const size_t putBackBefore = trash.putBackCalls().size();
        selectNow("outil");
        // Applied after the selection, so the list and the dialog still show the old state and
        // only a new look during the removal can notice the change.
        row.change();
        uninstallNow();
        EXPECT_EQ(trash.trashed().size(), before + row.attempts);
        const std::vector<Trash::Move> back = trash.putBackCalls();
        ASSERT_EQ(back.size(), putBackBefore + row.putBack);
        if (row.putBack == 2) {
            // What went is put back, last first.
            EXPECT_EQ(back[putBackBefore].original, entry);
            EXPECT_EQ(back[putBackBefore + 1].original, folder);
        }
        EXPECT_TRUE(history.entries().empty());
        EXPECT_EQ(store.candidates().size(), 1u);
        ASSERT_TRUE(toasts.current());
        EXPECT_EQ(toasts.current()->text, "Le système refuse de déplacer Outil : faites-le depuis le gestionnaire de fichiers");
        EXPECT_FALSE(toasts.current()->actionLabel);
    }
}

} // namespace
