/*
 * Checks the card shown for an app that did not quit: its wording, its two forms and what its
 * buttons and keys do to the centre. A test hands an app to the centre, builds a card from the
 * centre's current entry and then presses something, reading the effect back from the centre. The
 * card does not rebuild itself, so after a change of state the test makes a new one.
 */
#include "Views/Shell/StuckAppDialog.h"

#include "Stores/StuckAppCenter.h"
#include "Clicks.h"
#include "Design/PillButton.h"
#include "Design/Theme.h"
#include "FakeActivity.h"
#include "FakeNotificationCenter.h"
#include "PixelProbe.h"
#include "ReliefRig.h"
#include "ShellPictures.h"
#include "System/HangDetector.h"
#include "WidgetPictures.h"

#include <QLabel>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using Reason = StuckApp::Reason;

// The shared ending of the messages for an app that no longer answers. The sentence before it is
// what varies with the time.
const QString waitAndLose = QStringLiteral("Vous pouvez attendre encore un peu, ou le forcer à quitter. ")
    + QStringLiteral("Ce qui n'est pas enregistré dans Pages sera perdu.");

TEST(StuckAppDialogTextTest, TitleAndMessageFollowTheReasonAndTheWholeMinutes)
{
    // A fixed instant. What counts is the seconds added to it, so the results do not depend on the
    // real clock.
    const QDateTime since = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    struct Case {
        Reason reason;
        int elapsed;
        QString title;
        QString message;
    };
    const QString unsaved = QStringLiteral("Pages n'a pas encore quitté : il demande sans doute quoi faire de ")
        + QStringLiteral("modifications non enregistrées. Que voulez-vous faire ?");
    // Seconds are cut down to whole minutes: 59 gives no duration at all, 60 and 119 both give "1
    // minute", 120 turns plural and 3599 gives 59. Unsaved work reads the same after 5 and after
    // 600 seconds.
    const Case cases[] = {
        {Reason::notResponding, 0, "Pages ne répond plus", "Il est bloqué. " + waitAndLose},
        {Reason::notResponding, 59, "Pages ne répond plus", "Il est bloqué. " + waitAndLose},
        {Reason::notResponding, 60, "Pages ne répond plus", "Il est bloqué depuis 1 minute. " + waitAndLose},
        {Reason::notResponding, 119, "Pages ne répond plus", "Il est bloqué depuis 1 minute. " + waitAndLose},
        {Reason::notResponding, 120, "Pages ne répond plus", "Il est bloqué depuis 2 minutes. " + waitAndLose},
        {Reason::notResponding, 3599, "Pages ne répond plus", "Il est bloqué depuis 59 minutes. " + waitAndLose},
        {Reason::unsavedWork, 5, "Pages a peut-être un document non enregistré", unsaved},
        {Reason::unsavedWork, 600, "Pages a peut-être un document non enregistré", unsaved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        StuckApp stuck;
        stuck.reason = c.reason;
        stuck.name = QStringLiteral("Pages");
        stuck.since = since;
        EXPECT_EQ(StuckAppDialog::title(stuck), c.title);
        EXPECT_EQ(StuckAppDialog::message(stuck, since.addSecs(c.elapsed)), c.message);
    }
}

class StuckAppDialogTest : public ::testing::Test {
protected:
    ReliefRig rig;
    FakeActivity activity;
    // The detector refers to the activity above it, and the centre below refers to the detector
    // and the notifications, so this order of members has to be kept.
    HangDetector hangs{activity};
    FakeNotificationCenter notifications;
    StuckAppCenter center{rig.actions, hangs, notifications, [] { return true; }};
    QWidget host;

    // Hands the centre an app that did not quit: one that stopped answering, or one asking about a document.
    void showApp(Reason reason)
    {
        // The pid's presence in `hung` decides the reason. With 7 in the set the centre reports an
        // app not responding, and with an empty set it reports unsaved work.
        activity.hung = reason == Reason::notResponding ? std::set<int32_t>{7} : std::set<int32_t>{};
        center.appDidNotQuit(*ReliefRig::row(7, QStringLiteral("Pages"), 700).runningApp, QStringLiteral("Pages"), 700);
        // ASSERT macros need a function returning void, and on failure they leave this helper
        // alone, not the test that called it.
        ASSERT_TRUE(center.current());
        ASSERT_EQ(center.current()->reason, reason);
    }

    std::unique_ptr<StuckAppDialog> dialog()
    {
        // Needs a current stuck app, as the optional is dereferenced. The card is a child of the
        // host yet owned by the returned pointer, so it must be destroyed before the host, which
        // would otherwise delete it too.
        auto card = std::make_unique<StuckAppDialog>(*center.current(), center, rig.clock, &host);
        // Leaves space around the card: at a width of 440 the host is 560 wide, with 60 on either
        // side, and there is 30 above and 70 below.
        host.resize(StuckAppDialog::cardWidth + 120, card->sizeHint().height() + 100);
        card->setGeometry(QRect(QPoint(60, 30), card->sizeHint()));
        return card;
    }

    QImage picture(const QString& name)
    {
        const QImage image = WidgetPictures::render(host, Theme::background, host.size());
        ShellPictures::save(image, "window", name);
        return image;
    }
};

TEST_F(StuckAppDialogTest, AnAppThatStoppedAnsweringOffersToForceOrWait)
{
    showApp(Reason::notResponding);
    auto card = dialog();
    EXPECT_EQ(card->width(), 440);
    EXPECT_EQ(card->shownTitle(), QStringLiteral("Pages ne répond plus"));
    EXPECT_EQ(card->primaryButton()->text(), QStringLiteral("Forcer à quitter"));
    EXPECT_EQ(card->cancelButton()->text(), QStringLiteral("Attendre encore"));
    EXPECT_EQ(card->quitWithoutSaving(), nullptr);
    EXPECT_EQ(card->notice(), nullptr);
    const QImage image = picture("stuck-not-responding");
    // The card's surface, the badge's yellow and the ink of the primary pill, each where it belongs.
    const QPoint origin = card->pos();
    // A point inside the card, above the icon frame that starts 30 down, so that nothing but the
    // surface is drawn there.
    EXPECT_EQ(PixelProbe::colorAt(image, origin + QPoint(40, 12)), Theme::surface);
    const QRect pill = card->primaryButton()->geometry().translated(origin);
    EXPECT_EQ(pill.height(), 52);
    // The column is the card's 440 less 52 of side margins, which gives 388.
    EXPECT_EQ(pill.width(), 440 - 52) << "full width of the column";
    // The centre of a pill 52 high is 25 below its top, so 20 higher lands near the upper edge,
    // away from the label's light text.
    EXPECT_LT(PixelProbe::colorAt(image, pill.center() + QPoint(0, -20)).lightness(), 80);
    // The hourglass badge, 12 pt past the bottom-right corner of the 72-pt icon frame, on its white ring.
    const QPoint badge = origin + QPoint(220 + 36 - 20 + 12, 30 + 72 - 20 + 12);
    EXPECT_EQ(PixelProbe::colorAt(image, badge + QPoint(0, 12)), Theme::srgb(0xF3E46B));
    // Between 12 and 18 from the centre the yellow ends and the white ring begins, so the two
    // probes fix the badge's size as well as its place.
    EXPECT_EQ(PixelProbe::colorAt(image, badge + QPoint(0, 18)), Theme::white());

    // Return presses nothing; Escape presses "Attendre encore", which sets a re-check and keeps the card.
    Clicks::key(card.get(), Qt::Key_Return);
    EXPECT_FALSE(center.current()->recheckAt);
    Clicks::key(card.get(), Qt::Key_Escape);
    ASSERT_TRUE(center.current());
    ASSERT_TRUE(center.current()->recheckAt);

    // The centre builds the card again: the notice shows, the wait is disabled and Escape is inert.
    card = dialog();
    ASSERT_NE(card->notice(), nullptr);
    EXPECT_EQ(card->notice()->text(), QStringLiteral("Sorvel vérifiera à nouveau dans 30 secondes"));
    EXPECT_EQ(card->notice()->height(), 36);
    EXPECT_FALSE(card->cancelButton()->isEnabled());
    EXPECT_TRUE(card->primaryButton()->isEnabled());
    // Copied before the key and the click, so that a later re-check time would show up as a
    // difference.
    const QDateTime recheck = *center.current()->recheckAt;
    Clicks::key(card.get(), Qt::Key_Escape);
    Clicks::click(card->cancelButton());
    ASSERT_TRUE(center.current());
    EXPECT_EQ(center.current()->recheckAt, recheck) << "nothing asked again";
    picture("stuck-recheck");

    // Forcing closes the card at once.
    Clicks::click(card->primaryButton());
    EXPECT_FALSE(center.current());
}

TEST_F(StuckAppDialogTest, AnAppAskingAboutADocumentOffersToSaveKeepOrQuitWithoutSaving)
{
    showApp(Reason::unsavedWork);
    auto card = dialog();
    EXPECT_EQ(card->shownTitle(), QStringLiteral("Pages a peut-être un document non enregistré"));
    // "depuis" introduces the blocked time in the other form, so its absence shows that no
    // duration is given here.
    EXPECT_FALSE(card->shownMessage().contains(QStringLiteral("depuis")));
    EXPECT_EQ(card->primaryButton()->text(), QStringLiteral("Enregistrer puis quitter"));
    EXPECT_EQ(card->cancelButton()->text(), QStringLiteral("Garder Pages ouvert"));
    ASSERT_NE(card->quitWithoutSaving(), nullptr);
    EXPECT_EQ(card->quitWithoutSaving()->text(), QStringLiteral("Quitter sans enregistrer"));
    const QImage image = picture("stuck-unsaved-work");
    // The text button answers over the column's whole width and at least 44 pt high.
    const QRect quit = card->quitWithoutSaving()->geometry();
    EXPECT_GE(quit.height(), 44);
    EXPECT_EQ(quit.width(), 440 - 52);
    bool warmInk = false;
    const QRect shown = quit.translated(card->pos());
    // Walks along the button's middle line and stops at the first pixel near the warning ink.
    // Thin, smoothed letters may hold few pixels of the pure colour, hence a distance of 60
    // instead of equality.
    for (int x = shown.left(); x < shown.right() && !warmInk; ++x)
        warmInk = WidgetPictures::distance(PixelProbe::colorAt(image, QPoint(x, shown.center().y())), Theme::warnInk) < 60;
    EXPECT_TRUE(warmInk) << "the label is drawn in the warning ink";

    // Return presses nothing; Escape keeps the app open, which closes the card.
    Clicks::key(card.get(), Qt::Key_Return);
    ASSERT_TRUE(center.current());
    Clicks::key(card.get(), Qt::Key_Escape);
    EXPECT_FALSE(center.current());

    // "Quitter sans enregistrer" forces the quit, from anywhere on its full-width area.
    showApp(Reason::unsavedWork);
    card = dialog();
    // Presses 20 px from the left edge of a button 388 wide, halfway down, to show that the area
    // beside the label answers too.
    Clicks::click(card->quitWithoutSaving(), QPoint(20, card->quitWithoutSaving()->height() / 2));
    EXPECT_FALSE(center.current());
}

} // namespace
