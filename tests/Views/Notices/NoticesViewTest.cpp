/*
 * Checks the notices page and its cards, from wording to the effect of a click. The card tests
 * call static functions with fixed dates and kinds, while the page tests fill the rig's inbox,
 * build a view over it and watch the inbox, the router and the cards change together. Events are
 * processed after each click, before the cards are looked up again. Time moves by hand through the
 * rig's timers, so the reading delay is tested without waiting.
 */
#include "Views/Notices/NoticesView.h"

#include "Design/PillButton.h"
#include "Clicks.h"
#include "EmptyCardChecks.h"
#include "Design/Theme.h"
#include "MotionSwitch.h"
#include "ParisTime.h"
#include "PixelProbe.h"
#include "ShellPictures.h"
#include "ShellRig.h"
#include "Views/Notices/InboxCard.h"
#include "WidgetPictures.h"


#include <gtest/gtest.h>

namespace {

// Dates are in March 2026 and in local time, so their meaning depends on the zone in force: the
// test that uses them creates its ParisTime first.
QDateTime paris(int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute, second), Qt::LocalTime);
}

TEST(InboxCardTest, TheAgeReadsInMinutesHoursThenDays)
{
    ParisTime zone;
    const QDateTime now = paris(12, 12, 0);
    struct Case {
        QDateTime date;
        QString expected;
    };
    // Ages round down: 179 s is still 2 minutes and 7199 s still 1 hour. Under 120 s, or in the
    // future, reads "maintenant". The last two cases both fall on Friday 6 March, at 13:00 and at
    // 12:00, so the weekday name gives way to the date at six elapsed days, not at a change of
    // calendar day.
    const Case cases[] = {
        {now.addSecs(-119), QStringLiteral("maintenant")},
        {now.addSecs(-120), QStringLiteral("il y a 2\u00A0min")},
        {now.addSecs(-179), QStringLiteral("il y a 2\u00A0min")},
        {now.addSecs(-3599), QStringLiteral("il y a 59\u00A0min")},
        {now.addSecs(-3600), QStringLiteral("il y a 1\u00A0h")},
        {now.addSecs(-7199), QStringLiteral("il y a 1\u00A0h")},
        {now.addSecs(600), QStringLiteral("maintenant")},
        {now.addSecs(-(5 * 86400 + 23 * 3600)), QStringLiteral("vendredi")},
        {now.addSecs(-6 * 86400), QStringLiteral("6 mars")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(InboxCard::when(c.date, now), c.expected);
    }
    // The minute rule comes before the calendar; past it, yesterday is "hier".
    EXPECT_EQ(InboxCard::when(paris(11, 23, 50), paris(12, 0, 10)), QStringLiteral("il y a 20\u00A0min"));
    // 22:30 to 0:10 is 100 minutes, which would read as 1 hour within a single day; crossing
    // midnight makes it "hier".
    EXPECT_EQ(InboxCard::when(paris(11, 22, 30), paris(12, 0, 10)), QStringLiteral("hier"));
}

TEST(InboxCardTest, EachKindHasItsButtonsAndItsScreen)
{
    struct Case {
        InboxItem::Kind kind;
        QString action;
        QString dismiss;
        Screen screen;
    };
    // Health and heat lead to the same screen, and a startup notice is ignored where the others
    // are put off until later.
    const Case cases[] = {
        {InboxItem::Kind::slowdown, "Voir les solutions", "Plus tard", Screen::home},
        {InboxItem::Kind::startup, "Voir", "Ignorer", Screen::startup},
        {InboxItem::Kind::disk, "Voir l'espace disque", "Plus tard", Screen::disk},
        {InboxItem::Kind::battery, "Voir les conseils", "Plus tard", Screen::battery},
        {InboxItem::Kind::health, "Voir", "Plus tard", Screen::health},
        {InboxItem::Kind::heat, "Voir", "Plus tard", Screen::health},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InboxCard::actionLabel(c.kind), c.action);
        EXPECT_EQ(InboxCard::dismissLabel(c.kind), c.dismiss);
        EXPECT_EQ(InboxCard::screenFor(c.kind), c.screen);
    }
}

class NoticesViewTest : public ::testing::Test {
protected:
    ShellRig shell;
    MotionSwitch motion{false};
};

TEST_F(NoticesViewTest, ACardsActionRemovesItsNoticeAndOpensItsScreen)
{
    shell.addNotice(InboxItem::Kind::heat, QStringLiteral("Votre ordinateur chauffe"));
    shell.addNotice(InboxItem::Kind::startup, QStringLiteral("Démarrage chargé"));
    NoticesView view(shell.notices(), false);
    view.resize(900, 800);
    view.show();
        EXPECT_FALSE(view.settingsButton()->isEnabled()) << "the settings have no page yet";
    // The count is asserted before the first and last cards are taken, as an empty list has
    // neither.
    ASSERT_EQ(view.cards().size(), 2);
    EXPECT_EQ(view.cards().constFirst()->item().kind, InboxItem::Kind::startup) << "newest first";

    const QImage image = WidgetPictures::render(view, Theme::background, view.size());
    ShellPictures::save(image, "window", "notices-two");
    InboxCard* startup = view.cards().constFirst();
    // The dot's position is in the card's own coordinates and is mapped to the view to match the
    // picture. No timer has advanced, so the notice is still unread and has a dot.
    const QPointF dot = *startup->unreadDot();
    EXPECT_LE(WidgetPictures::distance(PixelProbe::colorAt(image, startup->mapTo(&view, dot.toPoint())), Theme::warn),
              8);

    // The last card is the older heat notice, whose screen is health; the startup notice stays in
    // the inbox.
    Clicks::click(view.cards().constLast()->actionButton());
    QCoreApplication::processEvents();
    EXPECT_EQ(shell.router.screen(), Screen::health);
    ASSERT_EQ(shell.inbox.items().size(), 1u);

    // Dismissing the last notice shows the empty card at once.
    Clicks::click(view.cards().constFirst()->dismissButton());
    QCoreApplication::processEvents();
    EXPECT_TRUE(shell.inbox.items().empty());
    // The dismissed notice was a startup one, so had it opened its screen, the router would have
    // left health.
    EXPECT_EQ(shell.router.screen(), Screen::health) << "a dismissal opens nothing";
    ASSERT_NE(view.emptyCard(), nullptr);
    EXPECT_TRUE(view.cards().isEmpty());
    const QImage empty = WidgetPictures::render(view, Theme::background, view.size());
    ShellPictures::save(empty, "window", "notices-empty");
    EXPECT_GE(view.emptyCard()->height(), 300);
    expectCentredEmptyCard(view.emptyCard());
}

TEST_F(NoticesViewTest, EveryNoticeIsReadOneSecondAfterAnyVisit)
{
    shell.addNotice(InboxItem::Kind::disk, QStringLiteral("Disque presque plein"));
    {
        // The view lives in an inner block so that it is destroyed at 0.5 s: the countdown has to
        // go on without it.
        auto view = std::make_unique<NoticesView>(shell.notices(), false);
        view->show();
        shell.timers.advance(0.5);
        EXPECT_EQ(shell.inbox.unreadCount(), 1);
    } // left half a second after it opened
    // The total reaches 0.99 s here, still unread, then 1.01 s after the next step, which brackets
    // the one-second limit.
    shell.timers.advance(0.49);
    EXPECT_EQ(shell.inbox.unreadCount(), 1);
    shell.timers.advance(0.02);
    EXPECT_EQ(shell.inbox.unreadCount(), 0);
}

} // namespace
