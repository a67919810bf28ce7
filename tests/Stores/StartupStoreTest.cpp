/*
 * Tests the list of things that start with the session: how it is built from login items, agents
 * and the own item, how entries are rated, switched and suggested, and how changes are journaled
 * and undone. Fakes supply the system state, and jobs run on workers, so a test starts an action
 * and then waits for the store to be idle before reading the result. Switched-off login items are
 * remembered in the defaults, because the system listing no longer holds them. The store, the
 * journal and those defaults must therefore agree after each change, failed ones included.
 */
#include "Stores/HistoryFile.h"
#include "Stores/HistoryStore.h"
#include "Stores/StartupStore.h"
#include "Stores/ToastCenter.h"
#include "DrainWorkers.h"
#include "FakeClock.h"
#include "FakeStartupItems.h"
#include "FakeTimers.h"
#include "MonitorRig.h"
#include "TempAppFiles.h"
#include "WaitUntil.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

using Item = HistoryEntry::StartupItem;
using Impact = StartupEntry::Impact;
using Record = StartupItems::AgentRecord;
using Own = StartupItems::OwnStatus;

// An agent record as a scan would give it. The program path matters most: it decides which app the
// agent is grouped under and, if it does not exist, whether the agent is an orphan.
Record agent(const QString& label, const QString& program, bool runAtLoad = true, bool keepAlive = false)
{
    Record r;
    r.label = label;
    r.file = QStringLiteral("/agents/") + label;
    r.runAtLoad = runAtLoad;
    r.keepAlive = keepAlive;
    r.program = program;
    return r;
}

// Order of declaration matters: the clock feeds the rig, the journal and the timers, the login
// item wraps the fake items, and the store comes last because make() hands it the members above.
class StartupStoreTest : public ::testing::Test {
protected:
    StartupStoreTest()
    {
        // Without an own item the lists hold just what a test put in. A test that wants the own
        // entry sets another status before loading.
        items.own = Own::unsupported;
    }

    FakeClock clock;
    MonitorRig rig{clock};
    FakeStartupItems items;
    LoginItem loginItem{items};
    TempAppFiles files;
    HistoryStore history{files, clock, false};
    FakeTimers timers{clock};
    MemoryDefaults defaults;
    std::unique_ptr<StartupStore> store = make();

    std::unique_ptr<StartupStore> make()
    {
        return std::make_unique<StartupStore>(StartupStore::Services{items, loginItem, rig.monitor, rig.protection, rig.apps,
                                                                    defaults, history, clock});
    }

    // The assertion needs a void function, and its failure leaves this helper only; the test goes
    // on after it.
    void load()
    {
        store->load();
        ASSERT_TRUE(waitUntil([&] { return !store->isLoading(); }));
    }
    // Waits for loading, single switches and a run of suggestions alike. The result is returned so
    // that the caller can assert it and stop its own test.
    [[nodiscard]] bool idle()
    {
        return waitUntil([&] { return !store->isLoading() && store->busy().isEmpty() && !store->isApplyingSuggestions(); });
    }
    // The pointer leads into the store's current list, so look the entry up again after a load or
    // a switch. It is null for an unknown id.
    [[nodiscard]] const StartupEntry* find(const QString& id) const
    {
        for (const StartupEntry& e : store->entries())
            if (e.id == id)
                return &e;
        return nullptr;
    }
    [[nodiscard]] QStringList ids() const
    {
        QStringList list;
        for (const StartupEntry& e : store->entries())
            list << e.id;
        return list;
    }
    // Writes the record of switched-off login items in the form the store reads: a JSON array with
    // one object per item.
    void remember(const std::vector<LoginItemInfo>& list)
    {
        QJsonArray array;
        for (const LoginItemInfo& i : list)
            array.append(i.toJson());
        defaults.setData(StartupStore::disabledLoginItemsKey, QJsonDocument(array).toJson());
    }
    // An absent record and an empty array both give an empty list, so callers learn which items
    // are remembered, not whether the key exists.
    [[nodiscard]] QStringList rememberedPaths()
    {
        QStringList paths;
        const auto data = defaults.dataValue(StartupStore::disabledLoginItemsKey);
        if (data) {
            for (const QJsonValue& v : QJsonDocument::fromJson(*data).array())
                paths << v.toObject().value("path").toString();
        }
        return paths;
    }
    // A running app at `path` whose memory footprint is `bytes`.
    void running(const QString& path, uint64_t bytes)
    {
        // The process is its own responsible process and shares its pid with the running app. That
        // link is what credits its memory to the app at `path`. Each call replaces the processes
        // and apps set before.
        rig.set([&](SystemMonitor::Reading& r) {
            ProcessSample p;
            p.pid = 4242;
            p.responsiblePID = 4242;
            p.path = path + "/bin";
            p.name = "app";
            p.memory = bytes;
            r.raw.processes = {p};
            RunningApplication app;
            app.pid = 4242;
            app.bundleID = "org.example.app";
            app.localizedName = "App";
            app.bundlePath = path;
            r.runningApps = {app};
        });
        // The new reading reaches the monitor with the next sample, so one is taken before the
        // store loads.
        ASSERT_TRUE(rig.sample());
    }
    // The stores' jobs may still be using the fakes: they end first.
    void TearDown() override { drainWorkers(); }
};

// One scan with every kind of overlap: a login item that is the own app, an agent whose app has a
// login item, two agents of one app, an agent without an app, and a remembered item that is listed
// again.
TEST_F(StartupStoreTest, BuildsOneSortedListOfLoginItemsAgentGroupsAndTheOwnItem)
{
    items.own = Own::requiresApproval;
    rig.apps.own = "org.sorvel.Sorvel";
    rig.apps.located["org.sorvel.Sorvel"] = "/apps/sorvel.desktop";
    items.logins = std::vector<LoginItemInfo>{{"Notes", "/auto/notes.desktop", false},
                                              {"Sorvel", "/auto/sorvel-copy.desktop", false},
                                              {"Chat", "/auto/chat.desktop", false}};
    // The copy resolves to the same location as the own bundle ID, which is how it is recognised
    // in spite of its other name and path.
    items.locations["/auto/sorvel-copy.desktop"] = "/apps/sorvel.desktop";
    items.locations["/auto/chat.desktop"] = "/apps/chat.desktop";
    rig.apps.files = {"/apps/chat.desktop", "/apps/sync.app"};
    rig.apps.names["/apps/chat.desktop"] = "Chat rapide";
    rig.apps.names["/apps/sync.app"] = "Sync.app";
    Record chatAgent = agent("org.chat.updater", "/apps/chat.desktop/x");
    // The program path alone would not settle it in general; the identifier also leads to the chat
    // app, whose login item already stands for it, so no agent entry appears.
    chatAgent.associatedIdentifiers = {"org.chat"};
    items.applications["org.chat"] = "/apps/chat.desktop";
    Record syncA = agent("org.sync.a", "/apps/sync.app/Contents/MacOS/a");
    // The second agent does not run at load but is kept alive. It gives the group its medium
    // impact, and as it is not disabled it also keeps the group on.
    Record syncB = agent("org.sync.b", "/apps/sync.app/Contents/MacOS/b", false, true);
    items.existing = {"/apps/sync.app/Contents/MacOS/a"};
    items.disabled = {"org.sync.a"};
    // The last agent's program is a bare name without an app, so it is grouped by its label.
    items.records = {chatAgent, syncA, syncB, agent("com.daemon.agent", "tool")};
    // "Old" is remembered but no longer listed and appears switched off. "Notes" is in both
    // places, and the listing wins.
    remember({{"Old", "/auto/old.desktop", false}, {"Notes", "/auto/notes.desktop", false}});
    load();

    // The own copy under another name is the own entry; the app with a login item shows once; the
    // remembered item listed again shows once, on.
    EXPECT_EQ(ids(), (QStringList{"login:/auto/chat.desktop", "login:/auto/notes.desktop", "agent:/apps/sync.app",
                                  "agent:label:com.daemon.agent", "sorvel", "login:/auto/old.desktop"}));
    const StartupEntry& sync = *find("agent:/apps/sync.app");
    // The display name "Sync.app" loses its suffix.
    EXPECT_EQ(sync.name, "Sync");
    EXPECT_EQ(sync.note, "Synchronise vos fichiers");
    EXPECT_EQ(sync.source, (Item{Item::Agents{{"org.sync.a", "org.sync.b"}}}));
    EXPECT_TRUE(sync.enabled); // one of the two is on
    EXPECT_EQ(sync.impact, Impact::medium); // one keeps alive
    EXPECT_FALSE(sync.orphan); // one program of the two still exists
    EXPECT_EQ(find("login:/auto/chat.desktop")->name, "Chat rapide");
    EXPECT_EQ(find("login:/auto/chat.desktop")->appPath, "/apps/chat.desktop");
    // No part of the label is worth showing, so the name stays empty.
    EXPECT_EQ(find("agent:label:com.daemon.agent")->name, "");
    EXPECT_EQ(find("agent:label:com.daemon.agent")->impact, Impact::low);
    const StartupEntry& own = *find("sorvel");
    EXPECT_TRUE(own.enabled); // approval pending counts as on
    EXPECT_TRUE(own.essential);
    EXPECT_EQ(own.note, "Veille sur votre ordinateur");
    EXPECT_EQ(own.appPath, "/apps/sorvel.desktop");
    EXPECT_FALSE(find("login:/auto/old.desktop")->enabled);
}

// A measured footprint settles the impact: from 500 MB high, from 150 MB medium, below that low.
// Keywords, the kind of item and keep-alive count only when no running app matches the item's
// path.
TEST_F(StartupStoreTest, RatesEntriesByFootprintElseByWords)
{
    const struct {
        const char* what;
        std::optional<uint64_t> footprint; // of the running app at the item's path
        const char* name;
        bool isAgent;
        bool keepAlive;
        Impact impact;
        const char* note;
    } rows[] = {
        {"exactly 150 MB", 150'000'000, "Outil", false, false, Impact::medium, "S'ouvre à la connexion"},
        {"just under 150 MB", 149'999'999, "Outil", false, false, Impact::low, "S'ouvre à la connexion"},
        {"500 MB whatever the words", 500'000'000, "Outil", false, false, Impact::high, "S'ouvre à la connexion"},
        {"a heavy word when not running", std::nullopt, "Dropbox", false, false, Impact::high, "Synchronise vos fichiers"},
        {"a login item with no keyword", std::nullopt, "Outil", false, false, Impact::medium, "S'ouvre à la connexion"},
        {"an agent without keep-alive", std::nullopt, "org.outil.x", true, false, Impact::low, "Tourne en arrière-plan"},
        {"an agent with keep-alive", std::nullopt, "org.outil.x", true, true, Impact::medium, "Tourne en arrière-plan"},
        {"an updater agent", std::nullopt, "com.google.keystone.agent", true, false, Impact::low, "Vérifie les mises à jour"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QString path = "/apps/outil.desktop";
        items.records.clear();
        items.logins = std::vector<LoginItemInfo>{};
        if (row.isAgent) {
            Record r = agent(row.name, path + "/bin", false, row.keepAlive);
            // An agent here either runs at load or is kept alive, not both.
            r.runAtLoad = !row.keepAlive;
            items.records = {r};
            // The program must exist, or the entry would count as an orphan and take that note and
            // a medium impact instead.
            items.existing = {path + "/bin"};
        } else {
            items.logins = std::vector<LoginItemInfo>{{row.name, path, false}};
        }
        // A row without a footprint gets a big app at another path. This removes the previous
        // row's app, and its 900 MB would show as a high impact if it were credited to the wrong
        // item.
        if (row.footprint)
            running(path, *row.footprint);
        else
            running("/apps/other", 900'000'000);
        load();
        ASSERT_EQ(store->entries().size(), 1u);
        EXPECT_EQ(store->entries()[0].impact, row.impact);
        EXPECT_EQ(store->entries()[0].note, row.note);
    }
}

TEST_F(StartupStoreTest, NamesAndEssentialMarks)
{
    // The first part of a label is dropped, as are empty parts and general words such as "agent",
    // "daemon", "helper" or "Service". At most three parts stay, each with a capital: "fr.a.b.c.d"
    // gives "A B C" and "io..x.helper" gives "X". The accented row shows that capitals work beyond
    // ASCII.
    const struct {
        const char* label;
        const char* name;
    } names[] = {{"com.google.keystone.agent", "Google Keystone"}, {"com.daemon.agent", ""},
                 {"fr.a.b.c.d", "A B C"}, {"io..x.helper", "X"}, {"org.éclair.Service", "Éclair"}};
    for (const auto& row : names)
        EXPECT_EQ(StartupStore::prettyName(row.label), row.name) << row.label;

    // This item is essential through its bundle ID, which is on the protected list; its name plays
    // no part in the setup.
    rig.apps.bundles["/auto/guard.desktop"] = "org.guard";
    rig.preferences.protect({ProtectedApp{"org.guard", "Garde", std::nullopt}});
    // The second item contains the own app's name in mixed case, the third is marked by the words
    // in its name, and the last has no mark at all.
    items.logins = std::vector<LoginItemInfo>{{"Garde", "/auto/guard.desktop", false},
                                              {"Mon SorVel", "/auto/a.desktop", false},
                                              {"Zoom VPN", "/auto/b.desktop", false},
                                              {"Outil", "/auto/c.desktop", false}};
    load();
    EXPECT_TRUE(find("login:/auto/guard.desktop")->essential);
    EXPECT_TRUE(find("login:/auto/a.desktop")->essential);
    EXPECT_TRUE(find("login:/auto/b.desktop")->essential);
    EXPECT_FALSE(find("login:/auto/b.desktop")->isSuggested()); // heavy but essential
    EXPECT_FALSE(find("login:/auto/c.desktop")->essential);
    // On, not essential and of medium impact: enough to be suggested.
    EXPECT_TRUE(find("login:/auto/c.desktop")->isSuggested());
}

// Neither program is among the existing files, which makes both agents orphans.
TEST_F(StartupStoreTest, AnOrphanGroupIsSuggestedWhileOn)
{
    items.records = {agent("org.gone.a", "/gone/a"), agent("org.gone.b", "/gone/b")};
    items.records[1].label = "org.gone.b";
    load();
    ASSERT_EQ(store->entries().size(), 2u); // no app path: one group per label
    for (const StartupEntry& e : store->entries()) {
        EXPECT_TRUE(e.orphan);
        EXPECT_EQ(e.note, "Reste d'une app supprimée");
        // The same agents would rate low if their programs existed; being orphans lifts them to
        // medium, and so into the suggestions.
        EXPECT_EQ(e.impact, Impact::medium);
        EXPECT_TRUE(e.isSuggested());
    }
}

TEST_F(StartupStoreTest, SwitchingALoginItemOffThenOnJournalsOnceAndRemembersMeanwhile)
{
    items.logins = std::vector<LoginItemInfo>{{"Outil", "/auto/outil.desktop", false}};
    load();
    // A copy, because the store's own entry changes with the switch while the first state is
    // needed again below.
    const StartupEntry entry = store->entries().at(0);
    store->setEnabled(entry, false);
    // Busy from the call on, however soon the worker ends: the same entry again is ignored.
    EXPECT_TRUE(store->busy().contains(entry.id));
    store->setEnabled(entry, true);
    ASSERT_TRUE(idle());
    EXPECT_FALSE(store->entries()[0].enabled);
    EXPECT_EQ(rememberedPaths(), QStringList{"/auto/outil.desktop"});
    // Takes the entry anew from the list, so that the store is given its present, switched-off
    // state.
    store->setEnabled(store->entries()[0], true);
    ASSERT_TRUE(idle());
    EXPECT_TRUE(store->entries()[0].enabled);
    EXPECT_TRUE(rememberedPaths().isEmpty());
    // Two calls in all: the press made while the entry was busy never reached the system.
    EXPECT_EQ(items.calls(), (QStringList{"login /auto/outil.desktop off", "login /auto/outil.desktop on"}));
    // Switching on again adds no line; the single entry belongs to the switch-off.
    ASSERT_EQ(history.entries().size(), 1u);
    const HistoryEntry& journal = history.entries()[0];
    EXPECT_EQ(journal.title, "Outil retiré du démarrage");
    EXPECT_EQ(journal.detail, "S'appliquera au prochain démarrage de l'ordinateur");
    EXPECT_EQ(journal.kind, HistoryEntry::Kind::startup);
    EXPECT_EQ(journal.startupRemoved, 1);
    // The undo keeps the source of the entry, which is all that is needed to switch the item on
    // again without the list.
    EXPECT_EQ(journal.undo, (HistoryEntry::Undo{HistoryEntry::Undo::ReenableStartup{{entry.source}}}));
}

TEST_F(StartupStoreTest, AGroupWithOneFailingLabelTriesBothAndKeepsItsState)
{
    // Both programs lie inside one app, so the two labels form a single entry.
    items.records = {agent("org.a.one", "/apps/a.app/x"), agent("org.a.two", "/apps/a.app/y")};
    items.existing = {"/apps/a.app/x", "/apps/a.app/y"};
    items.failing = {"org.a.one"};
    load();
    store->setEnabled(store->entries().at(0), false);
    ASSERT_TRUE(idle());
    // The failure of the first label does not stop the second.
    EXPECT_EQ(items.calls(), (QStringList{"org.a.one off", "org.a.two off"}));
    // An entry counts as switched off when all its labels are. With one left on, it stays on and
    // nothing is journaled.
    EXPECT_TRUE(store->entries()[0].enabled);
    EXPECT_TRUE(history.entries().empty());
}

// The list no longer holds the entry, but its switch-off was made all the same: the list is left as it
// is, and the journal keeps what changed, so that it can be undone.
TEST_F(StartupStoreTest, AnEntryThatVanishedDuringItsChangeIsNotUpdatedButStaysJournaled)
{
    items.logins = std::vector<LoginItemInfo>{{"Outil", "/auto/outil.desktop", false}};
    load();
    // Copied before the reload below empties the list it comes from.
    const StartupEntry entry = store->entries().at(0);
    items.logins = std::vector<LoginItemInfo>{};
    load(); // the list no longer holds it
    store->setEnabled(entry, false);
    ASSERT_TRUE(idle());
    EXPECT_EQ(items.calls(), QStringList{"login /auto/outil.desktop off"});
    EXPECT_TRUE(store->entries().empty());
    ASSERT_EQ(history.entries().size(), 1u);
    EXPECT_EQ(history.entries()[0].title, "Outil retiré du démarrage");
}

// An end of the app may come at the instant an item is switched off: the journal and the record of
// switched-off items are on the disk before it changes, naming it and those switched before it, so
// that the next launch lists it off and its undo puts back what changed. A switch that failed takes
// its name out of both again.
TEST_F(StartupStoreTest, EverySwitchOffIsOnTheDiskBeforeItHappens)
{
    // This test reads the journal back from its file, so it has its own files and its own history
    // store instead of the fixture's.
    TempAppFiles onDisk;
    HistoryStore journal(onDisk, clock);
    items.logins = std::vector<LoginItemInfo>{{"Alpha", "/auto/a.desktop", false},
                                              {"Beta", "/auto/b.desktop", false},
                                              {"Gamma", "/auto/c.desktop", false}};
    items.failing = {"/auto/b.desktop"};
    StartupStore switching({items, loginItem, rig.monitor, rig.protection, rig.apps, defaults, journal, clock});
    switching.load();
    ASSERT_TRUE(waitUntil([&] { return !switching.isLoading(); }));

    // What the two records held at the moment just before one item was switched.
    struct Instant {
        QString switching;
        QStringList journalled; // the items the entry on the disk puts back
        QStringList remembered;
    };
    std::vector<Instant> instants;
    // Decodes the file afresh on each call and collects the paths of login items that an undo
    // would restore. Entries without an undo, other kinds of undo and other kinds of items are
    // passed over.
    const auto journalled = [&] {
        QStringList paths;
        for (const HistoryEntry& e : HistoryFile::decode(onDisk.contents(HistoryStore::fileName)).entries)
            if (e.undo)
                if (const auto* back = std::get_if<HistoryEntry::Undo::ReenableStartup>(&e.undo->value))
                    for (const HistoryEntry::StartupItem& item : back->items)
                        if (const auto* login = std::get_if<HistoryEntry::StartupItem::LoginItem>(&item.value))
                            paths << login->info.path;
        return paths;
    };
    // The hook runs before the fake carries out a switch, so a record written too late would be
    // missing from the snapshot.
    items.beforeSwitch = [&](const QString& what) { instants.push_back({what, journalled(), rememberedPaths()}); };
    switching.applySuggestions();
    ASSERT_TRUE(waitUntil([&] { return !switching.isApplyingSuggestions(); }));
    // The hook refers to locals of this test, so it is taken away before they go out of scope.
    items.beforeSwitch = {};
    // The last correction of the journal may still be on its way to the disk; the file is read
    // after it has arrived.
    journal.waitForWrites();

    // Fatal, because the loop below uses the same index for the three expected rows.
    ASSERT_EQ(instants.size(), 3u);
    // Alpha works and stays named. Beta is named before its attempt, fails, and is gone again by
    // the time Gamma is about to be switched.
    const struct {
        QStringList journalled;
        QStringList remembered;
    } expected[] = {
        {{"/auto/a.desktop"}, {"/auto/a.desktop"}},
        {{"/auto/a.desktop", "/auto/b.desktop"}, {"/auto/a.desktop", "/auto/b.desktop"}},
        {{"/auto/a.desktop", "/auto/c.desktop"}, {"/auto/a.desktop", "/auto/c.desktop"}},
    };
    for (size_t i = 0; i < instants.size(); ++i) {
        SCOPED_TRACE(instants[i].switching.toStdString());
        EXPECT_EQ(instants[i].journalled, expected[i].journalled);
        EXPECT_EQ(instants[i].remembered, expected[i].remembered);
    }
    // After the last: what changed, and only that.
    EXPECT_EQ(journalled(), (QStringList{"/auto/a.desktop", "/auto/c.desktop"}));
    EXPECT_EQ(rememberedPaths(), (QStringList{"/auto/a.desktop", "/auto/c.desktop"}));
    ASSERT_EQ(journal.entries().size(), 1u);
    // Three were tried, and the title counts the two that worked.
    EXPECT_EQ(journal.entries()[0].title, "2 apps retirées du démarrage");
}

TEST_F(StartupStoreTest, SuggestionsSwitchOffInOrderAndJournalWhatWorked)
{
    // A null title marks the row in which nothing works, so no journal entry may exist.
    const struct {
        const char* what;
        QStringList failing;
        const char* title;
        const char* detail;
        int applied;
    } rows[] = {
        {"the second fails", {"/auto/b.desktop"}, "2 apps retirées du démarrage", "Alpha, Gamma", 2},
        {"only one works", {"/auto/b.desktop", "/auto/c.desktop"}, "Alpha retiré du démarrage", "Alpha", 1},
        {"none works", {"/auto/a.desktop", "/auto/b.desktop", "/auto/c.desktop"}, nullptr, nullptr, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The rows share the fakes and the defaults, so the remembered items, the failures and the
        // listing are set again for each.
        defaults.values.clear();
        items.failing = QSet<QString>(row.failing.cbegin(), row.failing.cend());
        items.logins = std::vector<LoginItemInfo>{{"Alpha", "/auto/a.desktop", false},
                                                  {"Beta", "/auto/b.desktop", false},
                                                  {"Gamma", "/auto/c.desktop", false}};
        // A journal per row, so that each one starts empty and the entry of interest is the first.
        TempAppFiles rowFiles;
        HistoryStore rowHistory(rowFiles, clock, false);
        StartupStore rowStore({items, loginItem, rig.monitor, rig.protection, rig.apps, defaults, rowHistory, clock});
        rowStore.load();
        ASSERT_TRUE(waitUntil([&] { return !rowStore.isLoading(); }));
        rowStore.applySuggestions();
        // All targets are busy as soon as the call returns, before any of them has been switched.
        EXPECT_EQ(rowStore.busy().size(), 3);
        rowStore.applySuggestions(); // a second press during the run does nothing
        ASSERT_TRUE(waitUntil([&] { return !rowStore.isApplyingSuggestions(); }));
        EXPECT_TRUE(rowStore.busy().isEmpty());
        EXPECT_EQ(rowStore.appliedCount(), row.applied);
        if (!row.title) {
            EXPECT_TRUE(rowHistory.entries().empty());
            // With no entry there is no title, detail or undo to look at.
            continue;
        }
        ASSERT_EQ(rowHistory.entries().size(), 1u);
        // A single success is named in the title; several are counted there and named in the
        // detail.
        EXPECT_EQ(rowHistory.entries()[0].title, row.title);
        EXPECT_EQ(rowHistory.entries()[0].detail, row.detail);
        EXPECT_EQ(rowHistory.entries()[0].startupRemoved, row.applied);
        const auto& undo = std::get<HistoryEntry::Undo::ReenableStartup>(rowHistory.entries()[0].undo->value);
        // The undo holds the items that were switched and leaves out those that failed, as it
        // could otherwise switch on something the run had not changed.
        EXPECT_EQ(int(undo.items.size()), row.applied);
    }
}

TEST_F(StartupStoreTest, ADoublePressOfTheSuggestionsSwitchesEachTargetOnce)
{
    items.logins = std::vector<LoginItemInfo>{{"Alpha", "/auto/a.desktop", false}, {"Beta", "/auto/b.desktop", false}};
    load();
    store->applySuggestions();
    store->applySuggestions();
    ASSERT_TRUE(idle());
    // One call per target, in the order of the list, in spite of the second press.
    EXPECT_EQ(items.calls(), (QStringList{"login /auto/a.desktop off", "login /auto/b.desktop off"}));
    EXPECT_EQ(history.entries().size(), 1u);
    EXPECT_EQ(store->appliedCount(), 2);
}

// Two kinds of failure with different results: a scan that throws keeps the old list, while a
// refused listing empties it and is reported as denied access.
TEST_F(StartupStoreTest, AFailingOrThrowingScanStillEndsTheLoad)
{
    items.logins = std::vector<LoginItemInfo>{{"Alpha", "/auto/a.desktop", false}};
    load();
    items.throwOnScan = true;
    load();
    EXPECT_FALSE(store->isLoading());
    EXPECT_EQ(ids(), QStringList{"login:/auto/a.desktop"}); // the list stays as it was
    items.throwOnScan = false;
    // No value means that the listing was refused; an empty vector would mean that there are no
    // login items.
    items.logins = std::nullopt;
    load();
    EXPECT_EQ(store->loginItemsAccess(), StartupStore::LoginItemsAccess::denied);
    EXPECT_TRUE(store->entries().empty());
}

// Where no permission is needed, access is allowed from the start and nothing is stored about it.
// Where it is needed, access begins as unknown and login items stay out of the list until the user
// asks for them.
TEST_F(StartupStoreTest, AccessStartsAllowedWhereListingNeedsNoPermission)
{
    EXPECT_EQ(store->loginItemsAccess(), StartupStore::LoginItemsAccess::allowed);
    EXPECT_FALSE(defaults.isStored(StartupStore::accessGrantedKey));

    // Defaults of its own, so that the grant is stored apart from those of the fixture's store.
    MemoryDefaults asked;
    // Set before the store is built, because its first access state is read straight after
    // construction.
    items.needsPermission = true;
    StartupStore permission({items, loginItem, rig.monitor, rig.protection, rig.apps, asked, history, clock});
    EXPECT_EQ(permission.loginItemsAccess(), StartupStore::LoginItemsAccess::unknown);
    // Written to the fixture's defaults, which this store does not use, so "Old" must not appear
    // in its list.
    remember({{"Old", "/auto/old.desktop", false}});
    items.logins = std::vector<LoginItemInfo>{{"Listed", "/auto/listed.desktop", false}};
    permission.load();
    ASSERT_TRUE(waitUntil([&] { return !permission.isLoading(); }));
    ASSERT_EQ(permission.entries().size(), 0u); // no listing, and `asked` remembers nothing
    permission.requestLoginItemsAccess();
    // Asking for access also loads the list, without a further call to load().
    ASSERT_TRUE(waitUntil([&] { return permission.entries().size() == 1; }));
    EXPECT_EQ(permission.loginItemsAccess(), StartupStore::LoginItemsAccess::allowed);
    EXPECT_TRUE(asked.boolValue(StartupStore::accessGrantedKey));
}

// One undo: the items it restores, the labels that fail, the status the own item takes when
// switched on, and then whether the entry ends up marked as undone and which toast appears.
struct UndoCase {
    const char* what;
    std::vector<Item> items;
    QStringList failing;
    Own ownWhenOn;
    bool marked;
    const char* toast;
};

TEST_F(StartupStoreTest, UndoThroughTheJournalSwitchesBackOnAndReadsAgain)
{
    // Quotes and a backslash in the name must survive the JSON of the remembered record.
    const LoginItemInfo notes{"Notes \"rapides\" \\", "/auto/notes.desktop", true};
    const UndoCase rows[] = {
        {"all come back", {Item{Item::Agents{{"org.a", "org.b"}}}, Item{Item::LoginItem{notes}}}, {}, Own::enabled, true,
         "Rétabli au démarrage"},
        {"own item awaiting approval counts", {Item{Item::Sorvel{}}}, {}, Own::requiresApproval, true, "Rétabli au démarrage"},
        {"one label fails", {Item{Item::Agents{{"org.a", "org.b"}}}, Item{Item::LoginItem{notes}}}, {"org.a"}, Own::enabled,
         false, "Certaines apps n'ont pas pu être rétablies"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        items.failing = QSet<QString>(row.failing.cbegin(), row.failing.cend());
        // The own item starts disabled and takes this status once it is switched on. Approval
        // still pending counts as a success.
        items.ownWhenOn = row.ownWhenOn;
        items.own = Own::disabled;
        // Remembered as switched off beforehand, so that its removal from the record can be seen
        // after the undo.
        remember({notes});
        // The journal passes the undo on to the store, which does the switching and reports back
        // whether all of it worked.
        history.setUndoHandler(*store);
        HistoryEntry e;
        e.date = clock.now();
        e.kind = HistoryEntry::Kind::startup;
        e.title = "x";
        e.undo = HistoryEntry::Undo{HistoryEntry::Undo::ReenableStartup{row.items}};
        const QUuid id = history.record(e);
        // A new toast center for each row, because the wait below would otherwise end on the toast
        // of the row before.
        ToastCenter rowToasts{timers};
        history.undo(history.entries()[0], &rowToasts);
        ASSERT_TRUE(waitUntil([&] { return rowToasts.current().has_value(); }));
        // The toast can come before the list has been read again, so this waits for that load as
        // well.
        ASSERT_TRUE(idle());
        EXPECT_EQ(rowToasts.current()->text, row.toast);
        // The undo leaves the entry in the journal under its id; what changes is the mark.
        EXPECT_EQ(history.entries()[0].id, id);
        // A partial success leaves the entry unmarked.
        EXPECT_EQ(history.entries()[0].undone, row.marked);
        // The rows with two items are those that include the login item; the own item's row has
        // nothing to look for here.
        if (row.items.size() == 2) {
            EXPECT_TRUE(rememberedPaths().isEmpty()); // the login item came back even when a label did not
            EXPECT_NE(find("login:/auto/notes.desktop"), nullptr); // read again: listed, on
            EXPECT_TRUE(find("login:/auto/notes.desktop")->enabled);
        }
    }
}

// The first scan may have read the system before "Beta" was switched on, so its result cannot be
// relied on to hold it. A reload requested in the meantime must be kept and run afterwards, not
// dropped.
TEST_F(StartupStoreTest, AReloadAskedDuringALoadRunsOnceAfterIt)
{
    items.logins = std::vector<LoginItemInfo>{{"Alpha", "/auto/a.desktop", false}};
    store->load();
    bool answered = false;
    store->reenable({Item{Item::LoginItem{{"Beta", "/auto/b.desktop", false}}}}, store.get(), [&](bool ok) { answered = ok; });
    // Waits for the answer and for both entries, since the first load may end with "Alpha" alone.
    ASSERT_TRUE(waitUntil([&] { return answered && !store->isLoading() && store->entries().size() == 2; }));
    EXPECT_NE(find("login:/auto/b.desktop"), nullptr);
}

} // namespace
