/*
 * Takes the result page of a relief session through its stages and checks texts, geometry and
 * pixels. The shared session has three apps, two that quit and one that refuses, and a later
 * monitor reading supplies the figures after it. The tests look at the page with that reading
 * pending and then measured, with an app reopened from its tile, and with the same app reopened
 * from the history. Two more cover a session that closed nothing and a page with no session. Order
 * matters: runSession() comes before measureAfter(), which waits for the session's second measure.
 */
#include "Design/CapsuleChip.h"
#include "Design/ClampedText.h"
#include "Core/Format.h"
#include "Design/PillButton.h"
#include "Design/CentredText.h"
#include "Views/History/HistoryRow.h"
#include "Views/Lighten/BeforeAfterBar.h"
#include "Views/Lighten/DoneSection.h"
#include "Views/Lighten/DoneTile.h"
#include "Views/Lighten/LightenResultView.h"
#include "Views/Lighten/LightenStage.h"
#include "Views/Lighten/LightenStatusPill.h"

#include "LightenPagesFixture.h"

#include <QLabel>

#include <algorithm>
#include <memory>

namespace {

using State = LightenStep::State;
// Sits between a figure and its unit in the expected texts; a plain space there would not compare
// equal.
const QString nb = Format::nbsp;
constexpr uint64_t gib = 1'073'741'824;

class LightenResultViewTest : public LightenPagesFixture {
protected:
    // Notes quits, Photos quits but has no entry to reopen it from, Pages is refused.
    void runSession()
    {
        // These sets hold row ids. Notes and Photos free 2 + 0.5 = 2.5 GiB, the figure the summary
        // is checked against; the 1 GiB of Pages stays out because that app remains open.
        rig.apps.quitsWhenAsked.insert(1);
        rig.apps.quitsWhenAsked.insert(2);
        rig.apps.refusing.insert(3);
        AppUsage notes = ReliefRig::row(1, "Notes", 2 * gib, "/usr/share/applications/notes.desktop");
        notes.idleFor = 7200;
        AppUsage photos = ReliefRig::row(2, "Photos", gib / 2);
        // With no path to launch, Photos gets no "Rouvrir" button and does not make the done list
        // reversible, although it quit like Notes.
        photos.runningApp->bundlePath.clear();
        session.start(snapshot({notes, photos, ReliefRig::row(3, "Pages", gib)}), false);
        rig.timers.advance(1.2);
        rig.timers.advance(1.2);
        // A failed ASSERT returns from this helper only, so the calling test would still run on
        // with an unfinished session.
        ASSERT_EQ(session.phase(), LightenSession::Phase::finished);
    }

    void measureAfter()
    {
        // 8 of 16 GiB in use gives the load of 17.5 that the page shows as 18 %. Set the reading
        // before advancing the timers, or the sample could be taken from the old figures.
        monitorRig.set([](SystemMonitor::Reading& r) {
            r.raw.memoryUsed = 8 * gib;
            r.raw.memoryTotal = 16 * gib;
        });
        rig.timers.advance(2.2);
        // The measure need not be there as soon as the timers have advanced, so the helper waits
        // for it before going on.
        ASSERT_TRUE(waitUntil([&] { return session.after().has_value(); }));
        settle();
    }

    // The session run and measured, its result page shown 1200 pt wide.
    void showMeasured()
    {
        runSession();
        measureAfter();
        view = new LightenResultView(session, router);
        host = std::make_unique<TestPageHost>(view, QSize(1200, 1200));
        host->show();
        settle();
    }

    LightenResultView* view = nullptr;
    // Keeps the page alive after showMeasured() returns. As a member of the derived fixture it is
    // destroyed before the base class's members, so the page goes before the session and router it
    // was built on.
    std::unique_ptr<TestPageHost> host;
};

// 819 and 820 are the two sides of the bar's breakpoint: cells two by two below it, one row of
// four from it on. The same page crosses it, so the test also covers a live change of layout.
TEST_F(LightenResultViewTest, PendingThenMeasuredAtBothSidesOfTheWideBar)
{
    runSession();
    // Hides the fixture's member of the same name, which stays null in this test.
    auto* view = new LightenResultView(session, router);
    TestPageHost host(view, QSize(819, 1200));
    host.show();
    const QImage pending = picture(host, "result-pending-819");
    // Pictures have two pixels per logical unit: 819 x 1200 becomes 1638 x 2400.
    EXPECT_EQ(pending.size(), QSize(1638, 2400));
    EXPECT_EQ(view->pill()->state(), LightenStatusPill::State::done);
    EXPECT_EQ(view->pill()->text(), "Allègement terminé");
    EXPECT_EQ(view->headlineText()->plainText(), "Votre ordinateur va mieux");
    const QString freed = Format::memory(2 * gib + gib / 2);
    EXPECT_EQ(view->summaryText()->plainText(),
              freed + " de mémoire libérés en quelques secondes. Aucun document n'a été fermé ni supprimé.");
    EXPECT_EQ(view->stage()->accessibleName(), "nouvelle mesure…");
    // An optional that holds an empty list is not the same as no optional. Pending, the orb has a
    // list with no arcs; once measured, the optional itself is empty and progress drives the orb.
    EXPECT_EQ(view->stage()->orb().segments, std::optional(std::vector<OrbPainter::Segment>{})) << "no arc yet";
    EXPECT_EQ(view->homeButton()->width(), 278 + 2 * int(view->homeButton()->style().padding()));
    ASSERT_TRUE(view->bar());
    EXPECT_FALSE(view->bar()->isWide());
    // Read again after the measure and the resize, so the bar has to keep these cells through
    // both.
    const auto& cells = view->bar()->cellWidgets();
    EXPECT_EQ(cells[0]->content().before, "12,0" + nb + "Go");
    EXPECT_FALSE(cells[0]->content().after);
    EXPECT_EQ(cells[0]->accessibleName(), "Mémoire, 12,0" + nb + "Go puis mesure…");
    EXPECT_EQ(cells[3]->accessibleName(), "Documents, Intacts");
    // Two by two: the second pair under the first.
    EXPECT_GT(cells[2]->mapTo(view, QPoint()).y(), cells[0]->mapTo(view, QPoint()).y());
    expectColor(at(pending, cells[3], &host, cells[3]->circleRect().topLeft() + QPointF(19, 5)), Theme::okSoft, "ok circle");

    // The fresh sample lands; the page is made wide.
    measureAfter();
    host.resize(820, 1200);
    view->resize(820, 1200);
    const QImage measured = picture(host, "result-measured-820");
    EXPECT_EQ(measured.size(), QSize(1640, 2400));
    EXPECT_TRUE(view->bar()->isWide());
    EXPECT_EQ(cells[0]->mapTo(view, QPoint()).y(), cells[3]->mapTo(view, QPoint()).y()) << "one row of four";
    // The unit has left this side: both figures are now in Go, so it is written once, after the
    // second.
    EXPECT_EQ(cells[0]->content().before, "12,0");
    EXPECT_EQ(cells[0]->content().after, "8,0" + nb + "Go");
    EXPECT_EQ(cells[2]->content().after, "18" + nb + "%");
    EXPECT_EQ(view->stage()->accessibleName(), "Charge 18" + nb + "%, au lieu de 52" + nb + "%");
    EXPECT_FALSE(view->stage()->orb().segments.has_value());
    // The orb takes the unrounded load, 17.5 / 100, while the spoken label rounds it to 18 %.
    EXPECT_DOUBLE_EQ(view->stage()->orb().progress, 0.175);

    // The done list at 820: two stacked tiles, then the third alone on its row, inline.
    DoneSection* done = view->doneSection();
    // Sizes are asserted before indexing, so a wrong layout fails here instead of reading past the
    // end.
    ASSERT_EQ(done->tiles().size(), 2u);
    ASSERT_EQ(done->tiles()[0].size(), 2u);
    ASSERT_EQ(done->tiles()[1].size(), 1u);
    EXPECT_TRUE(done->reversibleLabel()->isVisible());
    // tile() takes the step's id, not its place in the grid.
    DoneTile* notes = done->tile(1);
    DoneTile* photos = done->tile(2);
    DoneTile* pages = done->tile(3);
    EXPECT_FALSE(notes->isInline());
    EXPECT_EQ(notes->noteText()->text(), "Inutilisé depuis " + Format::duration(7200));
    EXPECT_EQ(notes->actionButton()->text(), "Rouvrir");
    EXPECT_EQ(notes->actionButton()->toolTip(), "Rouvre Notes");
    EXPECT_EQ(notes->actionButton()->height(), 38);
    EXPECT_FALSE(photos->actionButton()) << "no entry to reopen it from";
    EXPECT_EQ(photos->noteText()->text(), "Quitté normalement");
    EXPECT_FALSE(pages->actionButton());
    EXPECT_EQ(pages->noteText()->text(), "Le système ne peut pas la fermer · fermez-la à la main");
    EXPECT_TRUE(pages->isInline());
    EXPECT_EQ(notes->height(), photos->height()) << "a row's tiles share one height";
    EXPECT_EQ(notes->width(), photos->width());
    EXPECT_EQ(pages->width(), 820);
    expectColor(at(measured, notes->actionButton(), &host, QPointF(8, 19)), Theme::white(), "Rouvrir pill");
}

// Covers a launch that fails, one still in flight and one that succeeds, all from the same tile.
TEST_F(LightenResultViewTest, RouvrirLaunchesOnceThenTheTileShowsTheAppBack)
{
    showMeasured();
    TestPageHost& host = *this->host;
    DoneTile* notes = view->doneSection()->tile(1);
    ASSERT_TRUE(notes && notes->actionButton());
    // Three tiles share a row at 1200, which leaves each far less than the 560 an inline tile
    // needs, so this one is stacked.
    EXPECT_TRUE(notes->isInline() == DoneSection::isInline(1200, 3));

    // A failed launch leaves "Rouvrir" as it was.
    rig.apps.openFails.insert("/usr/share/applications/notes.desktop");
    notes->actionButton()->click();
    settle();
    ASSERT_TRUE(notes->actionButton());
    EXPECT_TRUE(notes->actionButton()->isEnabled());
    EXPECT_EQ(session.steps()[0].state, State::done);
    rig.apps.openFails.clear();

    // Two presses while the launch runs: one launch, the button off meanwhile.
    rig.apps.holdOpens = true;
    // Counted after the failed try, because failed launches are recorded in opened too.
    const size_t launches = rig.apps.opened.size();
    // This helper makes the first press: the button is off right after it, and the click() further
    // down has to add no second launch.
    expectCapsuleHits(notes->actionButton());
    EXPECT_FALSE(notes->actionButton()->isEnabled());
    const QImage busy = picture(host, "result-reopen-in-flight");
    // The expected colour is white at half strength over the tile's own background, sampled near
    // the tile's top edge.
    expectColor(at(busy, notes->actionButton(), &host, QPointF(8, 19)),
                WidgetPictures::over(Theme::white(), at(busy, notes, &host, QPointF(notes->width() / 2.0, 4)), 0.5), "off pill", 12);
    notes->actionButton()->click();
    EXPECT_EQ(rig.apps.opened.size(), launches + 1);
    rig.apps.releaseOpens();
    settle();

    EXPECT_EQ(session.steps()[0].state, State::reopened);
    EXPECT_FALSE(notes->actionButton());
    ASSERT_TRUE(notes->undoneChip());
    EXPECT_EQ(notes->undoneChip()->text(), "Annulé");
    EXPECT_EQ(notes->noteText()->text(), "Rouvert à votre demande");
    EXPECT_DOUBLE_EQ(notes->opacity(), 0.6);
    EXPECT_FALSE(view->doneSection()->reversibleLabel()->isVisible()) << "nothing closed is left to reopen";
    EXPECT_EQ(view->headlineText()->plainText(), "Votre ordinateur va mieux") << "Photos still counts";
    EXPECT_EQ(view->stage()->chipTexts().at(0), "Rouvert");
    const QImage reopened = picture(host, "result-reopened-tile");
    EXPECT_EQ(reopened.size(), QSize(2400, 2400));
    EXPECT_EQ(rig.apps.opened.size(), launches + 1);

    // The page is shown without the router's help, so the screen is set by hand before each button
    // is tried.
    router.setScreen(Screen::lightenDone);
    view->liveButton()->click();
    EXPECT_EQ(router.screen(), Screen::live);
    router.setScreen(Screen::lightenDone);
    expectCapsuleHits(view->homeButton());
    EXPECT_EQ(router.screen(), Screen::home);
}

// The history screen's row undoes the same quit as the tile: the tile follows the journal in place,
// off while the row's launch runs, then the app back, and it never starts the app a second time.
TEST_F(LightenResultViewTest, AQuitUndoneFromTheHistoryTurnsItsTileIntoTheAppBack)
{
    rig.history.setUndoHandler(rig.actions);
    showMeasured();
    TestPageHost& host = *this->host;
    DoneTile* notes = view->doneSection()->tile(1);
    ASSERT_TRUE(notes && notes->actionButton());
    // The step's link to its journal entry; through it the history row and the tile act on the
    // same quit.
    const std::optional<QUuid> entryID = session.steps()[0].historyID;
    ASSERT_TRUE(entryID);
    const auto entry = std::find_if(rig.history.entries().begin(), rig.history.entries().end(),
                                    [&](const HistoryEntry& e) { return e.id == *entryID; });
    ASSERT_NE(entry, rig.history.entries().end());
    HistoryRow row(*entry, rig.history, rig.toasts);
    ASSERT_TRUE(row.undoButton());
    EXPECT_EQ(row.undoButton()->text(), "Rouvrir");

    // The row's launch runs: the tile's "Rouvrir" is off, and a press on it launches nothing.
    rig.apps.holdOpens = true;
    rig.apps.openFails.insert("/usr/share/applications/notes.desktop");
    const size_t launches = rig.apps.opened.size();
    row.undoButton()->click();
    EXPECT_TRUE(session.isReopening(1));
    EXPECT_FALSE(notes->actionButton()->isEnabled());
    notes->actionButton()->click();
    EXPECT_EQ(rig.apps.opened.size(), launches + 1);

    // That launch fails: the tile gets its button back.
    rig.apps.releaseOpens();
    settle();
    EXPECT_EQ(session.steps()[0].state, State::done);
    ASSERT_TRUE(notes->actionButton());
    EXPECT_TRUE(notes->actionButton()->isEnabled());
    EXPECT_FALSE(session.isReopening(1));
    rig.apps.openFails.clear();

    // The row's second try works: the same tile now shows the app back and the freed memory without it.
    row.undoButton()->click();
    rig.apps.releaseOpens();
    settle();
    EXPECT_EQ(session.steps()[0].state, State::reopened);
    // 2.5 GiB less the 2 GiB of Notes, which is running again.
    EXPECT_EQ(session.freed(), gib / 2) << "only Photos still counts";
    EXPECT_EQ(view->doneSection()->tile(1), notes) << "changed in place";
    EXPECT_FALSE(notes->actionButton());
    ASSERT_TRUE(notes->undoneChip());
    EXPECT_EQ(notes->undoneChip()->text(), "Annulé");
    EXPECT_EQ(notes->noteText()->text(), "Rouvert à votre demande");
    EXPECT_DOUBLE_EQ(notes->opacity(), 0.6);
    EXPECT_FALSE(view->doneSection()->reversibleLabel()->isVisible());
    EXPECT_EQ(view->stage()->chipTexts().at(0), "Rouvert");
    EXPECT_EQ(view->summaryText()->plainText(),
              Format::memory(gib / 2) + " de mémoire libérés en quelques secondes. Aucun document n'a été fermé ni supprimé.");
    const QImage image = picture(host, "result-reopened-from-history");
    EXPECT_EQ(image.size(), QSize(2400, 2400));
    EXPECT_EQ(rig.apps.opened.size(), launches + 2) << "one launch per try, none from the tile";
    // Searched for again by id, since the journal has changed since the first lookup.
    EXPECT_TRUE(std::find_if(rig.history.entries().begin(), rig.history.entries().end(), [&](const HistoryEntry& e) {
                    return e.id == *entryID;
                })->undone);
}

// A refused app frees nothing, and zero freed selects the "Rien n'a été fermé" texts. No second
// measure is taken here, yet the bar is there.
TEST_F(LightenResultViewTest, NothingClosedReadsRienNaEteFerme)
{
    rig.apps.refusing.insert(1);
    session.start(snapshot({ReliefRig::row(1, "Notes", gib)}), false);
    auto* view = new LightenResultView(session, router);
    TestPageHost host(view, QSize(600, 1000));
    host.show();
    picture(host, "result-nothing-closed");
    EXPECT_EQ(view->headlineText()->plainText(), "Rien n'a été fermé");
    EXPECT_EQ(view->summaryText()->plainText(),
              "Les applications sont restées ouvertes. Aucun document n'a été fermé ni supprimé.");
    ASSERT_TRUE(view->bar()) << "the bar still shows the figures";
    DoneTile* tile = view->doneSection()->tile(1);
    ASSERT_TRUE(tile);
    EXPECT_TRUE(tile->isInline()) << "one tile on a page of 600";
    // accessibleName() is not virtual, so the cast makes sure QWidget's own is called.
    EXPECT_EQ(static_cast<QWidget*>(tile->resultLabel())->accessibleName(), "Non fermé");
    EXPECT_FALSE(view->doneSection()->reversibleLabel()->isVisible());
}

// With no session there are no figures, so the bar is not created at all, while the done section
// exists but stays hidden. The headline is the one for nothing freed.
TEST_F(LightenResultViewTest, WithoutASessionOnlyTheHeroShows)
{
    auto* view = new LightenResultView(session, router);
    TestPageHost host(view, QSize(700, 900));
    host.show();
    picture(host, "result-empty");
    EXPECT_FALSE(view->bar());
    EXPECT_FALSE(view->doneSection()->isVisible());
    EXPECT_EQ(view->headlineText()->plainText(), "Rien n'a été fermé");
}

} // namespace
