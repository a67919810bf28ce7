/*
 * Checks what the menu bar panel says and shows, in two stages. The first tests feed hand-filled
 * values to the panel's static functions, its tiles and its background, which pins wording,
 * thresholds and geometry without a shell. The later ones build a real panel over a shell rig,
 * click its links and read the effect in the inbox's unread count, the panel's state and the
 * screens recorded by a callback. That callback writes into the fixture, so a panel must not
 * outlive it.
 */
#include "Views/MenuBar/MenuBarPanelView.h"

#include "Stores/MenuBarPanelState.h"
#include "Design/Theme.h"
#include "Clicks.h"
#include "Design/PillButton.h"
#include "MotionSwitch.h"
#include "Views/Notices/InboxCard.h"
#include "PixelProbe.h"
#include "ShellPictures.h"
#include "ShellRig.h"
#include "Views/MenuBar/MeterTile.h"
#include "Views/MenuBar/PanelBackground.h"
#include "Views/MenuBar/PanelLink.h"
#include "WidgetPictures.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// The label and the 0.4 fraction are fixed because the tile checks compare text alone; what varies
// is what decides that text: kind, value, unit, status and tone.
Meter meter(Meter::Kind kind, QString value, QString unit, QString status, Tone tone)
{
    Meter m;
    m.kind = kind;
    m.label = QStringLiteral("Jauge");
    m.value = std::move(value);
    m.unit = std::move(unit);
    m.status = std::move(status);
    m.tone = tone;
    m.fraction = 0.4;
    return m;
}

// The notices need both an unread count above zero and a status not yet asked for; with nothing
// unread the status shows by itself.
TEST(MenuBarPanelViewTest, TheNoticesShowUntilTheStateIsAskedFor)
{
    using Content = MenuBarPanelView::Content;
    EXPECT_EQ(MenuBarPanelView::content(1, false), Content::notices);
    EXPECT_EQ(MenuBarPanelView::content(1, true), Content::status);
    EXPECT_EQ(MenuBarPanelView::content(0, false), Content::status);
    EXPECT_EQ(MenuBarPanelView::chipText(1), QStringLiteral("1 nouvelle"));
    EXPECT_EQ(MenuBarPanelView::chipText(5), QStringLiteral("5 nouvelles"));
}

TEST(MenuBarPanelViewTest, DurationsInMinutesThenHoursAndMinutes)
{
    // Minutes after an hour take two digits and vanish at zero: 65 gives 1 h 05, 600 gives 10 h. A
    // negative duration keeps one leading sign, so -60 reads -1 h. The spaces are non-breaking,
    // and an ordinary space would fail the comparison.
    const std::pair<int, const char*> cases[] = {
        {0, "0\u00A0min"},        {59, "59\u00A0min"},         {60, "1\u00A0h"},   {65, "1\u00A0h\u00A005"},
        {125, "2\u00A0h\u00A005"}, {600, "10\u00A0h"},          {-60, "-1\u00A0h"}, {-59, "-59\u00A0min"},
    };
    for (const auto& [minutes, text] : cases)
        EXPECT_EQ(MenuBarPanelView::duration(minutes), QString::fromUtf8(text)) << minutes;
}

TEST(MenuBarPanelViewTest, TheBatteryLineGivesTheTimeLeftOrTheAdvices)
{
    BatteryStatus battery;
    battery.onBattery = true;
    battery.percent = 42;
    // No remaining time is set yet, so the line falls back on the number of advices, with its own
    // sentence for zero and a singular for one.
    EXPECT_EQ(MenuBarPanelView::batteryDetail(battery, 0), QStringLiteral("Votre ordinateur est déjà économe"));
    EXPECT_EQ(MenuBarPanelView::batteryDetail(battery, 1), QStringLiteral("1 conseil d'économie"));
    EXPECT_EQ(MenuBarPanelView::batteryDetail(battery, 3), QStringLiteral("3 conseils d'économie"));
    EXPECT_EQ(MenuBarPanelView::batteryTimeLeft(battery), QString());
    battery.minutesRemaining = 125;
    // A known time wins over the three advices: 125 minutes is 2 × 60 + 5.
    EXPECT_EQ(MenuBarPanelView::batteryDetail(battery, 3), QStringLiteral("2\u00A0h\u00A005 restantes"));
    EXPECT_EQ(MenuBarPanelView::batteryTimeLeft(battery), QStringLiteral("2\u00A0h\u00A005 restantes"));
    // The low limit is inclusive: 20 % is low, 21 % is not.
    battery.percent = 20;
    EXPECT_TRUE(MenuBarPanelView::isLow(battery));
    battery.percent = 21;
    EXPECT_FALSE(MenuBarPanelView::isLow(battery));
}

TEST(MenuBarPanelViewTest, TheFourthRowIsTheBatteryOnBatteryElseABusyEnoughApp)
{
    SystemSnapshot snapshot;
    AppUsage app;
    app.name = QStringLiteral("Safari");
    app.cpu = 0.6;
    snapshot.apps = {app};
    // An app at 0.6 is too quiet for a row, while 1.0 is enough.
    EXPECT_EQ(MenuBarPanelView::row(snapshot), MenuBarPanelView::Row::none);
    snapshot.apps[0].cpu = 1.0;
    EXPECT_EQ(MenuBarPanelView::row(snapshot), MenuBarPanelView::Row::mostActive);
    snapshot.battery = BatteryStatus{};
    EXPECT_EQ(MenuBarPanelView::row(snapshot), MenuBarPanelView::Row::mostActive) << "on the mains";
    snapshot.battery->onBattery = true;
    // Even an app at 90 gives way to the battery once the computer runs on it.
    snapshot.apps[0].cpu = 90;
    EXPECT_EQ(MenuBarPanelView::row(snapshot), MenuBarPanelView::Row::battery);

    SystemSnapshot fluid;
    EXPECT_EQ(MenuBarPanelView::explanation(fluid), QStringLiteral("Rien à faire pour l'instant."));
    fluid.state = MachineState::loaded;
    EXPECT_EQ(MenuBarPanelView::explanation(fluid), QStringLiteral("Votre ordinateur est très sollicité."));
    // The state is still loaded here, so this shows that a waiting suggestion takes precedence
    // over the load sentence.
    fluid.suggestions = {app};
    EXPECT_EQ(MenuBarPanelView::explanation(fluid), QStringLiteral("Une solution vous attend dans Sorvel."));
}

TEST(MenuBarPanelViewTest, EachTileHasItsFigureAndItsSecondaryText)
{
    struct Case {
        Meter meter;
        QString figure;
        QString secondary;
    };
    // The same "Élevé" status is dropped under an ok tone and shown in lower case under a warning.
    // Memory loses the "Go" of its unit, already present in the figure, and heat takes its status
    // as the figure in place of its value.
    const Case cases[] = {
        {meter(Meter::Kind::cpu, "23\u00A0%", "utilisé", "Élevé", Tone::ok), "23\u00A0%", ""},
        {meter(Meter::Kind::cpu, "93\u00A0%", "utilisé", "Élevé", Tone::warn), "93\u00A0%", "élevé"},
        {meter(Meter::Kind::memory, "9,2\u00A0Go", "sur 16\u00A0Go", "", Tone::ok), "9,2\u00A0Go", "sur 16"},
        {meter(Meter::Kind::disk, "120\u00A0Go", "libres", "", Tone::ok), "120\u00A0Go", "libres"},
        {meter(Meter::Kind::disk, "120\u00A0Go", "", "", Tone::ok), "120\u00A0Go", ""},
        {meter(Meter::Kind::heat, "Rien à signaler", "", "Normale", Tone::ok), "Normale", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MeterTile::mainFigure(c.meter), c.figure);
        EXPECT_EQ(MeterTile::secondaryText(c.meter), c.secondary);
        MeterTile tile(c.meter);
        // A tile with nothing secondary to say must have no label at all, rather than an empty
        // one; both sides of the comparison have to agree in every case.
        EXPECT_EQ(tile.secondaryLabel() == nullptr, c.secondary.isEmpty()) << "no empty text";
    }
}

TEST(MenuBarPanelViewTest, TheHalosFollowThePanelsSize)
{
    // Centres may lie outside the panel: for 364 by 500, the second is 12 past the right edge and
    // the third 44 left of the left edge and 77 below the bottom.
    const auto centres = PanelBackground::haloCentres({364, 500});
    EXPECT_EQ(centres[0], QPointF(82, 148));
    EXPECT_EQ(centres[1], QPointF(376, 334));
    EXPECT_EQ(centres[2], QPointF(-44, 577));
}

// Each test gets a fresh rig, state and record of opened screens, so a click in one test can't
// count in another.
class PanelViewTest : public ::testing::Test {
protected:
    ShellRig shell;
    MotionSwitch motion{false};
    MenuBarPanelState state;
    std::vector<Screen> opened;
    int mains = 0;

    std::unique_ptr<MenuBarPanelView> make()
    {
        MenuBarPanelView::Callbacks callbacks;
        callbacks.openMain = [this] { ++mains; };
        callbacks.open = [this](Screen s) { opened.push_back(s); };
        auto view = std::make_unique<MenuBarPanelView>(shell.rig.monitor, shell.inbox, state, shell.clock, callbacks);
        // The panel takes its preferred size before it shows, the same size the pictures are
        // rendered at, so widget geometry and image positions agree.
        view->resize(view->sizeHint());
        view->show();
        return view;
    }

    PanelLink* link(QWidget& view, const QString& text)
    {
        // The search goes through nested children too and skips hidden links. Visibility depends
        // on the panel being shown, which make() has already done; the result is null when no
        // visible link has that text.
        for (PanelLink* l : view.findChildren<PanelLink*>()) {
            if (l->text() == text && l->isVisible())
                return l;
        }
        return nullptr;
    }
};

TEST_F(PanelViewTest, BeforeTheFirstSampleTheStatusWaits)
{
    auto view = make();
    EXPECT_EQ(view->width(), 364);
    const QImage image = WidgetPictures::render(*view, Qt::transparent, view->sizeHint());
    ShellPictures::save(image, "menubar", "panel-first-sample");
    bool waiting = false;
    for (QLabel* label : view->findChildren<QLabel*>())
        waiting = waiting || label->text() == QStringLiteral("Première mesure en cours…");
    EXPECT_TRUE(waiting);
    // The black "Ouvrir Sorvel" pill, and the links 36 pt high.
    const QRect open = view->openButton()->geometry();
    EXPECT_EQ(open.height(), 48);
    // The probe sits 14 above the centre of a pill 48 high, about 9 below its top edge, to read
    // the fill away from the middle line.
    EXPECT_LT(PixelProbe::colorAt(image, QPointF(open.center().x(), open.center().y() - 14)).lightness(), 80);
    PanelLink* settings = link(*view, QStringLiteral("Réglages"));
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->height(), 36);
    EXPECT_FALSE(settings->isEnabled()) << "the settings have no page yet";
}

TEST_F(PanelViewTest, StateOfTheComputerMarksEverythingReadAndSwitchesToTheStatus)
{
    // Moving the clock a minute before each notice gives the five distinct times, and each index
    // becomes a different kind.
    for (int i = 0; i < 5; ++i) {
        shell.clock.wall = shell.clock.wall.addSecs(60);
        shell.addNotice(InboxItem::Kind(i), QStringLiteral("Avis %1").arg(i));
    }
    auto view = make();
    EXPECT_EQ(view->shownContent(), MenuBarPanelView::Content::notices);
    // Five notices are unread, yet the panel holds three cards.
    EXPECT_EQ(view->findChildren<InboxCard*>().size(), 3);
    ShellPictures::save(WidgetPictures::render(*view, Qt::transparent, view->sizeHint()), "menubar",
                        "panel-five-notices");

    Clicks::click(link(*view, QStringLiteral("État de l'ordinateur")));
    QCoreApplication::processEvents();
    // Either a zero unread count or the request for the status would be enough to switch the
    // content, so both are checked separately from the content itself.
    EXPECT_EQ(shell.inbox.unreadCount(), 0);
    EXPECT_TRUE(state.showStatus());
    EXPECT_EQ(view->shownContent(), MenuBarPanelView::Content::status);
}

TEST_F(PanelViewTest, AllNoticesOpensTheNoticesScreen)
{
    shell.addNotice(InboxItem::Kind::heat, QStringLiteral("Chaleur"));
    auto view = make();
    Clicks::click(link(*view, QStringLiteral("Toutes les notifications")));
    EXPECT_EQ(shell.inbox.unreadCount(), 0);
    // Comparing the whole list also proves that the click opened a single screen.
    EXPECT_EQ(opened, std::vector{Screen::notifications});
}

} // namespace
