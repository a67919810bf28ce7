/*
 * Checks the history screen in two layers. The first tests call static functions of the view and
 * its rows directly: filtering, grouping by day, labels, totals and row styles. The later ones
 * build a real view over a shared rig, record entries in its store, click, and then read back both
 * widget state and colours in a rendered picture. Undo requests go to fakes that keep their
 * answers until a test releases them, so the state between click and answer can be examined. Dates
 * depend on the local zone, so a ParisTime must exist before they are built.
 */
#include "Stores/HistoryStore.h"
#include "Stores/ToastCenter.h"
#include "Stores/TrashRestorer.h"
#include "Design/CapsuleChip.h"
#include "Design/ClampedText.h"
#include "Core/Format.h"
#include "Design/IconCircle.h"
#include "Design/PillButton.h"
#include "Design/Pressable.h"
#include "Design/SegmentedPills.h"
#include "Design/Theme.h"
#include "Design/TotalPill.h"
#include "Views/History/HistoryRow.h"
#include "Views/History/HistoryView.h"

#include "Clicks.h"
#include "EmptyCardChecks.h"
#include "FakeUndo.h"
#include "MotionSwitch.h"
#include "ParisTime.h"
#include "PixelProbe.h"
#include "ShellPictures.h"
#include "ShellRig.h"
#include "TestPageHost.h"
#include "WidgetPictures.h"

#include <QCoreApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include <ctime>

namespace {

using Kind = HistoryEntry::Kind;
using Undo = HistoryEntry::Undo;
using Filter = HistoryView::Filter;

// The result is in local time, so its instant depends on the zone in force at the call. The year
// is fixed at 2026, which makes 4 March a Wednesday and 20 February a Friday in the labels checked
// further down.
QDateTime paris(int month, int day, int hour, int minute)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), Qt::LocalTime);
}

// Fills what the tests share and leaves the tag, the freed amounts and the undone flag at their
// defaults. Tests that need those set them on the returned entry before recording it.
HistoryEntry entry(Kind kind, const QDateTime& date, const QString& title, std::optional<Undo> undo = {})
{
    HistoryEntry e;
    e.kind = kind;
    e.date = date;
    e.title = title;
    e.detail = QStringLiteral("Détail");
    e.undo = std::move(undo);
    return e;
}

// Reduces a group to its titles so that one comparison checks both which entries are in it and
// their order.
QStringList titles(const HistoryView::DayGroup& group)
{
    QStringList list;
    for (const HistoryEntry& e : group.entries)
        list << e.title;
    return list;
}

// The point is relative to the widget and in widget units, not picture pixels. The image must be a
// picture of root, and root must be an ancestor of the widget, because mapTo requires it.
QColor at(const QImage& image, const QWidget* widget, const QWidget* root, QPointF point)
{
    return PixelProbe::colorAt(image, QPointF(widget->mapTo(root, QPoint(0, 0))) + point);
}

// The limit is inclusive and leaves room for small rendering differences. Callers that must tell
// close shades apart, such as a full and a half-faded pill, pass a smaller tolerance.
void expectColor(const QColor& seen, const QColor& expected, const char* where, int tolerance = 6)
{
    EXPECT_LE(WidgetPictures::distance(seen, expected), tolerance) << where << ": " << seen.name().toStdString() << " vs "
                                                            << expected.name().toStdString();
}

// An alert has no filter of its own and shows up under "Tout" alone, while a battery entry is also
// kept by the lighten filter.
TEST(HistoryFilterTest, EachFilterKeepsItsKindsAndReadsBackFromItsRawValue)
{
    const QString labels[] = {"Tout", "Allègements", "Nettoyages", "Démarrage"};
    const QString raws[] = {"all", "lighten", "cleaning", "startup"};
    // Columns: lighten, cleaning, startup, alert, battery.
    const bool kept[4][5] = {
        {true, true, true, true, true},
        {true, false, false, false, true},
        {false, true, false, false, false},
        {false, false, true, false, false},
    };
    const Kind kinds[] = {Kind::lighten, Kind::cleaning, Kind::startup, Kind::alert, Kind::battery};
    // The loop runs to the size of HistoryView::filters and indexes three tables by position. A
    // new filter therefore needs a label, a raw value and a row of kept flags, in the same order.
    for (size_t f = 0; f < HistoryView::filters.size(); ++f) {
        const Filter filter = HistoryView::filters[f];
        SCOPED_TRACE(raws[f].toStdString());
        EXPECT_EQ(HistoryView::label(filter), labels[f]);
        EXPECT_EQ(HistoryView::rawValue(filter), raws[f]);
        EXPECT_EQ(HistoryView::filterFromRaw(raws[f]), filter);
        for (size_t k = 0; k < 5; ++k)
            EXPECT_EQ(HistoryView::keeps(filter, kinds[k]), kept[f][k]) << int(k);
    }
    // Reading back is exact: case matters and a leading space is not trimmed. "alert" and
    // "battery" are kinds of entry but not filters, so they give no result either.
    for (const char* other : {"", "All", "alert", "battery", " all"})
        EXPECT_FALSE(HistoryView::filterFromRaw(QString::fromUtf8(other))) << other;
}

TEST(HistoryFilterTest, GroupsByLocalDayNewestFirstKeepingTheJournalsOrderForEqualDates)
{
    ParisTime zone;
    // The journal, newest first as the store keeps it; "B" was recorded after "C" at the same minute.
    const std::vector<HistoryEntry> journal = {
        entry(Kind::lighten, paris(3, 4, 0, 1), "A"),   entry(Kind::alert, paris(3, 3, 23, 59), "alert"),
        entry(Kind::cleaning, paris(3, 3, 23, 59), "B"), entry(Kind::battery, paris(3, 3, 23, 59), "C"),
        entry(Kind::startup, paris(3, 3, 8, 0), "D"),    entry(Kind::lighten, paris(2, 20, 9, 5), "E"),
        entry(Kind::cleaning, paris(3, 3, 23, 0), "late"), // out of order in the journal
    };
    const auto all = HistoryView::groups(journal, Filter::all);
    // Stops the test on a wrong count, since the lines below index the groups.
    ASSERT_EQ(all.size(), 3u);
    // A group's day is local midnight. "A" at 00:01 on 4 March gets its own group although it is
    // two minutes after the 23:59 entries of 3 March.
    EXPECT_EQ(all[0].day, paris(3, 4, 0, 0));
    EXPECT_EQ(titles(all[0]), QStringList{"A"});
    EXPECT_EQ(all[1].day, paris(3, 3, 0, 0));
    // "late" comes last in the journal but belongs at 23:00, so it moves ahead of "D" at 08:00.
    // The three entries at 23:59 keep their journal order, which requires a stable sort.
    EXPECT_EQ(titles(all[1]), (QStringList{"alert", "B", "C", "late", "D"}));
    EXPECT_EQ(titles(all[2]), QStringList{"E"});

    const auto lighten = HistoryView::groups(journal, Filter::lighten);
    // "A", "C" and "E" remain, one for each of the three days.
    ASSERT_EQ(lighten.size(), 3u);
    EXPECT_EQ(titles(lighten[1]), QStringList{"C"}) << "a battery entry counts as relief";
    // No cleaning entry exists on 4 March, so 3 March becomes the first group. A day left with
    // nothing by the filter is dropped rather than returned empty.
    EXPECT_EQ(titles(HistoryView::groups(journal, Filter::cleaning)[0]), (QStringList{"B", "late"}));
    EXPECT_EQ(HistoryView::groups(journal, Filter::startup).size(), 1u);
    const std::vector<HistoryEntry> alerts = {entry(Kind::alert, paris(3, 4, 9, 0), "alert")};
    EXPECT_EQ(HistoryView::groups(alerts, Filter::all).size(), 1u);
    for (Filter f : {Filter::lighten, Filter::cleaning, Filter::startup})
        EXPECT_TRUE(HistoryView::groups(alerts, f).empty());
    EXPECT_TRUE(HistoryView::groups({}, Filter::all).empty());
}

TEST(HistoryFilterTest, DaysReadTodayYesterdayOrTheirFrenchDate)
{
    ParisTime zone;
    // Half past midnight tells calendar days from elapsed time. Midnight on 5 March is 24.5 hours
    // earlier and must still read "Hier", so a rule based on less than 24 hours would fail.
    const QDateTime now = QDateTime(QDate(2025, 3, 6), QTime(0, 30), Qt::LocalTime);
    const struct {
        QDateTime day;
        const char* text;
    } rows[] = {
        {QDateTime(QDate(2025, 3, 6), QTime(0, 0), Qt::LocalTime), "Aujourd'hui"},
        {QDateTime(QDate(2025, 3, 5), QTime(0, 0), Qt::LocalTime), "Hier"},
        {QDateTime(QDate(2025, 3, 4), QTime(0, 0), Qt::LocalTime), "Mardi 4 mars"},
        {QDateTime(QDate(2024, 12, 1), QTime(0, 0), Qt::LocalTime), "Dimanche 1 décembre"},
        {QDateTime(QDate(2025, 3, 5), QTime(23, 0), Qt::UTC), "Aujourd'hui"}, // midnight in Paris
    };
    // The day is converted to local time before it is compared: 23:00 UTC on 5 March is 00:00 on 6
    // March in Paris, hence today. The 2024 row shows that the year is left out of the label even
    // when it differs from the current one.
    for (const auto& row : rows)
        EXPECT_EQ(HistoryView::dayLabel(row.day, now), QString::fromUtf8(row.text)) << row.text;
}

// The totals are given as memory, disk and startup count. A negative memory sum reads as zero, and
// both 0 and 1 take the singular "app", as French does.
TEST(HistoryFilterTest, TotalsNameWhatTheWeekFreed)
{
    const QString nb = Format::nbsp;
    const struct {
        HistoryStore::WeekTotals totals;
        QString memory;
        QString disk;
        QString startup;
    } rows[] = {
        {{0, 0, 0}, "0" + nb + "Mo de mémoire", "0" + nb + "Mo sur le disque", "0 app en moins"},
        {{-5, 0, 1}, "0" + nb + "Mo de mémoire", "0" + nb + "Mo sur le disque", "1 app en moins"},
        {{int64_t(3) << 30, 2'500'000'000, 2}, "3,0" + nb + "Go de mémoire", "2,5" + nb + "Go sur le disque",
         "2 apps en moins"},
    };
    // The two sizes use different units. 3 << 30 bytes of memory reads "3,0 Go", counting in
    // powers of 1024, while 2,500,000,000 bytes on disk reads "2,5 Go", counting in powers of
    // 1000.
    for (const auto& row : rows) {
        const auto pills = HistoryView::totals(row.totals);
        EXPECT_EQ(pills[0].value, row.memory);
        EXPECT_EQ(pills[1].value, row.disk);
        EXPECT_EQ(pills[2].value, row.startup);
        EXPECT_EQ(pills[0].caption, "libérés cette semaine");
        EXPECT_EQ(pills[1].caption, "libérés cette semaine");
        EXPECT_EQ(pills[2].caption, "au démarrage");
    }
    const auto pills = HistoryView::totals({});
    // The expected value borrows the pill's own value and caption, so this comparison really
    // checks the symbol and the two colours. The texts were covered by the loop above.
    EXPECT_EQ(pills[0], (TotalPill::Content{"bolt", Theme::violetSoft, Theme::violetInk, pills[0].value, pills[0].caption}));
    EXPECT_EQ(pills[1].symbol, "trash");
    EXPECT_EQ(pills[1].background, Theme::warnSoft);
    EXPECT_EQ(pills[2].symbol, "power");
    EXPECT_EQ(pills[2].background, Theme::srgb(0xF3E46B));
    EXPECT_EQ(pills[2].foreground, Theme::ink);
}

TEST(HistoryRowTest, StyleTimeLabelAndTrailingFollowTheEntry)
{
    ParisTime zone;
    const struct {
        Kind kind;
        HistoryRow::Style style;
    } styles[] = {
        {Kind::lighten, {"bolt", Theme::srgb(0xECE5FB), Theme::violetInk}},
        {Kind::cleaning, {"trash", Theme::warnSoft, Theme::warnInk}},
        {Kind::startup, {"power", Theme::srgb(0xF3E46B), Theme::ink}},
        {Kind::alert, {"bell", Theme::control, Theme::ink}},
        {Kind::battery, {"battery.100", Theme::okSoft, Theme::okInk}},
    };
    for (const auto& s : styles)
        EXPECT_EQ(HistoryRow::style(s.kind), s.style) << s.style.symbol.toStdString();

    EXPECT_EQ(HistoryRow::time(paris(3, 4, 9, 5)), "09:05");
    EXPECT_EQ(HistoryRow::time(paris(3, 4, 21, 40)), "21:40");
    // Paris is one hour ahead of UTC in early March, so 23:30 UTC reads as 00:30 of the next day.
    EXPECT_EQ(HistoryRow::time(QDateTime(QDate(2026, 3, 4), QTime(23, 30), Qt::UTC)), "00:30") << "local time";

    const struct {
        Undo undo;
        const char* label;
    } labels[] = {
        {Undo{Undo::ReopenApp{"/a.desktop"}}, "Rouvrir"},
        {Undo{Undo::RestoreFiles{}}, "Restaurer"},
        {Undo{Undo::ReenableStartup{}}, "Rétablir"},
        {Undo{Undo::ResumeTask{"Indexation des fichiers"}}, "Reprendre"},
        {Undo{Undo::RestoreBrightness{0.5}}, "Rétablir"},
        {Undo{Undo::ReopenTabs{"com.apple.Safari", {}}}, "Rouvrir"},
        {Undo{Undo::RestoreSpeed{4, {}}}, "Rétablir"},
        {Undo{Undo::DisableLowPowerMode{}}, "Désactiver"},
    };
    // The label follows the type of undo, not its contents. Reopening an app and reopening tabs
    // share "Rouvrir", while startup, brightness and speed share "Rétablir".
    for (const auto& l : labels)
        EXPECT_EQ(HistoryRow::undoLabel(l.undo), QString::fromUtf8(l.label));

    using T = HistoryRow::Trailing;
    // One entry gathers its states step by step, so each check also proves which state wins over
    // those already set. The order is undone, then undo, then tag, then nothing.
    HistoryEntry e = entry(Kind::lighten, paris(3, 4, 9, 5), "x");
    EXPECT_EQ(HistoryRow::trailing(e), T::none);
    e.tag = QStringLiteral("Terminé");
    EXPECT_EQ(HistoryRow::trailing(e), T::tag);
    e.undo = Undo{Undo::ReopenApp{"/a.desktop"}};
    // The tag is still set at this point, so an available undo takes the place of the tag.
    EXPECT_EQ(HistoryRow::trailing(e), T::undo);
    e.undone = true;
    EXPECT_EQ(HistoryRow::trailing(e), T::undone) << "undone wins over the tag";
}

// The journal on fakes: features that hold their answers until the test gives them.
class HistoryViewTest : public ::testing::Test {
protected:
    // Noon on 4 March 2026 is the present for the whole fixture: entries of that date read
    // "Aujourd'hui", those of 3 March "Hier", and the weekly totals are counted from it. Both
    // fakes hold their answers, so an undo stays in flight until a test completes it.
    HistoryViewTest()
    {
        shell.clock.wall = paris(3, 4, 12, 0);
        reopen.hold = true;
        restore.hold = true;
        shell.history.setUndoHandler(reopen);
        shell.history.setUndoHandler(restore);
    }

    // Returns the id given by the store, which is how tests later find the row or mark the entry
    // undone. Entries with a tag or freed amounts are passed to record() directly, because this
    // helper has no parameters for them.
    QUuid add(Kind kind, const QDateTime& date, const QString& title, std::optional<Undo> undo = {})
    {
        return shell.history.record(entry(kind, date, title, std::move(undo)));
    }

    static void save(const QImage& image, const char* name) { ShellPictures::save(image, "history", name); }

    // Members are built in declaration order, so the zone is in force before the rig exists and
    // before the constructor body calls paris().
    ParisTime zone;
    ShellRig shell;
    MotionSwitch motion{false};
    FakeUndo<Undo::ReopenApp> reopen;
    FakeUndo<Undo::RestoreFiles> restore;
};

TEST_F(HistoryViewTest, AnEmptyJournalShowsZeroTotalsAndTheSameCardUnderEveryFilter)
{
    auto* view = new HistoryView(shell.journal());
    // The host becomes an ancestor of the view, which at() relies on when it maps coordinates. As
    // a child in Qt's object tree, the view is deleted along with the host, so no test deletes it.
    TestPageHost host(view, QSize(900, 700));
    host.show();
    const QImage image = host.picture();
    save(image, "empty");
    // The 900 by 700 page is rendered with two picture pixels per widget unit in each direction.
    EXPECT_EQ(image.size(), QSize(1800, 1400));

    ASSERT_NE(view->emptyCard(), nullptr);
    EXPECT_EQ(view->emptyTitleLabel()->text(), "Rien pour l'instant");
    EXPECT_GE(view->emptyCard()->height(), 320);
    expectCentredEmptyCard(view->emptyCard());
    EXPECT_TRUE(view->rows().empty());
    const QString nb = Format::nbsp;
    const QString values[] = {"0" + nb + "Mo de mémoire", "0" + nb + "Mo sur le disque", "0 app en moins"};
    const QColor circles[] = {Theme::violetSoft, Theme::warnSoft, Theme::srgb(0xF3E46B)};
    for (size_t i = 0; i < 3; ++i) {
        TotalPill* pill = view->totalPills()[i];
        EXPECT_EQ(pill->content().value, values[i]);
        EXPECT_EQ(pill->height(), 72);
        EXPECT_EQ(pill->accessibleName(), values[i] + " " + pill->content().caption);
        const QRectF circle = pill->circleRect();
        EXPECT_EQ(circle.size(), QSizeF(48, 48));
        // Four units in from the left edge at mid-height is 20 units from the centre of a circle
        // of radius 24. That lies inside the disc but well away from the symbol in its middle.
        expectColor(at(image, pill, &host, QPointF(circle.left() + 4, circle.center().y())), circles[i], "circle");
        expectColor(at(image, pill, &host, QPointF(pill->width() - 12, 36)), Theme::surface, "pill");
    }

    // The filter bar: the chosen pill on ink, the others on white; its whole capsule takes the click.
    SegmentedPills* bar = view->filterBar();
    EXPECT_EQ(bar->height(), 52);
    Pressable* all = bar->segment(0);
    Pressable* cleaning = bar->segment(2);
    EXPECT_EQ(all->accessibleName(), "Tout");
    EXPECT_EQ(cleaning->accessibleName(), "Nettoyages");
    EXPECT_EQ(all->height(), 42);
    // Eight units from the left at half the height of 42 falls inside the round end, where the
    // fill shows.
    expectColor(at(image, all, &host, QPointF(8, 21)), Theme::ink, "chosen pill");
    expectColor(at(image, cleaning, &host, QPointF(8, 21)), Theme::surface, "other pill");

    // The round end has a radius of 21 centred at (21, 21). The point (1, 1) is about 28 units
    // away and must be ignored, while (6, 21) is 15 units away and must count.
    Clicks::click(cleaning, QPoint(1, 1)); // the corner, outside the round end
    EXPECT_EQ(view->filter(), Filter::all);
    Clicks::click(cleaning, QPoint(6, 21)); // inside the round end
    EXPECT_EQ(view->filter(), Filter::cleaning);
    // The card is looked up again after the filter change, because changing the filter may replace
    // it.
    ASSERT_NE(view->emptyTitleLabel(), nullptr);
    EXPECT_EQ(view->emptyTitleLabel()->text(), "Rien pour l'instant") << "the journal itself is empty";
    // A new picture is needed, since the earlier one was rendered before the click.
    const QImage filtered = host.picture();
    expectColor(at(filtered, cleaning, &host, QPointF(8, 21)), Theme::ink, "newly chosen pill");
    expectColor(at(filtered, all, &host, QPointF(8, 21)), Theme::surface, "left pill");
}

TEST_F(HistoryViewTest, AFilterThatKeepsNothingSaysSoAndLeavesTheTotalsAlone)
{
    HistoryEntry alert = entry(Kind::alert, paris(3, 4, 9, 0), "Votre ordinateur ralentit");
    add(Kind::battery, paris(3, 3, 18, 0), "Économie d'énergie activée");
    HistoryEntry freed = entry(Kind::lighten, paris(3, 4, 10, 0), "Mail quitté");
    freed.memoryFreed = int64_t(2) << 30;
    shell.history.record(alert);
    shell.history.record(freed);
    HistoryEntry old = entry(Kind::lighten, paris(2, 20, 10, 0), "Ancien");
    // 20 February is twelve days before the fixture's present, so these 5 Go stay out of the
    // weekly total. If they were counted, the pill would read 7,0 Go instead of 2,0.
    old.memoryFreed = int64_t(5) << 30;
    shell.history.record(old);

    auto* view = new HistoryView(shell.journal());
    TestPageHost host(view, QSize(900, 700));
    host.show();
    const QString memory = "2,0" + Format::nbsp + "Go de mémoire";
    EXPECT_EQ(view->totalPills()[0]->content().value, memory) << "a week only";
    EXPECT_EQ(view->rows().size(), 4u) << "older entries are still listed";

    view->setFilter(Filter::startup);
    // The title differs from the one for an empty journal, because entries exist and the filter
    // hides them. It is already correct when setFilter returns; what waits for the event loop is
    // showing the card and its layout.
    EXPECT_EQ(view->emptyTitleLabel()->text(), "Rien dans cette catégorie");
    EXPECT_EQ(view->totalPills()[0]->content().value, memory);
    // The new card shows and is laid out on the next turn, before the window paints.
    QCoreApplication::processEvents();
    ASSERT_TRUE(view->emptyCard()->isVisible());
    expectCentredEmptyCard(view->emptyCard());
    const QImage image = host.picture();
    save(image, "filtered-empty");
    expectColor(at(image, view->filterBar()->segment(3), &host, QPointF(8, 21)), Theme::ink, "chosen pill");

    view->setFilter(Filter::lighten);
    // The filter keeps "Mail quitté" today, the battery entry yesterday and "Ancien" on 20
    // February, which gives three day headings. The alert drops out.
    ASSERT_EQ(view->dayLabels().size(), 3u);
    EXPECT_EQ(view->dayLabels()[0]->text(), "Aujourd'hui");
    EXPECT_EQ(view->dayLabels()[1]->text(), "Hier");
    EXPECT_EQ(view->dayLabels()[2]->text(), "Vendredi 20 février");
    // rows() is one flat list running across the days, newest first, so index 1 is yesterday's
    // battery entry.
    EXPECT_EQ(view->rows()[1]->title()->text(), "Économie d'énergie activée");
}

TEST_F(HistoryViewTest, UndoneTaggedAndPlainRowsShowHowTheyStand)
{
    const QUuid undone = add(Kind::lighten, paris(3, 4, 9, 5), "Safari quitté", Undo{Undo::ReopenApp{"/safari"}});
    HistoryEntry tagged = entry(Kind::cleaning, paris(3, 4, 10, 0), "Téléchargements nettoyés");
    tagged.tag = QStringLiteral("Corbeille vidée");
    tagged.detail = QStringLiteral("12 fichiers · 1,2\u00A0Go");
    shell.history.record(tagged);
    add(Kind::alert, paris(3, 4, 11, 0),
        "Un titre très long qui ne tient pas sur deux lignes de la colonne, parce qu'il continue encore et encore "
        "bien au-delà de ce qu'une ligne de cette carte peut montrer à cette largeur, et même au-delà de deux");
    // The entry is marked before the view is built, so this covers a row created in the undone
    // state. A row changing while on screen is covered by the undo tests.
    shell.history.markUndone(undone);

    auto* view = new HistoryView(shell.journal());
    TestPageHost host(view, QSize(900, 700));
    host.show();
    const QImage image = host.picture();
    save(image, "undone-and-tagged");

    // Rows come newest first, not in recording order: 11:00 is the alert, 10:00 the tagged
    // cleaning and 09:05 the undone entry.
    const std::vector<HistoryRow*> rows = view->rows();
    ASSERT_EQ(rows.size(), 3u);
    HistoryRow* alert = rows[0];
    HistoryRow* tag = rows[1];
    HistoryRow* off = rows[2];
    EXPECT_EQ(view->dayLabels().front()->text(), "Aujourd'hui");

    EXPECT_EQ(off->timeLabel()->text(), "09:05");
    EXPECT_EQ(off->timeLabel()->width(), 48);
    ASSERT_NE(off->undoneLabel(), nullptr);
    EXPECT_EQ(off->undoneLabel()->text(), "Annulé");
    // The entry was recorded with an undo, yet once undone it must not offer the button again.
    EXPECT_EQ(off->undoButton(), nullptr);
    EXPECT_DOUBLE_EQ(off->opacity(), 0.6);
    // The row is painted at 0.6 opacity, so the expected colour is the circle's fill mixed at 60
    // percent over the card's surface.
    const QColor dimmed = WidgetPictures::over(Theme::violetSoft, Theme::surface, 0.6);
    expectColor(at(image, off->icon(), &host, QPointF(3, 20)), dimmed, "undone circle");

    ASSERT_NE(tag->tagChip(), nullptr);
    EXPECT_EQ(tag->tagChip()->text(), "Corbeille vidée");
    EXPECT_EQ(tag->detail()->text(), "12 fichiers · 1,2\u00A0Go");
    EXPECT_DOUBLE_EQ(tag->opacity(), 1.0);
    expectColor(at(image, tag->icon(), &host, QPointF(3, 20)), Theme::warnSoft, "cleaning circle");
    expectColor(at(image, tag->tagChip(), &host, QPointF(4, tag->tagChip()->height() / 2.0)),
                WidgetPictures::over(Theme::control, Theme::surface, 1), "tag capsule");

    EXPECT_EQ(alert->undoButton(), nullptr);
    EXPECT_EQ(alert->undoneLabel(), nullptr);
    EXPECT_EQ(alert->tagChip(), nullptr);
    EXPECT_EQ(alert->icon()->size(), QSize(40, 40));
    // Asks the label to break its text at its current width, which gives the lines as cut,
    // including the final ellipsis.
    const QStringList lines = alert->title()->lines(alert->title()->width());
    ASSERT_EQ(lines.size(), 2) << "cut at two lines";
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026)));
}

TEST_F(HistoryViewTest, TheUndoButtonRunsOnceEvenAcrossANewPageAndAgainAfterAFailure)
{
    const QUuid id = add(Kind::lighten, paris(3, 4, 9, 5), "Mail quitté", Undo{Undo::ReopenApp{"/mail"}});
    auto* view = new HistoryView(shell.journal());
    TestPageHost host(view, QSize(900, 700));
    host.show();
    HistoryRow* row = view->row(id);
    ASSERT_NE(row, nullptr);
    PillButton* button = row->undoButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Rouvrir");
    EXPECT_EQ(button->height(), 38);
    const QColor enabled = WidgetPictures::over(Theme::control, Theme::surface, 1);
    expectColor(at(host.picture(), button, &host, QPointF(6, 19)), enabled, "muted pill", 2);

    // The button is 38 high, so its round end has a radius of 19. The point (1, 1) is about 25
    // units from the centre at (19, 19) and misses, while (5, 19) is 14 units away and hits.
    Clicks::click(button, QPoint(1, 1)); // outside the capsule's round end
    EXPECT_TRUE(reopen.asked.empty());
    Clicks::click(button, QPoint(5, 19));
    // The first click has disabled the button while the fake holds its answer, so this second
    // click must not send another request.
    Clicks::click(button, QPoint(5, 19));
    ASSERT_EQ(reopen.asked.size(), 1u);
    EXPECT_EQ(reopen.asked[0].path, "/mail");
    EXPECT_FALSE(button->isEnabled());
    const QImage busy = host.picture();
    save(busy, "undo-in-flight");
    // The disabled pill is drawn at half opacity. The tolerance of 2 keeps the check strict, as
    // the faded fill lies halfway between the normal one and the surface.
    expectColor(at(busy, button, &host, QPointF(6, 19)), WidgetPictures::over(Theme::control, Theme::surface, 0.5),
                "disabled pill", 2);

    // The user leaves and comes back while the app reopens: the new page knows.
    auto* again = new HistoryView(shell.journal());
    TestPageHost second(again, QSize(900, 700));
    second.show();
    PillButton* secondButton = again->row(id)->undoButton();
    // The second view was built after the click, so the in-flight state cannot live in the first
    // view's widgets. Both views take it from what they share through the rig.
    EXPECT_FALSE(secondButton->isEnabled());
    Clicks::click(secondButton);
    EXPECT_EQ(reopen.asked.size(), 1u);

    // It did not reopen: the entry may be tried again.
    reopen.answerHeld(false, "C'est rouvert", "L'app n'a pas pu être rouverte");
    // One answer releases the buttons on both pages, so each must react to the shared state and
    // not just to its own click.
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(secondButton->isEnabled());
    EXPECT_EQ(shell.toasts.current()->text, "L'app n'a pas pu être rouverte");
    const QImage failed = host.picture();
    save(failed, "undo-failed");
    expectColor(at(failed, button, &host, QPointF(6, 19)), enabled, "enabled again", 2);

    // The retry starts from the second page, and its success must also reach the row on the first.
    Clicks::click(secondButton);
    EXPECT_EQ(reopen.asked.size(), 2u);
    reopen.answerHeld(true, "C'est rouvert", "L'app n'a pas pu être rouverte");
    QCoreApplication::processEvents();
    // The row object survives the change and swaps its button for the label. Code may keep a
    // pointer to the row, but must ask it again for its button, which is now null.
    EXPECT_EQ(view->row(id), row) << "changed in place";
    ASSERT_NE(row->undoneLabel(), nullptr);
    EXPECT_EQ(row->undoButton(), nullptr);
    EXPECT_EQ(shell.toasts.current()->text, "C'est rouvert");
}

TEST_F(HistoryViewTest, RestaurerMovesTheFilesBackOnce)
{
    const QUuid id = add(Kind::cleaning, paris(3, 4, 9, 5), "Téléchargements",
                         Undo{Undo::RestoreFiles{{{"/h/a", "/t/a"}, {"/h/b", "/t/b"}}}});
    auto* view = new HistoryView(shell.journal());
    TestPageHost host(view, QSize(900, 700));
    host.show();
    PillButton* button = view->row(id)->undoButton();
    ASSERT_EQ(button->text(), "Restaurer");
    Clicks::click(button);
    Clicks::click(button);
    // The second click added nothing: one request is waiting for its answer.
    ASSERT_EQ(restore.held.size(), 1u);
    // Completes the held request by hand with the result TrashRestorer builds from the requested
    // moves and one outcome per move. Both files report moved, which leads to the full success
    // message and the undone label.
    restore.held.front()(TrashRestorer::reversal(restore.asked[0].moves, {Trash::PutBack::moved, Trash::PutBack::moved}));
    EXPECT_EQ(shell.toasts.current()->text, "Les fichiers sont revenus à leur place");
    EXPECT_EQ(view->row(id)->undoneLabel()->text(), "Annulé");
    ASSERT_EQ(restore.asked.size(), 1u);
    // The single request carries both files, so one click restores the whole entry.
    EXPECT_EQ(restore.asked[0].moves.size(), 2u);
}

TEST_F(HistoryViewTest, ANewEntryJoinsTodayWhileTheScreenIsOpen)
{
    const QUuid yesterday = add(Kind::startup, paris(3, 3, 9, 0), "Dropbox retiré du démarrage");
    auto* view = new HistoryView(shell.journal());
    TestPageHost host(view, QSize(900, 700));
    host.show();
    // The pointer is kept to prove later that adding an entry does not rebuild the existing row.
    HistoryRow* kept = view->row(yesterday);
    ASSERT_EQ(view->dayLabels().size(), 1u);
    EXPECT_EQ(view->dayLabels()[0]->text(), "Hier");

    HistoryEntry freed = entry(Kind::cleaning, paris(3, 4, 11, 0), "Caches nettoyés");
    freed.diskFreed = 1'500'000'000;
    // Recording updates the open view before the call returns: the headings, rows and totals are
    // read right after it, with no turn of the event loop in between.
    shell.history.record(freed);
    ASSERT_EQ(view->dayLabels().size(), 2u);
    EXPECT_EQ(view->dayLabels()[0]->text(), "Aujourd'hui");
    EXPECT_EQ(view->rows()[0]->title()->text(), "Caches nettoyés");
    EXPECT_EQ(view->row(yesterday), kept) << "rows are kept by entry";
    // The disk total follows the new entry as well: 1,500,000,000 bytes read as 1,5 Go in decimal
    // units.
    EXPECT_EQ(view->totalPills()[1]->content().value, "1,5" + Format::nbsp + "Go sur le disque");
}

} // namespace
