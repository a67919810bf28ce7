/*
 * Checks the uninstall feature from its text, filter and sort rules up to its screen, rows, entry
 * card and confirmation dialog. The rule tests call static functions on plain values, while the
 * fixture tests build real widgets over the store, router, clock and timers and drive them by
 * clicks, keys and timer ticks. Data takes one path: a test installs fake apps, the store lists
 * and measures them, and the widgets show what the store holds. Slow work is staged by blocking a
 * path or a listing before the work starts, then releasing it, so the pending and the finished
 * state can both be checked. Many steps also save a picture, and some read colours back from it.
 */
#include "TestPaths.h"
#include "Stores/Uninstaller.h"
#include "Stores/Router.h"
#include "Design/AppIconView.h"
#include "Design/Entrance.h"
#include "Core/Format.h"
#include "Design/HeaderPill.h"
#include "Design/IconCircle.h"
#include "Design/PillButton.h"
#include "Design/NacreLoader.h"
#include "Design/SegmentedPills.h"
#include "Design/Skeleton.h"
#include "Design/Theme.h"
#include "Views/Uninstall/UninstallDialog.h"
#include "Views/Uninstall/UninstallEntryCard.h"
#include "Views/Uninstall/UninstallRow.h"
#include "Views/Uninstall/UninstallView.h"

#include "Clicks.h"
#include "FakeApps.h"
#include "MotionSwitch.h"
#include "PixelProbe.h"
#include "UninstallRig.h"
#include "WaitUntil.h"
#include "WidgetPictures.h"

#include <QApplication>
#include <QDir>
#include <QWheelEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>

#include <gtest/gtest.h>

namespace {

// Sizes join number and unit with this no-break space, so an expected text typed with an ordinary
// space would not match.
const QString nbsp = QStringLiteral("\u00A0");

// Saves a picture under the test output folder and returns the same image, so colour checks read
// exactly the pixels that were saved.
QImage picture(QWidget& widget, const QString& name, QSize size = {})
{
    widget.show();
    // The condition is never true, so this waits out its whole limit: a short settling time before
    // the render.
    waitUntil([] { return false; }, 30);
    // A default QSize is invalid and counts as empty, so leaving the size out renders the widget
    // at its own size hint.
    const QImage image = WidgetPictures::render(widget, Theme::background, size.isEmpty() ? widget.sizeHint() : size);
    const QString folder = QStringLiteral(SORVEL_TEST_OUTPUT "/uninstall");
    QDir().mkpath(folder);
    image.save(folder + "/" + name + ".png");
    return image;
}

// Turns a point of the child into a pixel position in a picture of top. It needs top to be an
// ancestor of child, as mapTo does; without a point it gives the child's top left corner.
QPoint in(QWidget* top, QWidget* child, QPoint point = {})
{
    return child->mapTo(top, point);
}

// Builds a candidate without the store. A missing size or date stays nullopt, which the sort rules
// treat differently from a size of 0 or an old date.
UninstallCandidate app(const QString& name, std::optional<int64_t> size = std::nullopt,
                       std::optional<QDateTime> lastUsed = std::nullopt, QString id = {})
{
    if (id.isEmpty())
        id = "org." + name;
    return {id, name, "/Applications/" + name + ".app", size, lastUsed, {}};
}

// Keeps the order of the list, so one comparison checks both which rows passed the filter and how
// they were sorted.
QStringList names(const std::vector<UninstallCandidate>& list)
{
    QStringList out;
    for (const UninstallCandidate& c : list)
        out.append(c.name);
    return out;
}

} // namespace

// The dates sit on both sides of each change of wording. The counts agree with whole division: 13
// days give 1 week and 14 give 2, 59 days give 1 month and 60 give 2 (by 30), 364 give 12 months,
// and 730 give 2 years (by 365). A date in the future reads as today.
TEST(UninstallRules, LastUseTextAtTheEdges)
{
    const QDateTime now = FakeClock().now();
    // Works in elapsed seconds rather than calendar days, so ago(1) is exactly 86,400 seconds
    // back, the first moment that no longer counts as today.
    const auto ago = [&](double days) { return std::optional(now.addSecs(qint64(-days * 86'400))); };
    struct Row {
        const char* name;
        std::optional<QDateTime> date;
        QString text;
    } rows[] = {
        {"none", std::nullopt, "Dernière ouverture inconnue"},
        {"23 h 59", now.addSecs(-(23 * 3600 + 59 * 60)), "Ouverte aujourd'hui"},
        {"24 h", ago(1), "Ouverte cette semaine"},
        {"6 d 23 h", now.addSecs(-(6 * 86'400 + 23 * 3600)), "Ouverte cette semaine"},
        {"7", ago(7), "Ouverte il y a 1 semaine"},
        {"13", ago(13), "Ouverte il y a 1 semaine"},
        {"14", ago(14), "Ouverte il y a 2 semaines"},
        {"30", ago(30), "Ouverte il y a 4 semaines"},
        {"31", ago(31), "Ouverte il y a 1 mois"},
        {"59", ago(59), "Ouverte il y a 1 mois"},
        {"60", ago(60), "Ouverte il y a 2 mois"},
        {"364", ago(364), "Ouverte il y a 12 mois"},
        {"365", ago(365), "Pas ouverte depuis plus d'un an"},
        {"729", ago(729), "Pas ouverte depuis plus d'un an"},
        {"730", ago(730), "Pas ouverte depuis 2 ans"},
        {"1,095", ago(1095), "Pas ouverte depuis 3 ans"},
        {"future", now.addDays(3), "Ouverte aujourd'hui"},
    };
    for (const Row& row : rows) {
        // The rows share one expectation, so the trace is what tells which of them failed.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(UninstallRow::lastUsedText(row.date, now), row.text);
    }
}

// The list is deliberately unsorted and full of ties, so that a sort which reordered equal rows by
// name would give a different result.
TEST(UninstallRules, RowsFilterByNameAndSortStably)
{
    const QDateTime old = QDateTime::fromString("2025-01-01T00:00:00Z", Qt::ISODate);
    const QDateTime recent = QDateTime::fromString("2026-01-01T00:00:00Z", Qt::ISODate);
    const std::vector<UninstallCandidate> list = {
        app("Outil 10", 5, recent), app("Éditeur", std::nullopt, std::nullopt), app("Outil 2", 0, old),
        app("Carte", 9, old),       app("éclair", 9, std::nullopt),         app("Mon App", std::nullopt, recent),
    };
    using Sort = UninstallView::Sort;
    // Carte and éclair tie at 9 and keep their list order. A size of 0 still ranks above an
    // unknown one, so Outil 2 comes before Éditeur and Mon App.
    EXPECT_EQ(names(UninstallView::rows(list, "", Sort::size)),
              (QStringList{"Carte", "éclair", "Outil 10", "Outil 2", "Éditeur", "Mon App"}));
    // Unknown dates come first, then the oldest. Éditeur stays before éclair and Outil 2 before
    // Carte because that is their list order; by name both pairs would be the other way round.
    EXPECT_EQ(names(UninstallView::rows(list, "", Sort::lastUsed)),
              (QStringList{"Éditeur", "éclair", "Outil 2", "Carte", "Outil 10", "Mon App"}));
    // Names compare as a reader expects: accents do not push éclair and Éditeur past Z, and the
    // number 2 comes before 10.
    EXPECT_EQ(names(UninstallView::rows(list, "", Sort::name)),
              (QStringList{"Carte", "éclair", "Éditeur", "Mon App", "Outil 2", "Outil 10"}));
    // One space finds names holding a space; É finds é, a plain e finds neither.
    EXPECT_EQ(names(UninstallView::rows(list, " ", Sort::size)), (QStringList{"Outil 10", "Outil 2", "Mon App"}));
    EXPECT_EQ(names(UninstallView::rows(list, "É", Sort::name)), (QStringList{"éclair", "Éditeur"}));
    EXPECT_EQ(names(UninstallView::rows(list, "ecl", Sort::name)), QStringList{});
    EXPECT_EQ(UninstallView::sortFromRawValue("lastUsed"), Sort::lastUsed);
    // The match is exact about case, and an unknown text gives no sort at all, which the caller
    // has to handle.
    EXPECT_FALSE(UninstallView::sortFromRawValue("Size"));
}

// Below 1,000,000 bytes the text is a fixed "< 1 Mo", zero included. From exactly 1,000,000 the
// common disk format takes over, so both sides of that edge are checked.
TEST(UninstallRules, SizeTextsOfTheParts)
{
    EXPECT_EQ(UninstallDialog::sizeText(999'999), "< 1" + nbsp + "Mo");
    EXPECT_EQ(UninstallDialog::sizeText(0), "< 1" + nbsp + "Mo");
    EXPECT_EQ(UninstallDialog::sizeText(1'000'000), Format::disk(1'000'000));
    EXPECT_TRUE(Format::disk(1'000'000).contains(nbsp));
}

// Adds a router and short helpers to the rig, which supplies the store, clock, timers and fake
// apps and files. The widgets are locals of the test bodies, so they are destroyed before the
// fixture members they were built with.
class UninstallViewsTest : public ::testing::Test, protected UninstallRig {
protected:
    // With motion off, pictures and heights are read in their settled state; a test about
    // entrances turns it on for itself.
    MotionSwitch motion{false};
    Router router;

    // Starting on the uninstall screen makes the back pill's move to the disk screen a visible
    // change.
    void SetUp() override { router.setScreen(Screen::uninstall); }

    // Without a date no last use is recorded for the path, and the row then says that the last
    // opening is unknown.
    void install(const QString& name, int64_t size, std::optional<QDateTime> lastUsed = std::nullopt)
    {
        const QString path = "/Applications/" + name + ".app";
        // The qualifier is required: the method with the same name here hides the rig's.
        UninstallRig::install(path, "org." + name, size);
        if (lastUsed)
            apps.lastUse[path] = *lastUsed;
    }
    // A failed ASSERT returns from this helper only, so the calling test goes on to its next line.
    void loadNow() { ASSERT_TRUE(UninstallRig::loadNow()); }
    // Looks the app up among the store's candidates, so the list must be loaded first, and returns
    // once the search for its parts has ended.
    void selectNow(const QString& name)
    {
        for (const UninstallCandidate& c : store.candidates())
            if (c.name == name)
                store.select(c);
        ASSERT_TRUE(waitUntil([this] { return !store.isFindingParts(); }));
    }
    // By size and by name the order is Carte, Outil, Zeta; by last use it is Zeta, Carte, Outil,
    // as Zeta has no date. Going through last use between the other two therefore shows a real
    // change each time.
    void installThree()
    {
        install("Outil", 40'000'000, clock.now().addDays(-3));
        install("Carte", 120'000'000, clock.now().addDays(-400));
        install("Zeta", 999'999);
    }
};

// Walks one view through its states in order: listing held, listed but not measured, measured,
// each sort, then a search without a match.
TEST_F(UninstallViewsTest, ScreenLoadingMeasuringAndEachSort)
{
    installThree();
    // It starts without permits, so the listing waits in acquire until the release below. That
    // only works because listing runs off this thread: show() returns while the gate is still
    // closed.
    QSemaphore gate;
    apps.beforeListing = [&gate] { gate.acquire(); };
    UninstallView view(store, router, clock);
    view.resize(900, 900);
    view.show(); // asks the store to load
    ASSERT_TRUE(store.isLoading());
    const QImage loading = picture(view, "screen-loading", {900, 900});
    // While the list loads, six skeletons of 60 stand in for the rows, and no real row exists yet.
    ASSERT_EQ(view.placeholders().size(), 6u);
    for (QWidget* skeleton : view.placeholders())
        EXPECT_EQ(skeleton->height(), 60);
    EXPECT_TRUE(view.shownRows().empty());
    EXPECT_EQ(view.searchBox()->height(), 40);
    EXPECT_EQ(view.sortPills()->segmentRect(0).height(), 32);
    EXPECT_EQ(view.backPill()->height(), 34);
    EXPECT_EQ(view.footnote(), "Les apps qui font partie du système ne sont jamais proposées.");

    // Listed; the Zeta measure comes late.
    files.blocked.insert("/Applications/Zeta.app");
    gate.release(1000); // every folder's listing from now on
    ASSERT_TRUE(waitUntil([&] { return !store.isLoading(); }));
    ASSERT_TRUE(store.isMeasuring());
    EXPECT_EQ(view.headerPill()->text(), "Mesure des apps…");
    picture(view, "screen-measuring", {900, 900});
    ASSERT_EQ(view.shownRows().size(), 3u);
    // Only Zeta's measure is held, yet all three rows are expected without a size, each with its
    // placeholder.
    for (UninstallRow* row : view.shownRows()) {
        EXPECT_FALSE(row->shownSize());
        EXPECT_EQ(row->sizePlaceholder()->size(), QSize(58, 14));
        EXPECT_EQ(row->icon()->size(), QSize(44, 44));
    }
    // Letting the measure go takes both steps: the path leaves the blocked set, then the waiting
    // work is released.
    files.blocked.clear();
    files.release();
    ASSERT_TRUE(waitUntil([&] { return !store.isMeasuring(); }));
    EXPECT_EQ(view.headerPill()->text(), "3 apps installées");

    // Kept to compare widgets, not just names, after the next sort.
    const std::vector<UninstallRow*> bySize = view.shownRows();
    ASSERT_EQ(bySize.size(), 3u);
    EXPECT_EQ(bySize[0]->shownName(), "Carte");
    EXPECT_EQ(bySize[0]->shownSize(), "120" + nbsp + "Mo");
    // Carte was last used 400 days ago, between the 365 and 730 day edges.
    EXPECT_EQ(bySize[0]->shownLastUse(), "Pas ouverte depuis plus d'un an");
    EXPECT_EQ(bySize[1]->shownLastUse(), "Ouverte cette semaine");
    EXPECT_EQ(bySize[2]->shownLastUse(), "Dernière ouverture inconnue");
    picture(view, "screen-sort-size", {900, 900});

    // Choosing a pill re-orders the same rows: none enters again.
    Clicks::click(view.sortPills()->segment(1));
    EXPECT_EQ(view.sort(), UninstallView::Sort::lastUsed);
    std::vector<UninstallRow*> byUse = view.shownRows();
    EXPECT_EQ(byUse[0]->shownName(), "Zeta");
    EXPECT_EQ(byUse[1]->shownName(), "Carte");
    // Zeta was last by size and is now first; the equal pointers show that its widget was moved
    // and not rebuilt.
    EXPECT_EQ(byUse[0], bySize[2]);
    picture(view, "screen-sort-lastUsed", {900, 900});
    Clicks::click(view.sortPills()->segment(2));
    EXPECT_EQ(view.shownRows()[0]->shownName(), "Carte");
    EXPECT_EQ(view.shownRows()[1]->shownName(), "Outil");
    picture(view, "screen-sort-name", {900, 900});

    // A search that matches nothing; the count ignores the search.
    view.searchField()->setText("xyz");
    EXPECT_TRUE(view.shownRows().empty());
    EXPECT_EQ(view.message(), "Aucune app ne correspond à « xyz »."); 
    EXPECT_EQ(view.headerPill()->text(), "3 apps installées");
    picture(view, "screen-no-match", {900, 900});
    (void)loading;
    apps.beforeListing = {}; // nothing lists any more: the gate goes with this test
}

// First a view with nothing installed, then one with three apps, where sorting must keep a row's
// widget while filtering it out and back must make a fresh one.
TEST_F(UninstallViewsTest, EmptyScreenAndRowsEnterOnlyWhenTheyComeBack)
{
    {
        UninstallView empty(store, router, clock);
        empty.show();
        ASSERT_TRUE(waitUntil([&] { return !store.isLoading(); }));
        EXPECT_EQ(empty.message(), "Aucune app à désinstaller : Sorvel ne propose jamais les apps du système.");
        EXPECT_EQ(empty.headerPill()->text(), "0 apps installées");
        picture(empty, "screen-empty", {900, 700});
    }
    // Overrides the fixture's setting for the rest of the test, because the last check looks for
    // an entrance.
    MotionSwitch on(true);
    installThree();
    // The first view has already made the store load an empty list, so the new apps need another
    // load.
    loadNow();
    UninstallView view(store, router, clock);
    view.resize(900, 900);
    view.show();
    // No wait is needed: the store was loaded before the view was built.
    ASSERT_EQ(view.shownRows().size(), 3u);
    UninstallRow* outil = nullptr;
    for (UninstallRow* row : view.shownRows())
        if (row->shownName() == "Outil")
            outil = row;
    ASSERT_TRUE(outil);
    view.setSort(UninstallView::Sort::name);
    EXPECT_TRUE(std::find(view.shownRows().begin(), view.shownRows().end(), outil) != view.shownRows().end());
    view.setSearch("Carte");
    ASSERT_EQ(view.shownRows().size(), 1u);
    view.setSearch("");
    ASSERT_EQ(view.shownRows().size(), 3u);
    // Looked up again by name, because the row found earlier left the list during the search and
    // its pointer may no longer be valid.
    UninstallRow* back = nullptr;
    for (UninstallRow* row : view.shownRows())
        if (row->shownName() == "Outil")
            back = row;
    ASSERT_TRUE(back);
    EXPECT_TRUE(Entrance::of(back)); // a new row, with its entrance to play
}

// Follows a list of 3,000 apps through opening, filtering and scrolling, checking that only a
// small part of it has widgets and that those stand where the full list would put them.
TEST_F(UninstallViewsTest, ABigListMakesItsRowsAsTheyComeIntoView)
{
    // Sizes grow with the number: by size, "App 2999" comes first and "App 0000" last.
    constexpr int count = 3000;
    // The number is padded to four digits, so 7 becomes "App 0007". Each size is one byte more
    // than the one before, which rules out ties.
    for (int i = 0; i < count; ++i)
        UninstallRig::install(QStringLiteral("/Applications/App %1.app").arg(i, 4, 10, QLatin1Char('0')),
                              QStringLiteral("org.app%1").arg(i), 1'000'000 + i);
    loadNow();
    ASSERT_EQ(store.candidates().size(), size_t(count));
    UninstallView view(store, router, clock);
    view.resize(900, 800);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return !view.shownRows().empty(); }));
    const size_t opened = view.shownRows().size();
    // Bounds rather than an exact count: enough rows to fill the view, far fewer than the 3,000
    // candidates.
    EXPECT_GE(opened, 5u);
    EXPECT_LT(opened, 100u);
    auto* area = view.findChild<QScrollArea*>();
    ASSERT_TRUE(area);
    // Rows may exist outside the visible area, so each frame is mapped to the viewport and kept
    // only if it touches it.
    const auto inView = [&] {
        std::vector<UninstallRow*> seen;
        for (UninstallRow* row : view.shownRows()) {
            const QRect frame(row->mapTo(area->viewport(), QPoint(0, 0)), row->size());
            if (row->isVisible() && area->viewport()->rect().intersects(frame))
                seen.push_back(row);
        }
        // Sorted by position, so the checks do not depend on the order in which the rows were
        // made. The rows share a parent, which makes their y values comparable.
        std::sort(seen.begin(), seen.end(), [](UninstallRow* a, UninstallRow* b) { return a->y() < b->y(); });
        return seen;
    };
    ASSERT_FALSE(inView().empty());
    EXPECT_EQ(inView().front()->shownName(), "App 2999");

    // Filtered: the thousand "App 1…" rows, the largest first, in the rows' places.
    view.setSearch("App 1");
    ASSERT_TRUE(waitUntil([&] { return !inView().empty(); }));
    std::vector<UninstallRow*> top = inView();
    // The search matches App 1000 to App 1999, a thousand names; "App 0001" does not contain "App
    // 1".
    EXPECT_EQ(top.front()->shownName(), "App 1999");
    for (size_t i = 1; i < top.size(); ++i) {
        // Neighbours are exactly one row and one gap apart, so a missing or doubled row shows up
        // here even when the names look right.
        EXPECT_EQ(top[i]->y() - top[i - 1]->y(), UninstallRow::rowHeight + UninstallView::rowGap);
        EXPECT_LT(top[i]->candidate().size, top[i - 1]->candidate().size);
    }

    // Scrolled to the end: the last rows are made where the whole list puts them and act on their own app.
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    ASSERT_TRUE(waitUntil([&] { return !inView().empty(); }));
    // Scrolling past a thousand rows must not pile up widgets: the count stays within 100 of what
    // it was at opening.
    EXPECT_LT(view.shownRows().size(), opened + 100);
    const std::vector<UninstallRow*> bottom = inView();
    UninstallRow* last = bottom.back();
    EXPECT_EQ(last->shownName(), "App 1000");
    // The last of 1,000 rows has index 999, so 999 rows and gaps lie above it. The container holds
    // 1,000 rows but only 999 gaps, hence the one gap taken off below.
    EXPECT_EQ(last->y(), 999 * (UninstallRow::rowHeight + UninstallView::rowGap));
    EXPECT_EQ(last->parentWidget()->height(), 1000 * (UninstallRow::rowHeight + UninstallView::rowGap) - UninstallView::rowGap);
    const QRect frame(last->mapTo(area->viewport(), QPoint(0, 0)), last->size());
    // Contained, not merely touching: at the end of the scroll the last row must be visible in
    // full.
    EXPECT_TRUE(area->viewport()->rect().contains(frame)) << frame.y();
    Clicks::click(last->button(), QPoint(2, last->button()->height() / 2));
    ASSERT_TRUE(store.selected());
    EXPECT_EQ(store.selected()->name, "App 1000");
    EXPECT_EQ(router.modal(), Modal::uninstall);
}

TEST_F(UninstallViewsTest, BackPillRowButtonAndEntryCard)
{
    installThree();
    loadNow();
    UninstallView view(store, router, clock);
    view.resize(900, 900);
    view.show();
    // The whole capsule is the back pill, its rounded ends included, not the corner outside.
    QWidget* backPill = view.backPill();
    // The pill is 34 high, so its rounded end has a radius of 17 around (17, 17). The point (1, 1)
    // is about 22.6 away, outside it, and must do nothing.
    Clicks::click(backPill, QPoint(1, 1));
    EXPECT_EQ(router.screen(), Screen::uninstall);
    // The point (4, 17) is 13 from that centre, inside the rounded end, so the click counts.
    Clicks::click(backPill, QPoint(4, 17));
    EXPECT_EQ(router.screen(), Screen::disk);

    router.setScreen(Screen::uninstall);
    UninstallRow* row = view.shownRows()[1];
    // Clicks 2 pixels from the button's left edge to show that the button reacts beyond its text.
    Clicks::click(row->button(), QPoint(2, row->button()->height() / 2));
    ASSERT_TRUE(store.selected());
    EXPECT_EQ(store.selected()->name, row->shownName());
    EXPECT_EQ(router.modal(), Modal::uninstall);

    UninstallEntryCard card(router);
    card.resize(700, card.sizeHint().height());
    const QImage image = picture(card, "entry-card", card.size());
    auto* circle = card.findChild<IconCircle*>();
    ASSERT_TRUE(circle);
    EXPECT_EQ(circle->size(), QSize(44, 44));
    const QPoint centre = in(&card, circle, QPoint(22, 22));
    // The circle has a radius of 22, so 17 below the centre is still inside it but well away from
    // the middle. The small distance allowed absorbs rendering differences.
    EXPECT_LE(WidgetPictures::distance(PixelProbe::colorAt(image, centre + QPoint(0, 17)), Theme::violetSoft), 8);
    EXPECT_EQ(card.button()->text(), "Choisir une app");
    EXPECT_EQ(card.button()->height(), 38);
    Clicks::click(card.button());
    EXPECT_EQ(router.screen(), Screen::uninstall);
}

// Takes one dialog through its whole life: searching, parts listed, a leftover excluded and put
// back, the app running and quitting, and the removal. Each stage starts from the state the one
// before left, so the order matters.
TEST_F(UninstallViewsTest, DialogFindingRowsRunningAndRemoving)
{
    install("Outil", 40'000'000);
    // One leftover is named after the app's id and the other after its plain name; both must be
    // found.
    leftover(data + "/org.Outil", 3'000'000);
    leftover(cache + "/Outil", 999'999);
    loadNow();
    {
        UninstallDialog nothing(store, router, timers);
        // Without a selected app the dialog takes no height at all.
        EXPECT_EQ(nothing.sizeHint().height(), 0);
    }

    // Blocked before the selection, so the search for parts is held and its state can be pictured.
    files.blocked.insert("/Applications/Outil.app");
    store.select(store.candidates()[0]);
    router.setModal(Modal::uninstall);
    UninstallDialog dialog(store, router, timers);
    ASSERT_TRUE(store.isFindingParts());
    QImage image = picture(dialog, "dialog-finding");
    EXPECT_EQ(dialog.sizeHint().width(), 480);
    EXPECT_EQ(dialog.icon()->size(), QSize(72, 72));
    EXPECT_EQ(dialog.shownTitle(), "Désinstaller Outil ?");
    EXPECT_TRUE(dialog.shownTitle().endsWith(" ?"));
    EXPECT_EQ(dialog.primaryButton()->text(), "Recherche des fichiers…");
    EXPECT_FALSE(dialog.primaryButton()->isEnabled());
    EXPECT_EQ(dialog.primaryButton()->height(), 52);
    EXPECT_EQ(dialog.cancelButton()->height(), 52);
    EXPECT_FALSE(dialog.loader()->isHidden());
    const QPoint primary = in(&dialog, dialog.primaryButton(), QPoint(30, 26));
    EXPECT_LE(WidgetPictures::distance(PixelProbe::colorAt(image, primary), Theme::srgb(0xA3A3AE)), 6);

    files.blocked.clear();
    files.release();
    ASSERT_TRUE(waitUntil([&] { return !store.isFindingParts(); }));
    // The app itself and its two leftovers. The dialog was built during the search, so it has to
    // pick these up on its own.
    ASSERT_EQ(dialog.rows().size(), 3u);
    // The button adds up the parts: 40,000,000 + 3,000,000 + 999,999 = 43,999,999.
    EXPECT_EQ(dialog.primaryButton()->text(), "Mettre à la Corbeille · " + Format::disk(43'999'999));
    EXPECT_TRUE(dialog.primaryButton()->isEnabled());
    image = picture(dialog, "dialog-rows");
    QWidget* appRow = dialog.rows()[0];
    EXPECT_EQ(appRow->toolTip(), "L'app elle-même est toujours retirée");
    EXPECT_EQ(dialog.rows()[1]->toolTip(), data + "/org.Outil");
    // The list box, the app's box dimmed to 0.45 over it.
    const QPoint listPoint = in(&dialog, dialog.list(), QPoint(5, dialog.list()->height() / 2));
    EXPECT_LE(WidgetPictures::distance(PixelProbe::colorAt(image, listPoint), Theme::srgb(0xF2F2F5)), 3);
    const QPoint box = in(&dialog, appRow, QPoint(4, appRow->height() / 2));
    // For red, 0x14 at 0.45 over 0xF2 gives 20 × 0.45 + 242 × 0.55, about 142, so the box looks
    // mid grey rather than black.
    EXPECT_LE(WidgetPictures::distance(PixelProbe::colorAt(image, box),
                                       WidgetPictures::over(Theme::srgb(0x141417), Theme::srgb(0xF2F2F5), 0.45)),
              10);

    // The whole leftover row toggles it; the app's row is inert.
    QWidget* leftoverRow = dialog.rows()[2];
    // A corner far from the row's middle, to show that its whole surface takes the click.
    Clicks::click(leftoverRow, QPoint(leftoverRow->width() - 2, 2));
    // Either leftover is accepted here; the count of one below shows that a single part was
    // excluded.
    EXPECT_TRUE(store.excluded().contains(cache + "/Outil") || store.excluded().contains(data + "/org.Outil"));
    EXPECT_EQ(store.excluded().size(), 1);
    Clicks::click(appRow, QPoint(appRow->width() / 2, appRow->height() / 2));
    EXPECT_EQ(store.excluded().size(), 1);
    Clicks::click(leftoverRow);
    EXPECT_TRUE(store.excluded().isEmpty());

    // Running: the warning, the disabled button; quitting ends it and the next tick enables it.
    RunningApplication running;
    // The process is tied to the app by its bundle id, which equals the installed one. The pid is
    // also listed among those that quit when asked, so the quit button takes effect.
    running.pid = 7;
    running.bundleID = "org.Outil";
    apps.running.push_back(running);
    apps.quitsWhenAsked.insert(7);
    // The dialog learns of running apps on a timer tick, and the answer may arrive later, hence
    // the wait after the advance.
    timers.advance(1);
    ASSERT_TRUE(waitUntil([&] { return dialog.isRunning(); }));
    EXPECT_EQ(dialog.warningText(), "Outil est ouvert : quittez-le d'abord.");
    EXPECT_EQ(dialog.quitButton()->text(), "Quitter Outil");
    EXPECT_EQ(dialog.quitButton()->height(), 32);
    EXPECT_FALSE(dialog.primaryButton()->isEnabled());
    // The warning changes the height, so the dialog takes its new hint first; otherwise positions
    // mapped from it would not match the picture, which is drawn at that hint.
    dialog.resize(dialog.sizeHint());
    image = picture(dialog, "dialog-running");
    // Found by its object name, so renaming the capsule breaks this check.
    auto* capsule = dialog.findChild<QWidget*>("warningCapsule");
    ASSERT_TRUE(capsule);
    EXPECT_LE(WidgetPictures::distance(PixelProbe::colorAt(image, in(&dialog, capsule, QPoint(8, capsule->height() / 2))),
                                       Theme::srgb(0xFCE3D6)),
              3);
    Clicks::click(dialog.quitButton());
    EXPECT_EQ(apps.count(FakeApps::Call::terminate), 1);
    timers.advance(1);
    ASSERT_TRUE(waitUntil([&] { return !dialog.isRunning(); }));
    EXPECT_TRUE(dialog.primaryButton()->isEnabled());
    EXPECT_TRUE(dialog.warningText().isEmpty());

    // Removing: the button closes the dialog at once.
    Clicks::click(dialog.primaryButton());
    // Checked without a wait: the modal closes on the click, while the removal goes on in the
    // store.
    EXPECT_FALSE(router.modal());
    ASSERT_TRUE(waitUntil([&] { return !store.isRemoving(); }));
    EXPECT_FALSE(store.selected());
    EXPECT_EQ(dialog.sizeHint().height(), 0); // nothing selected: nothing drawn
}

TEST_F(UninstallViewsTest, DialogListScrollsBeyond220AndEscapeCancels)
{
    install("Outil", 40'000'000);
    loadNow();
    // Eight autostart entries of the app's own family: more than the box shows.
    files.appFolders[UserFiles::Place::startupItems] = {"/h/agents", ".desktop", ".desktop", false, {}};
    // Each name starts with the app's id, which is what ties it to Outil. The leftover is
    // registered first because the folder's listing then copies the entry stored under that path.
    for (int i = 0; i < 8; ++i) {
        const QString path = QString("/h/agents/org.Outil.helper%1.desktop").arg(i);
        leftover(path, 1'000'000 * (i + 1));
        files.listings["/h/agents"].entries.push_back(files.entries[path]);
    }
    selectNow("Outil");
    router.setModal(Modal::uninstall);
    UninstallDialog dialog(store, router, timers);
    ASSERT_GE(dialog.rows().size(), 6u);
    // The list stops growing at 220 and scrolls the rest.
    EXPECT_EQ(dialog.list()->height(), 220);
    dialog.list()->verticalScrollBar()->setValue(dialog.list()->verticalScrollBar()->maximum());
    picture(dialog, "dialog-scrolled");
    // Escape does more than close the modal: the selection and the parts found must go too.
    Clicks::key(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(router.modal());
    EXPECT_FALSE(store.selected());
    EXPECT_TRUE(store.parts().empty());
}

// Hosted as the window hosts it, the card opens at the search's height and grows to its rows when
// they come, with no later change to remind it; the wheel over a row turns the list.
TEST_F(UninstallViewsTest, TheHostedDialogGrowsToItsRowsAndTheWheelTurnsThem)
{
    install("Outil", 40'000'000);
    loadNow();
    files.appFolders[UserFiles::Place::startupItems] = {"/h/agents", ".desktop", ".desktop", false, {}};
    for (int i = 0; i < 8; ++i) {
        const QString path = QString("/h/agents/org.Outil.helper%1.desktop").arg(i);
        leftover(path, 1'000'000 * (i + 1));
        files.listings["/h/agents"].entries.push_back(files.entries[path]);
    }
    files.blocked.insert("/Applications/Outil.app");
    store.select(store.candidates()[0]);
    router.setModal(Modal::uninstall);
    QWidget host;
    host.resize(980, 860);
    // The host becomes the parent and deletes the dialog, so it needs no delete here.
    auto* dialog = new UninstallDialog(store, router, timers);
    dialog->setParent(&host);
    const QSize first = dialog->sizeHint();
    // Centred by hand at the size of the searching state, which sets the starting point for the
    // growth checked below.
    dialog->setGeometry(QRect(QPoint((host.width() - first.width()) / 2, (host.height() - first.height()) / 2), first));
    host.show();
    waitUntil([] { return false; }, 30);
    ASSERT_TRUE(store.isFindingParts());
    const int findingHeight = dialog->height();

    files.blocked.clear();
    files.release();
    ASSERT_TRUE(waitUntil([&] { return !store.isFindingParts(); }));
    // The end of the search is only the store's state; this gives the dialog time to lay itself
    // out again.
    waitUntil([] { return false; }, 50);
    EXPECT_EQ(dialog->list()->height(), UninstallDialog::listMaximumHeight);
    EXPECT_GT(dialog->height(), findingHeight + 150);
    // Guards against a card that grew too little and squeezed its contents below what the layout
    // needs.
    EXPECT_GE(dialog->height(), dialog->layout()->minimumSize().height());
    EXPECT_EQ(dialog->primaryButton()->height(), 52);
    // The bottom of the list must not pass the top of the primary button, or the two would
    // overlap.
    EXPECT_LE(in(dialog, dialog->list(), QPoint(0, dialog->list()->height())).y(),
              dialog->primaryButton()->mapTo(dialog, QPoint()).y());
    // The card grows evenly up and down, so its centre stays on the host's.
    EXPECT_EQ(dialog->geometry().center().y(), host.rect().center().y());
    const QImage image = WidgetPictures::render(host, Theme::background, host.size());
    QDir().mkpath(SORVEL_TEST_OUTPUT "/uninstall");
    image.save(SORVEL_TEST_OUTPUT "/uninstall/dialog-hosted-rows.png");
    // The list's bar is a thin indicator that keeps clear of the rounded box's corners: the card's
    // own surface shows at each corner, beside the bar.
    const QWidget* box = dialog->list()->parentWidget();
    for (const QPoint corner : {QPoint(box->width() - 3, 3), QPoint(box->width() - 3, box->height() - 4)}) {
        const QPoint at = box->mapTo(&host, corner);
        EXPECT_LE(WidgetPictures::distance(image.pixelColor(at), Theme::surface), 8) << at.x() << ',' << at.y();
    }

    QScrollBar* bar = dialog->list()->verticalScrollBar();
    // Without room to scroll, the wheel check below could not tell a working list from a dead one.
    ASSERT_GT(bar->maximum(), 0);
    // A turn over a row reaches the list's viewport, where the list takes it.
    QWidget* viewport = dialog->list()->viewport();
    QWidget* row = dialog->rows()[1];
    const QPointF at = row->mapTo(viewport, QPointF(row->width() / 2.0, row->height() / 2.0));
    // An angle of -120 is one notch towards the user, which scrolls down; the bar starts at 0, so
    // any positive value shows that the turn arrived.
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    EXPECT_GT(bar->value(), 0);
}
