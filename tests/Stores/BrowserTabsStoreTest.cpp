/*
 * Tests how browser tabs are listed, counted, closed and reopened, with a fake scripting layer
 * that answers the store's scripts with ready text. A reading or a closing runs as a background
 * job, and the browser stays in working() until it ends, so a test waits on that set before it
 * looks at info(), the journal or the toasts. A closing ends in a new reading, a history entry
 * with the addresses that went, and a toast whose action reopens them.
 */
#include "Stores/BrowserTabsStore.h"
#include "DrainWorkers.h"
#include "FakeScripting.h"
#include "ReliefRig.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

namespace {

const QString chrome = QStringLiteral("com.google.Chrome");

// One row as the listing script answers it: window, index, active flag, address and title, parted
// by tabs and ended by a newline.
QString line(int window, int index, bool active, const QString& url)
{
    // The flag and the address go into one arg() call, which fills both places at once. A percent
    // sequence inside an address is thus not mistaken for a place to fill.
    return QStringLiteral("%1\t%2\t%3\t%4\tTitre\n").arg(window).arg(index).arg(active ? "true" : "false", url);
}

class BrowserTabsStoreTest : public ::testing::Test {
protected:
    ReliefRig rig;
    FakeScripting scripting;
    // Declared after the rig and the fakes it refers to, so it is destroyed before them.
    BrowserTabsStore store{scripting, rig.apps, rig.history, rig.clock};
    QString listing; // what the listing script answers
    // What the closing script answers: the number of tabs closed, as text, or no answer at all.
    std::optional<QString> closing = QStringLiteral("0");

    void SetUp() override
    {
        scripting.permissions[chrome] = Scripting::Permission::granted;
        listing = line(1, 1, true, "https://front.fr/") + line(1, 2, false, "https://a.fr/")
            + line(1, 3, false, "chrome://settings/") + line(2, 1, false, "https://b.fr/")
            + line(2, 2, false, "https://a.fr/") + line(2, 3, false, "http://c.fr/");
        // Scripts are told apart by their opening words. The lambda reads the two members when it
        // runs, so a test can change an answer after this setup.
        scripting.answer = [this](const QString& script) -> std::optional<QString> {
            if (script.startsWith("set T to"))
                return listing;
            if (script.startsWith("set targets"))
                return closing;
            return std::nullopt;
        };
        rig.apps.install("/usr/share/applications/google-chrome.desktop", chrome);
    }

    // Waits until the browser is no longer being read. If the last reading is still fresh, no job
    // starts and the wait ends at once, so a true result does not prove that a script ran.
    bool read(bool force = false)
    {
        store.refresh(chrome, force);
        return waitUntil([&] { return !store.working().contains(chrome); });
    }

    AppUsage browser() const
    {
        AppUsage row = ReliefRig::row(30, "Chrome", 3'221'225'472); // 3 Gio
        row.bundleID = chrome;
        return row;
    }
    // The stores' jobs may still be using the fakes: they end first.
    void TearDown() override { drainWorkers(); }
};

TEST_F(BrowserTabsStoreTest, AReadingStaysFreshFor60sAndItsCountShowsFor600s)
{
    ASSERT_TRUE(read());
    EXPECT_EQ(scripting.scripts().size(), 1);
    EXPECT_EQ(store.info().value(chrome).tabs.size(), 6u);
    EXPECT_EQ(store.background(chrome).size(), 4u); // not the front tab, not the internal page
    EXPECT_EQ(store.note(browser()), "6 onglets ouverts");

    // At 59 s the reading is still fresh and no script runs; forcing runs one in spite of that.
    rig.clock.advance(59);
    ASSERT_TRUE(read());
    EXPECT_EQ(scripting.scripts().size(), 1);
    ASSERT_TRUE(read(true));
    EXPECT_EQ(scripting.scripts().size(), 2);

    // Counted from the forced reading: its note is still shown at 599 s and is gone at 600 s.
    rig.clock.advance(599);
    EXPECT_TRUE(store.note(browser()));
    rig.clock.advance(1);
    EXPECT_FALSE(store.note(browser()));

    // While one reading runs, another is not started, forced or not.
    store.refresh(chrome, true);
    EXPECT_TRUE(store.working().contains(chrome));
    store.refresh(chrome, true);
    ASSERT_TRUE(waitUntil([&] { return store.working().isEmpty(); }));
    EXPECT_EQ(scripting.scripts().size(), 3);

    // An unsupported browser is never read; without permission there are no tabs and no note.
    store.refresh("org.mozilla.firefox", true);
    EXPECT_TRUE(store.working().isEmpty());
    scripting.permissions[chrome] = Scripting::Permission::denied;
    ASSERT_TRUE(read(true));
    EXPECT_TRUE(store.info().value(chrome).tabs.empty());
    EXPECT_FALSE(store.note(browser()));
    EXPECT_EQ(scripting.scripts().size(), 3);
}

TEST_F(BrowserTabsStoreTest, ClosingCountsTheTabsClosedAndKeepsTheAddressesGone)
{
    ASSERT_TRUE(read());
    // Two of the four planned tabs close: one "https://a.fr/" and "https://b.fr/".
    closing = QStringLiteral("2\n");
    // Four of the six tabs are left. The script answers with a mere number, so the addresses to
    // keep for the undo have to come from comparing this listing with the earlier one.
    const QString after = line(1, 1, true, "https://front.fr/") + line(1, 2, false, "https://a.fr/")
        + line(1, 3, false, "chrome://settings/") + line(2, 1, false, "http://c.fr/");
    scripting.answer = [this, after](const QString& script) -> std::optional<QString> {
        if (script.startsWith("set targets"))
            return closing;
        return after;
    };
    store.closeBackground(browser(), &rig.toasts);
    ASSERT_TRUE(waitUntil([&] { return store.working().isEmpty(); }));
    // Script 0 was the listing. The closing names the four background addresses in listing order
    // and repeats the double one, since a target stands for one tab and not for all with that
    // address.
    EXPECT_TRUE(scripting.scripts()[1].startsWith(
        "set targets to {\"https://a.fr/\", \"https://b.fr/\", \"https://a.fr/\", \"http://c.fr/\"}"));

    ASSERT_EQ(rig.history.entries().size(), 1u);
    const HistoryEntry& e = rig.history.entries().front();
    EXPECT_EQ(e.title, "2 onglets de Chrome fermés");
    // 3 Gio × 2 ÷ 6 × 0.7
    EXPECT_EQ(e.memoryFreed, 751'619'276);
    // The estimate of 751'619'276.8 bytes loses its fraction. Divided by 1'048'576 it is 716.8,
    // shown as 717.
    EXPECT_EQ(e.detail, "≈ 717\u00a0Mo libérés · leur liste est gardée pour les rouvrir");
    EXPECT_EQ(e.undo, (HistoryEntry::Undo{HistoryEntry::Undo::ReopenTabs{chrome, {"https://b.fr/", "https://a.fr/"}}}));
    EXPECT_EQ(rig.toastText(), "2 onglets de Chrome fermés");
    EXPECT_EQ(rig.toasts.current()->duration, 8);
    EXPECT_EQ(store.info().value(chrome).tabs.size(), 4u); // read again at once

    // The toast's action is the undo of the entry: it opens both addresses in one call and marks
    // the entry undone.
    rig.toasts.runAction();
    ASSERT_EQ(rig.apps.opened.size(), 1u);
    EXPECT_EQ(rig.apps.opened[0].second, QStringList({"https://b.fr/", "https://a.fr/"}));
    EXPECT_TRUE(rig.history.entries().front().undone);
    EXPECT_EQ(rig.toastText(), "Les onglets sont rouverts");
}

TEST_F(BrowserTabsStoreTest, NothingClosedSaysSoAndRecordsNothing)
{
    ASSERT_TRUE(read());
    closing = std::nullopt;
    // The toast centre may be null, and the closing must then run without a message. The second
    // call has one and reports that nothing was closed.
    store.closeBackground(browser(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return store.working().isEmpty(); }));
    store.closeBackground(browser(), &rig.toasts);
    ASSERT_TRUE(waitUntil([&] { return store.working().isEmpty(); }));
    EXPECT_EQ(rig.toastText(), "Chrome n'a fermé aucun onglet");
    EXPECT_TRUE(rig.history.entries().empty());

    // A dry run runs no closing script and records nothing.
    store.setDryRun(true);
    // Remembers how many scripts have run, so that the loop below looks only at those added by the
    // dry run.
    const int before = scripting.scripts().size();
    store.closeBackground(browser(), &rig.toasts);
    ASSERT_TRUE(waitUntil([&] { return store.working().isEmpty(); }));
    EXPECT_EQ(rig.toastText(), "Chrome n'a fermé aucun onglet"); // the earlier toast
    EXPECT_TRUE(rig.history.entries().empty());
    for (const QString& script : scripting.scripts().mid(before))
        EXPECT_FALSE(script.startsWith("set targets"));
}

TEST_F(BrowserTabsStoreTest, ReopenOpensOnlyAbsoluteWebAddresses)
{
    // No app is installed under this id, so even a good address cannot be opened.
    EXPECT_FALSE(store.reopen("org.unknown", {"https://a.fr/"}));
    // An option, two other schemes, an address without a host and one without a scheme: with none
    // left to open, the browser must not be started at all.
    EXPECT_FALSE(store.reopen(chrome, {"--headless", "file:///etc/passwd", "javascript:alert(1)", "https://", "a.fr"}));
    EXPECT_TRUE(rig.apps.opened.empty());
    // Unfit entries are dropped and the others still open, in their order and with the query kept.
    // A leading dash must not reach the browser, which could take it for an option.
    EXPECT_TRUE(store.reopen(chrome, {"-x", "https://a.fr/p?q=1", "http://b.fr/"}));
    ASSERT_EQ(rig.apps.opened.size(), 1u);
    EXPECT_EQ(rig.apps.opened[0].first, "/usr/share/applications/google-chrome.desktop");
    EXPECT_EQ(rig.apps.opened[0].second, QStringList({"https://a.fr/p?q=1", "http://b.fr/"}));
}

TEST_F(BrowserTabsStoreTest, TheJournalsUndoReopensTheTabsAndSaysHowItWent)
{
    rig.history.setUndoHandler(store);
    const struct {
        QString browser;
        bool undone;
        const char* toast;
    } rows[] = {{chrome, true, "Les onglets sont rouverts"}, {"org.unknown", false, "Les onglets n'ont pas pu être rouverts"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.browser.toStdString());
        HistoryEntry e;
        e.date = rig.clock.now();
        e.undo = HistoryEntry::Undo{HistoryEntry::Undo::ReopenTabs{row.browser, {"https://a.fr/"}}};
        rig.history.record(e);
        rig.history.undo(rig.history.entries().front(), &rig.toasts);
        // Checked without a wait, as reopening gives its answer before undo() returns. A failure
        // leaves the entry not undone.
        EXPECT_EQ(rig.history.entries().front().undone, row.undone);
        EXPECT_EQ(rig.toastText(), row.toast);
    }
    ASSERT_EQ(rig.apps.opened.size(), 1u);
    EXPECT_EQ(rig.apps.opened[0].second, QStringList{"https://a.fr/"});
}

TEST_F(BrowserTabsStoreTest, AskingStoresThePermissionThenReads)
{
    // Starts with no permission known. The grant must be stored and lead to a reading by itself,
    // as the test makes no refresh() call.
    scripting.permissions.clear();
    store.requestAccess(chrome);
    ASSERT_TRUE(waitUntil([&] { return store.info().value(chrome).tabs.size() == 6; }));
    EXPECT_EQ(store.info().value(chrome).permission, Scripting::Permission::granted);
}

TEST(BrowserTabsEstimateTest, SharesOfTheAppMemory)
{
    // The memory is shared evenly among the tabs and 0.7 of the share is counted: 800 × 3 ÷ 4 ×
    // 0.7 = 420.
    EXPECT_EQ(BrowserTabsStore::estimate(800, 3, 4), 420u);
    EXPECT_EQ(BrowserTabsStore::estimate(800, 1, 1), 560u);
    // A total of 0 must not divide by zero; it gives the same 560 as one tab out of one.
    EXPECT_EQ(BrowserTabsStore::estimate(800, 1, 0), 560u);
    EXPECT_TRUE(BrowserTabsStore::isChromium(QStringLiteral("com.brave.Browser")));
    EXPECT_FALSE(BrowserTabsStore::isChromium(QStringLiteral("com.apple.Safari")));
    EXPECT_FALSE(BrowserTabsStore::isChromium(std::nullopt));
}

} // namespace
