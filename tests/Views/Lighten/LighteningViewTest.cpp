/*
 * Runs the lightening page against a LightenSession whose apps and clock are under the test's
 * control. Each test scripts how the apps answer, starts the session (or leaves it idle), puts the
 * view in a host window and compares texts, sizes, row states and pixel colours with the state
 * reached. Time moves when rig.timers is advanced, so a run of several seconds is replayed in
 * exact steps. Colours are read from a picture already taken, so every change of state needs a new
 * picture before its colours are checked. The session, the router and the rig are shared between
 * the page and the test, which lets a press on a button be checked by its effect on them.
 */
#include "Core/Format.h"
#include "Design/PillButton.h"
#include "Design/StatusChip.h"
#include "Design/ClampedText.h"
#include "Design/CentredText.h"
#include "Views/Lighten/BusyChip.h"
#include "Views/Lighten/DoneChip.h"
#include "Views/Lighten/LightenStage.h"
#include "Views/Lighten/LighteningView.h"
#include "Views/Lighten/StepRow.h"

#include "LightenPagesFixture.h"

#include <QLabel>

namespace {

using State = LightenStep::State;
// The page's texts put a non-breaking space before "%" and "!", and the comparisons are exact, so
// an ordinary space in an expected string would fail.
const QString nb = Format::nbsp;

class LighteningViewTest : public LightenPagesFixture {
protected:
    // Reads the states back from the row widgets, in list order, not from the session. A row that
    // was not refreshed after a step therefore shows up as a difference, even when the session
    // itself is right.
    std::vector<State> shownStates(const LighteningView& view) const
    {
        std::vector<State> states;
        for (StepRow* row : view.rows())
            states.push_back(row->step().state);
        return states;
    }
};

// Four apps: the first quits, the second is refused, the third keeps a document open, the fourth is
// under way when the user cancels.
TEST_F(LighteningViewTest, FollowsTheSessionAppByAppThroughWaitingAndCancel)
{
    // The answers are keyed by the id given to ReliefRig::row and have to be in place before
    // start(), because a refusal is handled without any time passing.
    rig.apps.quitsWhenAsked.insert(1);
    rig.apps.refusing.insert(2);
    session.start(snapshot({ReliefRig::row(1, "Notes", 1'073'741'824), ReliefRig::row(2, "Photos", 500'000'000),
                            ReliefRig::row(3, "Pages", 800'000'000), ReliefRig::row(4, "Un nom d'application bien trop long pour tenir sur une seule ligne de la liste des étapes, même sur un grand écran", 300'000'000)}),
                  false);
    auto* view = new LighteningView(session, router);
    TestPageHost host(view, QSize(900, 1100));
    host.show();

    const QImage start = picture(host, "progress-start");
    // The picture has two device pixels per point, so the 900 by 1100 host gives 1800 by 2200.
    EXPECT_EQ(start.size(), QSize(1800, 2200));
    EXPECT_EQ(view->pill()->state(), LightenStatusPill::State::running);
    EXPECT_EQ(view->pill()->text(), "Allègement en cours");
    EXPECT_EQ(view->pill()->height(), 28);
    EXPECT_EQ(view->headline()->plainText(), "Sorvel allège votre ordinateur…");
    EXPECT_EQ(view->sentence()->plainText(), "Quelques secondes. Vous pouvez continuer à travailler.");
    EXPECT_EQ(view->stage()->height(), 222);
    EXPECT_EQ(view->stage()->placed().size(), 3u) << "the stage holds the first three";
    EXPECT_EQ(view->stage()->accessibleName(), "0" + nb + "% en cours");
    EXPECT_TRUE(view->cancelButton()->isVisible());
    EXPECT_GE(view->cancelButton()->width(), 120);
    EXPECT_EQ(view->cancelButton()->height(), 52);
    EXPECT_EQ(view->cancelButton()->toolTip(),
              "Arrête avant les apps suivantes. Celles déjà quittées pourront être rouvertes.");
    EXPECT_FALSE(view->resultButton()->isVisible());
    EXPECT_EQ(view->countLabel()->text(), "0 sur 4");
    ASSERT_EQ(view->rows().size(), 4u);
    EXPECT_EQ(view->rows()[0]->title()->text(), "Quitter Notes");
    // lines() is asked for the title's own current width, so this checks what fits on screen now.
    // The name is far wider than the row, and the single line has to end in an ellipsis.
    EXPECT_EQ(view->rows()[3]->title()->lines(view->rows()[3]->title()->width()).size(), 1) << "a long name stays on one line";
    EXPECT_TRUE(view->rows()[3]->title()->lines(view->rows()[3]->title()->width()).front().endsWith("…"));
    // The first app is asked to quit as soon as the session starts, so its row is busy before any
    // timer has run.
    EXPECT_TRUE(qobject_cast<BusyChip*>(view->rows()[0]->status()));
    for (StepRow* row : view->rows()) {
        // 12 to 16 pt between the icon's frame and the texts.
        EXPECT_GE(row->title()->x() - (18 + int(StepRow::iconFrame)), 12);
        EXPECT_LE(row->title()->x() - (18 + int(StepRow::iconFrame)), 16);
    }
    // The probe is 4 points inside the right end, at half of the 28 point height. There the
    // capsule reaches its full width and the text has already ended, so the fill alone is sampled.
    expectColor(at(start, view->pill(), &host, QPointF(view->pill()->width() - 4, 14)), Theme::violetSoft, "running pill");
    QWidget* busy = view->rows()[0]->status();
    expectColor(at(start, busy, &host, QPointF(busy->width() - 4, 15)), Theme::violetSoft, "busy chip");

    // The first app quits at 1.2 s, the second is refused at once, the third stays open.
    rig.timers.advance(1.2);
    // Done and refused both count as handled, which gives 2 out of 4. The refusal takes no time,
    // so the third app is already under way at 1.2 s.
    EXPECT_EQ(shownStates(*view), (std::vector{State::done, State::refused, State::running, State::pending}));
    EXPECT_EQ(view->countLabel()->text(), "2 sur 4");
    rig.timers.advance(3.0);
    // At 4.2 s in all, the third app has turned from running to waiting and the fourth has
    // started: an app that keeps a document open does not hold up the rest. The assertion stops
    // the test here because the checks below need the waiting row's button.
    ASSERT_EQ(shownStates(*view), (std::vector{State::done, State::refused, State::waiting, State::running}));
    EXPECT_EQ(view->countLabel()->text(), "3 sur 4") << "a waiting app counts as handled";
    // The three placed apps each give a chip, and the total comes last. Notes is the one app that
    // has quit, so its own figure, written after a minus sign, and the total are the same
    // 1,073,741,824 bytes.
    EXPECT_EQ(view->stage()->chipTexts(),
              (QStringList{QChar(0x2212) + Format::memory(1'073'741'824), "Non fermé", "Attend votre réponse",
                           Format::memory(1'073'741'824) + " libérés"}));

    const QImage waiting = picture(host, "progress-waiting-refused");
    StepRow* pages = view->rows()[2];
    ASSERT_TRUE(pages->showButton());
    // In a waiting row the chip is a child of the status widget, so it has to be searched for. In
    // the done and refused rows the status widget is itself the chip or label, and a cast is
    // enough.
    auto* chip = pages->status()->findChild<StatusChip*>();
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->text(), "Attend votre réponse");
    EXPECT_EQ(chip->tone(), Tone::warn);
    EXPECT_EQ(pages->note()->text(), "Un document attend peut-être d'être enregistré");
    EXPECT_EQ(pages->showButton()->height(), 34);
    expectColor(at(waiting, chip, &host, QPointF(4, chip->height() / 2.0)), Theme::warnSoft, "waiting chip");
    QWidget* done = view->rows()[0]->status();
    ASSERT_TRUE(qobject_cast<DoneChip*>(done));
    expectColor(at(waiting, done, &host, QPointF(done->width() - 4, 15)), Theme::okSoft, "done chip");
    auto* refused = qobject_cast<QLabel*>(view->rows()[1]->status());
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->text(), "Non fermé");
    EXPECT_EQ(view->rows()[1]->note()->text(), "Le système ne peut pas la fermer · fermez-la à la main");

    // "Afficher" brings the waiting app forward, pressed inside its round end only.
    expectCapsuleHits(pages->showButton());
    // One activation in total shows that the presses outside the round end did nothing. The id 3
    // on the last call is the one given to Pages.
    EXPECT_EQ(rig.apps.count(FakeApps::Call::activate), 1);
    EXPECT_EQ(rig.apps.calls.back().second, 3);

    // Cancel: the app under way is left waiting, the session ends.
    expectCapsuleHits(view->cancelButton());
    EXPECT_EQ(session.phase(), LightenSession::Phase::finished);
    const QImage finished = picture(host, "progress-finished");
    EXPECT_EQ(view->pill()->state(), LightenStatusPill::State::done);
    EXPECT_EQ(view->pill()->text(), "Allègement terminé");
    expectColor(at(finished, view->pill(), &host, QPointF(view->pill()->width() - 4, 14)), Theme::okSoft, "done pill");
    EXPECT_EQ(view->headline()->plainText(), "C'est fait" + nb + "!");
    EXPECT_EQ(view->sentence()->plainText(), "Votre ordinateur va mieux.");
    EXPECT_EQ(view->stage()->accessibleName(), "100" + nb + "% terminé");
    EXPECT_FALSE(view->cancelButton()->isVisible());
    EXPECT_TRUE(view->resultButton()->isVisible());
    EXPECT_TRUE(view->homeButton()->isVisible());
    // The expected width is built from the button's own style: 278 plus the padding on both sides,
    // cut to whole points.
    EXPECT_EQ(view->resultButton()->width(), 278 + 2 * int(view->resultButton()->style().padding()));
    EXPECT_EQ(shownStates(*view), (std::vector{State::done, State::refused, State::waiting, State::waiting}));
    // Cancelling turned the fourth row from running to waiting, and waiting counts as handled, so
    // 3 out of 4 becomes 4 out of 4 although two apps are still open.
    EXPECT_EQ(view->countLabel()->text(), "4 sur 4");

    // The last app quits while the session still watches it: its row and the freed chip follow.
    rig.apps.end(4);
    // Ending the app is not enough by itself: the clock has to move before the session notices.
    // The freed total then goes from 1,073,741,824 to 1,373,741,824 bytes, though the phase was
    // already finished.
    rig.timers.advance(0.5);
    EXPECT_EQ(shownStates(*view)[3], State::done);
    EXPECT_EQ(session.freed(), 1'073'741'824u + 300'000'000u);
    EXPECT_EQ(view->stage()->freed(), session.freed());

    // Puts the router on a known screen first, so that the change checked next can come from
    // nothing but the button. The same is done again before the home button.
    router.setScreen(Screen::lighten);
    expectCapsuleHits(view->resultButton());
    EXPECT_EQ(router.screen(), Screen::lightenDone);
    router.setScreen(Screen::lighten);
    view->homeButton()->click();
    EXPECT_EQ(router.screen(), Screen::home);
}

TEST_F(LighteningViewTest, WithoutStepsTheHeroStandsAloneAndCancelDoesNothing)
{
    // The session is not started here, so the view is built on an idle one with no steps to list.
    auto* view = new LighteningView(session, router);
    TestPageHost host(view, QSize(340, 700));
    host.show();
    const QImage image = picture(host, "progress-no-steps-340");
    EXPECT_EQ(image.size(), QSize(680, 1400));
    EXPECT_FALSE(view->stepsSection()->isVisible());
    EXPECT_TRUE(view->stage()->placed().empty());
    // 111 is half of the 222 points the stage has in the 900 point wide window.
    EXPECT_EQ(view->stage()->height(), 111) << "the stage at half its size";
    EXPECT_FALSE(view->stage()->orb().segments.has_value()) << "the running page always gives the orb its progress";
    // With nothing under way, cancelling must not push the session to finished. The phase stays
    // idle, and the button stays on the page too.
    view->cancelButton()->click();
    EXPECT_EQ(session.phase(), LightenSession::Phase::idle);
    EXPECT_TRUE(view->cancelButton()->isVisible());
}

TEST_F(LighteningViewTest, ARunWhereNothingClosedSaysSo)
{
    rig.apps.refusing.insert(1);
    session.start(snapshot({ReliefRig::row(1, "Notes", 1'000'000)}), false);
    auto* view = new LighteningView(session, router);
    TestPageHost host(view, QSize(700, 900));
    host.show();
    // No timer was advanced: the single app refuses at once, which ends the whole run. The texts
    // below belong to a finished page, so the test stops here if the phase is another one.
    ASSERT_EQ(session.phase(), LightenSession::Phase::finished);
    picture(host, "progress-all-refused");
    EXPECT_EQ(view->pill()->state(), LightenStatusPill::State::done);
    EXPECT_EQ(view->headline()->plainText(), "C'est fait" + nb + "!");
    EXPECT_EQ(view->sentence()->plainText(), "Aucune application n'a été fermée pour l'instant.");
    // In the first test the freed total closes this list. Here nothing was freed, so the refused
    // app's chip stands alone.
    EXPECT_EQ(view->stage()->chipTexts(), QStringList{"Non fermé"}) << "no freed chip at 0";
}

} // namespace
