/*
 * Drives the startup screen over a real store fed by fake system items, and checks its texts,
 * sizes, colours and reactions to clicks. A test first sets up the fakes, then builds the store
 * and a view on it, and lets the store's asynchronous work end before reading the result. Clicks
 * go from the view to the store, and the view then follows the store's state, which the tests
 * compare with the journal. Two plain tests cover the wording and level rules and the column
 * arithmetic of the card grid without a store.
 */
#include "TestPaths.h"
#include "Stores/HistoryStore.h"
#include "Stores/StartupStore.h"
#include "Design/AdaptiveGrid.h"
#include "Design/Card.h"
#include "Design/ClampedText.h"
#include "Design/IconCircle.h"
#include "Design/PillButton.h"
#include "Design/SorvelSwitch.h"
#include "Design/StatusChip.h"
#include "Design/Theme.h"
#include "DrainWorkers.h"
#include "Views/Startup/LoginItemsAccessCard.h"
#include "Views/Startup/StartupCard.h"
#include "Views/Startup/StartupView.h"

#include "Clicks.h"
#include "FakeStartupItems.h"
#include "MonitorRig.h"
#include "MotionSwitch.h"
#include "PixelProbe.h"
#include "TempAppFiles.h"
#include "WaitUntil.h"
#include "WidgetPictures.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

using Impact = StartupEntry::Impact;
using Own = StartupItems::OwnStatus;

// The label also names the file, so agents with different labels get different files.
StartupItems::AgentRecord agent(const QString& label, const QString& program)
{
    StartupItems::AgentRecord r;
    r.label = label;
    r.file = "/agents/" + label;
    r.runAtLoad = true;
    r.program = program;
    return r;
}

// Sets just the two fields the level rule is tested on; the rest keep their defaults.
StartupEntry entry(bool enabled, Impact impact)
{
    StartupEntry e;
    e.enabled = enabled;
    e.impact = impact;
    return e;
}

// False when the picture could not be written, which callers assert on; mkpath also succeeds when
// the folder is already there.
bool saved(const QImage& image, const QString& name)
{
    const QString folder = QStringLiteral(SORVEL_TEST_OUTPUT "/startup");
    QDir().mkpath(folder);
    return image.save(folder + "/" + name + ".png");
}

// A point of `inner`, given in its own coordinates, in the coordinates of `outer`.
QPointF at(const QWidget* inner, const QWidget* outer, QPointF point)
{
    // Only the origin goes through mapTo, so a fractional point keeps its fraction. Qt requires
    // `outer` to be an ancestor of `inner`.
    return QPointF(inner->mapTo(outer, QPoint(0, 0))) + point;
}

// Members are built in declaration order and destroyed in reverse: the clock comes before the rig
// and the history that take it, the items before the login item, and the store last so that it
// goes first.
class StartupViewTest : public ::testing::Test {
protected:
    MotionSwitch motion{false};
    FakeClock clock;
    MonitorRig rig{clock};
    FakeStartupItems items;
    LoginItem loginItem{items};
    TempAppFiles files;
    HistoryStore history{files, clock, false};
    MemoryDefaults defaults;
    // Empty until makeStore() or load() runs, which leaves a test time to set up the fakes.
    std::unique_ptr<StartupStore> store;

    // The app's own entry is on by default and counts as one card; tests that want only their own
    // entries set it to unsupported.
    void SetUp() override { items.own = Own::enabled; }

    void makeStore()
    {
        // The store works on the fixture's own items, so a change made to them later, such as a
        // path added to `failing`, still affects it.
        store = std::make_unique<StartupStore>(StartupStore::Services{items, loginItem, rig.monitor, rig.protection,
                                                                     rig.apps, defaults, history, clock});
    }
    void load()
    {
        // A store the test has already made is kept, so a view built on it stays valid.
        if (!store)
            makeStore();
        store->load();
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_TRUE(waitUntil([&] { return !store->isLoading(); }));
    }
    // A rescan, a single switch and a suggestions run are tracked separately, so all three must be
    // over before results are read. False means the wait ran out.
    [[nodiscard]] bool idle()
    {
        return waitUntil([&] { return !store->isLoading() && store->busy().isEmpty() && !store->isApplyingSuggestions(); });
    }
    // Three suggested entries, one of them orphan, a light agent, one switched off and the app itself.
    void fill()
    {
        // With the three agents and the app itself this makes six entries, five of them on, since
        // the sleeper's label is in `disabled`.
        items.logins = std::vector<LoginItemInfo>{{"Dropbox", "/auto/dropbox.desktop", false},
                                                  {"Outil", "/auto/outil.desktop", false}};
        items.records = {agent("org.old.updater", "/gone/updater"), agent("org.example.helper.agent", "helper"),
                         agent("org.example.sleeper", "sleeper")};
        items.disabled = {"org.example.sleeper"};
        load();
    }
    // Shown, as in the window (the card shadows follow their cards only then), after the rescan it asks.
    [[nodiscard]] QImage shown(StartupView& view, QSize size)
    {
        view.resize(size);
        view.show();
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
        // function returns an image.
        EXPECT_TRUE(idle());
        return WidgetPictures::render(view, Theme::background, size, 2);
    }
    // Ids are "login:" followed by the autostart file's path, or "agent:label:" followed by the
    // agent's label. Null when no card has that id, so callers check before use.
    StartupCard* card(StartupView& view, const QString& id)
    {
        for (StartupCard* c : view.cards())
            if (c->entry().id == id)
                return c;
        return nullptr;
    }
    // The stores' jobs may still be using the fakes: they end first.
    void TearDown() override { drainWorkers(); }
};

TEST(StartupViewRulesTest, CountsLevelsAndLinesReadAsTheScreenSaysThem)
{
    // French keeps the singular for zero as well as for one, hence the plural only from two.
    EXPECT_EQ(StartupView::countText(0), "0 app s'ouvre au démarrage");
    EXPECT_EQ(StartupView::countText(1), "1 app s'ouvre au démarrage");
    EXPECT_EQ(StartupView::countText(2), "2 apps s'ouvrent au démarrage");
    EXPECT_EQ(StartupView::appliedLine(0), "Les apps restent installées");
    EXPECT_EQ(StartupView::appliedLine(1), "1 app désactivée · réactivables ici");
    EXPECT_EQ(StartupView::appliedLine(2), "2 apps désactivées · réactivables ici");

    // Entries that are on weigh 3, 2 or 1 for high, medium or low, and those that are off weigh
    // nothing. The first level goes up to 5, the second from 6 to 10, the third from 11. The row
    // "5" is 3 + 2 with a high entry off; the row "11" is 3 + 3 + 3 + 2.
    const struct {
        const char* what;
        std::vector<StartupEntry> entries;
        int level;
    } rows[] = {
        {"nothing on", {entry(false, Impact::high), entry(false, Impact::high)}, 1},
        {"5", {entry(true, Impact::high), entry(true, Impact::medium), entry(false, Impact::high)}, 1},
        {"6", {entry(true, Impact::high), entry(true, Impact::high)}, 2},
        {"10", {entry(true, Impact::high), entry(true, Impact::high), entry(true, Impact::high), entry(true, Impact::low)}, 2},
        {"11", {entry(true, Impact::high), entry(true, Impact::high), entry(true, Impact::high), entry(true, Impact::medium)}, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(StartupView::impactLevel(row.entries), row.level);
    }
    EXPECT_EQ(StartupView::levelText(1), "Faible");
    EXPECT_EQ(StartupView::levelText(2), "Moyen");
    EXPECT_EQ(StartupView::levelText(3), "Fort");
}

TEST(AdaptiveGridTest, AsManyColumnsOfAtLeast220AsFit)
{
    // Each column after the first costs 220 plus a gap of 16: two need 456 and three need 692, so
    // one pixel less loses a column. A width too small for one column still gives one.
    for (const auto& [width, columns] : std::vector<std::pair<int, int>>{{0, 1}, {219, 1}, {455, 1}, {456, 2}, {691, 2}, {692, 3}}) {
        SCOPED_TRACE(width);
        EXPECT_EQ(AdaptiveGrid::columns(width, 220, 16), columns);
    }
    // The width is shared: two columns of 460 take 228 each, a row as tall as its tallest card.
    QWidget host;
    auto* grid = new AdaptiveGrid(220, 16, &host);
    QWidget* a = new QWidget;
    QWidget* b = new QWidget;
    QWidget* c = new QWidget;
    a->setMinimumHeight(196);
    b->setMinimumHeight(250);
    c->setMinimumHeight(100);
    for (QWidget* w : {a, b, c})
        grid->addWidget(w);
    // The height passed in is 0, so the row heights can only come from the widgets.
    grid->setGeometry(QRect(0, 0, 460, 0));
    // (460 - 16) / 2 gives 222 for each column, and the second starts at 222 + 16 = 238. The first
    // card is stretched from 196 to its neighbour's 250; the next row starts at 250 + 16 = 266 and
    // ends at 366.
    EXPECT_EQ(a->geometry(), QRect(0, 0, 222, 250));
    EXPECT_EQ(b->geometry(), QRect(238, 0, 222, 250));
    EXPECT_EQ(c->geometry(), QRect(0, 266, 222, 100));
    EXPECT_EQ(grid->heightForWidth(460), 366);
}

TEST_F(StartupViewTest, SuggestionsSummaryAndCardsThenOneRunHoweverOftenPressed)
{
    fill();
    StartupView view(*store);
    const QImage before = shown(view, QSize(940, 1300));
    ASSERT_TRUE(saved(before, "startup-suggestions"));

    // Five on (9 points of weight): level 2, two warm capsules and a bare one.
    EXPECT_EQ(view.countLabel()->text(), "5 apps s'ouvrent au démarrage");
    EXPECT_EQ(view.levelChip()->text(), "Moyen");
    EXPECT_EQ(view.levelChip()->tone(), Tone::warn);
    ASSERT_EQ(view.gauge()->size(), QSize(86, 10));
    // The three capsules are probed at mid-height, 30 apart; at level 2 the first two carry the
    // warning colour and the third stays far from it.
    EXPECT_LT(WidgetPictures::distance(PixelProbe::colorAt(before, at(view.gauge(), &view, {13, 5})), Theme::warn), 3);
    EXPECT_LT(WidgetPictures::distance(PixelProbe::colorAt(before, at(view.gauge(), &view, {43, 5})), Theme::warn), 3);
    EXPECT_GT(WidgetPictures::distance(PixelProbe::colorAt(before, at(view.gauge(), &view, {73, 5})), Theme::warn), 40);
    EXPECT_EQ(view.powerCircle()->size(), QSize(56, 56));
    EXPECT_EQ(view.powerCircle()->systemName(), "power");
    // Close to the left edge at mid-height, where the probe meets the circle's fill and not the
    // symbol in its centre.
    EXPECT_LT(WidgetPictures::distance(PixelProbe::colorAt(before, at(view.powerCircle(), &view, {5, 28})), Theme::yellowSoft), 3);

    // isVisibleTo() tells whether the widget itself was hidden inside the view, whatever the state
    // of the window.
    ASSERT_TRUE(view.suggestionsButton()->isVisibleTo(&view));
    EXPECT_EQ(view.suggestionsButton()->text(), "Appliquer les suggestions (3)");
    EXPECT_EQ(view.suggestionsButton()->height(), 52);
    EXPECT_FALSE(view.appliedPill()->isVisibleTo(&view));
    EXPECT_EQ(view.appliedLabel()->text(), "Les apps restent installées");
    EXPECT_FALSE(view.optimizedCard()->isVisibleTo(&view)) << "there are suggestions";
    EXPECT_FALSE(view.accessCard()->isVisibleTo(&view)) << "listing needs no permission here";
    EXPECT_FALSE(view.emptyCard()->isVisibleTo(&view));

    ASSERT_EQ(view.cards().size(), 6u);
    for (StartupCard* c : view.cards()) {
        SCOPED_TRACE(c->entry().name.toStdString());
        EXPECT_GE(c->height(), 196);
        EXPECT_EQ(c->picture()->size(), QSize(48, 48));
        EXPECT_EQ(c->toggle()->isOn(), c->entry().enabled);
        EXPECT_EQ(c->toggle()->accessibleName(), "Ouvrir " + c->entry().name + " au démarrage");
        EXPECT_EQ(c->suggestion()->isVisibleTo(c), c->entry().isSuggested());
    }
    StartupCard* dropbox = card(view, "login:/auto/dropbox.desktop");
    ASSERT_NE(dropbox, nullptr);
    EXPECT_EQ(dropbox->nameText()->text(), "Dropbox");
    EXPECT_EQ(dropbox->noteLabel()->text(), "Synchronise vos fichiers");
    EXPECT_EQ(dropbox->chip()->text(), "Impact fort");
    EXPECT_EQ(dropbox->suggestion()->text(), "Suggéré : désactiver");
    StartupCard* orphan = card(view, "agent:label:org.old.updater");
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(orphan->chip()->text(), "App supprimée");
    EXPECT_EQ(orphan->chip()->tone(), Tone::warn);
    EXPECT_EQ(orphan->chip()->toolTip(), "Le programme que cet élément lance n'existe plus : il échoue à chaque démarrage.");
    EXPECT_FALSE(orphan->showsFileIcon()) << "no app: the gear";
    StartupCard* sleeper = card(view, "agent:label:org.example.sleeper");
    ASSERT_NE(sleeper, nullptr);
    EXPECT_DOUBLE_EQ(sleeper->opacity(), 0.75);
    EXPECT_EQ(sleeper->chip()->text(), "Impact faible");
    // The switched-off card is drawn at 0.75 over the page: its green chip pales, the other's does not.
    StartupCard* helper = card(view, "agent:label:org.example.helper.agent");
    ASSERT_NE(helper, nullptr);
    // Near the chip's top left corner, to read its background and not its text.
    const QColor onChip = PixelProbe::colorAt(before, at(helper->chip(), &view, {6, 4}));
    const QColor offChip = PixelProbe::colorAt(before, at(sleeper->chip(), &view, {6, 4}));
    EXPECT_LT(WidgetPictures::distance(onChip, Theme::okSoft), 3);
    // A quarter of what lies under the card shows through the switched-off one.
    EXPECT_GE(WidgetPictures::distance(offChip, onChip), 4);

    // Pressed twice: one run, one journal entry.
    Clicks::click(view.suggestionsButton());
    // The run is already marked when the click returns, so the second press falls inside it and
    // must not start another.
    EXPECT_TRUE(store->isApplyingSuggestions());
    Clicks::click(view.suggestionsButton());
    ASSERT_TRUE(idle());
    ASSERT_EQ(history.entries().size(), 1u);
    EXPECT_EQ(history.entries()[0].title, "3 apps retirées du démarrage");
    EXPECT_EQ(store->appliedCount(), 3);

    const QImage after = WidgetPictures::render(view, Theme::background, QSize(940, 1300), 2);
    ASSERT_TRUE(saved(after, "startup-applied"));
    // Five were on and the three suggested ones were switched off, which leaves the helper and the
    // app itself.
    EXPECT_EQ(view.countLabel()->text(), "2 apps s'ouvrent au démarrage");
    EXPECT_FALSE(view.suggestionsButton()->isVisibleTo(&view));
    ASSERT_TRUE(view.appliedPill()->isVisibleTo(&view));
    EXPECT_EQ(view.appliedPill()->height(), 52);
    EXPECT_LT(WidgetPictures::distance(PixelProbe::colorAt(after, at(view.appliedPill(), &view, {8, 26})), Theme::okSoft), 3);
    EXPECT_EQ(view.appliedLabel()->text(), "3 apps désactivées · réactivables ici");
    ASSERT_TRUE(view.optimizedCard()->isVisibleTo(&view));
    EXPECT_EQ(view.medallion()->size(), QSize(88, 88));
    const QColor medal = PixelProbe::colorAt(after, at(view.medallion(), &view, {20, 44}));
    // The probe falls somewhere along the gradient, so it only has to be near one of its two ends,
    // with a wide tolerance.
    EXPECT_LT(std::min(WidgetPictures::distance(medal, Theme::gradientStart), WidgetPictures::distance(medal, Theme::gradientEnd)), 40)
        << "the medallion's gradient";
    // `dropbox` was fetched before the run: the view must update its cards and not rebuild them,
    // or this pointer would dangle.
    EXPECT_DOUBLE_EQ(dropbox->opacity(), 0.75) << "the same card, switched off in place";
    EXPECT_EQ(card(view, "login:/auto/dropbox.desktop"), dropbox);
}

TEST_F(StartupViewTest, ASwitchAsksAndShowsTheStoredStateWhileBusy)
{
    fill();
    StartupView view(*store);
    view.resize(940, 1300);
    view.show();
    ASSERT_TRUE(idle()) << "showing the screen rescans once";
    StartupCard* outil = card(view, "login:/auto/outil.desktop");
    ASSERT_NE(outil, nullptr);
    SorvelSwitch* toggle = outil->toggle();
    Clicks::click(toggle);
    // Read right after the click, before any wait, while the change is still pending.
    EXPECT_TRUE(store->busy().contains("login:/auto/outil.desktop"));
    EXPECT_FALSE(toggle->isEnabled()) << "busy: disabled";
    EXPECT_TRUE(toggle->isOn()) << "at its stored state until the change ends";
    ASSERT_TRUE(idle());
    EXPECT_TRUE(toggle->isEnabled());
    EXPECT_FALSE(toggle->isOn());
    EXPECT_DOUBLE_EQ(outil->opacity(), 0.75);
    ASSERT_EQ(history.entries().size(), 1u);
    EXPECT_EQ(history.entries()[0].title, "Outil retiré du démarrage");

    // A failed change leaves the card as it was, silently.
    items.failing = {"/auto/outil.desktop"};
    Clicks::click(toggle);
    ASSERT_TRUE(idle());
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(history.entries().size(), 1u);
}

TEST_F(StartupViewTest, AnEmptyListSaysWhetherItIsStillLooking)
{
    items.logins = std::vector<LoginItemInfo>{};
    items.own = Own::unsupported;
    makeStore();
    StartupView view(*store);
    // The view is built before this load and nothing waits yet, so the checks that follow see the
    // screen in its loading state.
    store->load();
    EXPECT_TRUE(view.emptyCard()->isVisibleTo(&view));
    EXPECT_EQ(view.emptyLabel()->text(), "Sorvel regarde ce qui s'ouvre au démarrage…");
    EXPECT_FALSE(view.optimizedCard()->isVisibleTo(&view));
    ASSERT_TRUE(waitUntil([&] { return !store->isLoading(); }));
    EXPECT_EQ(view.emptyLabel()->text(), "Aucune app ne s'ouvre au démarrage.");
    EXPECT_FALSE(view.optimizedCard()->isVisibleTo(&view)) << "nothing listed";
    EXPECT_EQ(view.countLabel()->text(), "0 app s'ouvre au démarrage");
    EXPECT_EQ(view.levelChip()->text(), "Faible");
    EXPECT_EQ(view.levelChip()->tone(), Tone::ok);
    const QImage image = shown(view, QSize(700, 900));
    ASSERT_TRUE(saved(image, "startup-empty"));
    // Level 1 lights the first capsule only; the second must be clearly different.
    EXPECT_LT(WidgetPictures::distance(PixelProbe::colorAt(image, at(view.gauge(), &view, {13, 5})), Theme::ok), 3);
    EXPECT_GT(WidgetPictures::distance(PixelProbe::colorAt(image, at(view.gauge(), &view, {43, 5})), Theme::ok), 40);
    EXPECT_GE(view.emptyCard()->height(), 200);
}

TEST_F(StartupViewTest, TheAccessCardAsksThenSaysItWasRefused)
{
    items.needsPermission = true;
    // No value means the list could not be read, unlike the empty list of the previous test, which
    // was read and holds nothing.
    items.logins = std::nullopt; // listing refused
    makeStore();
    StartupView view(*store);
    view.resize(940, 900);
    // The card is offered before any load has run, since the permission need is known from the
    // start.
    ASSERT_TRUE(view.accessCard()->isVisibleTo(&view));
    PillButton* allow = view.accessCard()->button();
    EXPECT_EQ(allow->text(), "Autoriser");
    EXPECT_EQ(allow->height(), 44);
    EXPECT_EQ(view.accessCard()->textLabel()->text(),
              "Le système va vous demander l'autorisation : Sorvel doit interroger « Événements système » pour les lister. "
              "Rien n'est modifié sans vous.");
    store->load();
    EXPECT_FALSE(allow->isEnabled()) << "disabled while loading";
    ASSERT_TRUE(waitUntil([&] { return !store->isLoading(); }));
    EXPECT_TRUE(allow->isEnabled());
    const QImage image = shown(view, QSize(940, 900));
    ASSERT_TRUE(saved(image, "startup-access"));

    Clicks::click(allow);
    // Both conditions are needed: the button is disabled during a load, so a refusal seen before
    // its end would make the enabled check below fail.
    ASSERT_TRUE(waitUntil([&] { return store->loginItemsAccess() == StartupStore::LoginItemsAccess::denied && !store->isLoading(); }));
    EXPECT_EQ(view.accessCard()->button()->text(), "Ouvrir Paramètres");
    EXPECT_TRUE(view.accessCard()->button()->isEnabled());
    EXPECT_EQ(view.accessCard()->textLabel()->text(),
              "Le système a refusé l'accès. Autorisez Sorvel à contrôler « Événements système » dans Paramètres.");
}

TEST_F(StartupViewTest, AnAppThatIsThereShowsItsOwnIconAndALongNameTakesTwoLines)
{
    const QString app = "/usr/share/applications/outil.desktop";
    QPixmap picture(32, 32);
    picture.fill(Qt::red);
    // The autostart file is tied to this app through `locations`; the app must also exist among
    // the fake files, with an icon and a name, for the card to show them.
    rig.apps.files.insert(app);
    rig.apps.fileIcons.insert(app, QIcon(picture));
    const QString longName = "Un outil au nom vraiment très long qui ne tient pas sur deux lignes d'une carte étroite, "
                             "même en serrant beaucoup les mots";
    rig.apps.names.insert(app, longName);
    items.logins = std::vector<LoginItemInfo>{{longName, "/auto/outil.desktop", false}};
    items.locations.insert("/auto/outil.desktop", app);
    items.own = Own::unsupported;
    load();
    StartupView view(*store);
    const QImage image = shown(view, QSize(460, 900));
    ASSERT_EQ(view.cards().size(), 1u);
    StartupCard* c = view.cards()[0];
    EXPECT_TRUE(c->showsFileIcon());
    // The centre of the 48 by 48 picture, which is red only if the app's own icon was drawn.
    EXPECT_LT(WidgetPictures::distance(PixelProbe::colorAt(image, at(c->picture(), &view, {24, 24})), QColor(Qt::red)), 3);
    // The text is laid out again at the label's real width, which depends on the 460 wide view.
    EXPECT_EQ(c->nameText()->lines(c->nameText()->width()).size(), 2);
}

} // namespace
