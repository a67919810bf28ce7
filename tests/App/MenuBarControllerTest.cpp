/*
 * Checks what the tray icon shows and how its panel opens, fills and resizes. Static functions for
 * the title, dot, tooltip and position are tested with plain values. The fixture tests put a
 * controller between the rig's monitor, preferences and inbox on one side and a fake status item
 * on the other, which records the images, symbol and tooltip it receives and passes clicks back.
 * Notices and preference changes may take one turn of the event loop to show, hence the
 * processEvents calls before many checks, while samples and the working state are expected to show
 * at once.
 */
#include "App/MenuBarController.h"

#include "AnimationDriver.h"

#include "Stores/Preferences.h"
#include "Clicks.h"
#include "Design/PillButton.h"
#include "FakeStatusItem.h"
#include "MotionSwitch.h"
#include "PixelProbe.h"
#include "ScreenPictures.h"
#include "ShellPictures.h"
#include "ShellRig.h"
#include "Views/MenuBar/MenuBarPanel.h"
#include "Views/MenuBar/MenuBarPanelView.h"
#include "Views/MenuBar/PanelLink.h"
#include "WaitUntil.h"

#include <QApplication>
#include <QLayout>

#include <gtest/gtest.h>

namespace {

SystemSnapshot snapshotAt(double cpu, MachineState state = MachineState::fluid)
{
    SystemSnapshot snapshot;
    snapshot.cpu = cpu;
    snapshot.state = state;
    return snapshot;
}

TEST(MenuBarStatusTest, TheTitleIsTheRoundedFigureWhenAskedAndKnown)
{
    // The figure is rounded to a whole number, so 7.5 gives 8 and 12.49 gives 12. It starts with a
    // space, to stand off the logo, and a no-break space holds the percent sign to it. With no
    // snapshot yet the title is empty, not zero.
    EXPECT_EQ(MenuBarController::title(true, snapshotAt(7.5)), QStringLiteral(" 8\u00A0%"));
    EXPECT_EQ(MenuBarController::title(true, snapshotAt(12.49)), QStringLiteral(" 12\u00A0%"));
    EXPECT_EQ(MenuBarController::title(true, std::nullopt), QString());
    EXPECT_EQ(MenuBarController::title(false, snapshotAt(50)), QString());
}

TEST(MenuBarStatusTest, TheDotAndTheTooltipSayTheLoadAndTheNotices)
{
    struct Case {
        int unread;
        bool loaded;
        bool working;
        bool dot;
        QString tooltip;
    };
    // The dot shows for unread notices or a loaded machine, unless work is under way, as the last
    // row has it with both present. In the tooltip unread notices win over load: 2 unread on a
    // loaded machine reads as 2 notifications, and the slowdown is named when the count is 0.
    const Case cases[] = {
        {1, false, false, true, QStringLiteral("Sorvel · 1 notification")},
        {2, true, false, true, QStringLiteral("Sorvel · 2 notifications")},
        {0, true, false, true, QStringLiteral("Sorvel · ordinateur ralenti")},
        {0, false, false, false, QStringLiteral("Sorvel · Tout va bien")},
        {3, true, true, false, QStringLiteral("Sorvel · 3 notifications")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tooltip.toStdString());
        EXPECT_EQ(MenuBarController::dotVisible(c.loaded, c.unread, c.working), c.dot);
        EXPECT_EQ(MenuBarController::tooltip(c.unread, c.loaded), c.tooltip);
    }
}

TEST(MenuBarStatusTest, ThePanelStaysOnScreenBesideItsIcon)
{
    const QRect area(0, 0, 1920, 1080);
    // The card is 364 wide and the panel adds a 24 pixel margin on both sides, so 412 in all.
    // Positions below are those of the panel, while gaps are measured from the card inside it.
    const QSize panel(364 + 48, 500);
    struct Case {
        const char* what;
        QRect icon;
        QSize size;
        QPoint expected;
    };
    // Centred under an icon at 1000, the panel starts at 1011 - 206 = 805, and y 10 puts the card
    // at 34, 10 below the icon. At the far right x is held to 1524, so the card ends at 1912, 8
    // from the screen's edge. At the far left x is -16, which puts the card at 8. When both limits
    // cannot hold, the right one wins: 2100 wide gives -164. Under a bottom tray the card ends at
    // 1046, 10 above the icon.
    const Case cases[] = {
        {"middle of a top tray", {1000, 0, 22, 24}, panel, {1011 - 206, 24 + 10 - 24}},
        {"far right", {1900, 0, 22, 24}, panel, {1920 - 412 + 24 - 8, 10}},
        {"far left", {0, 0, 22, 24}, panel, {8 - 24, 10}},
        {"wider than the screen", {1000, 0, 22, 24}, QSize(2100, 500), {1920 - 2100 + 16, 10}},
        {"bottom tray: the card ends above it", {1000, 1056, 22, 24}, panel, {805, 1056 - 10 - 500 + 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MenuBarController::panelPosition(c.icon, area, c.size, 24), c.expected);
    }
}

class MenuBarControllerTest : public ::testing::Test {
protected:
    ShellRig shell;
    MotionSwitch motion{false};
    FakeStatusItem item;
    int opened = 0;
    int quits = 0;
    bool windowVisible = false;
    std::optional<Screen> openedScreen;

    // Tests build the controller themselves so that they can first set up the item, the inbox or
    // the preferences it starts from. The commands capture the fixture, which outlives the
    // controller local to the test.
    std::unique_ptr<MenuBarController> make()
    {
        MenuBarController::Commands commands;
        commands.openMain = [this] { ++opened; };
        commands.openScreen = [this](Screen s) { openedScreen = s; };
        commands.quit = [this] { ++quits; };
        commands.windowVisible = [this] { return windowVisible; };
        // The icon is at the top and away from both sides, so the panel opens below it without
        // being pushed back from an edge.
        item.geometry = QRect(600, 0, 22, 24);
        return std::make_unique<MenuBarController>(shell.rig.monitor, shell.rig.preferences, shell.inbox, item,
                                                   shell.clock, commands);
    }
};

TEST_F(MenuBarControllerTest, AClickTogglesThePanelAndOpeningMarksTheInterfaceVisible)
{
    auto controller = make();
    EXPECT_TRUE(item.shown);
    EXPECT_EQ(item.toolTip, QStringLiteral("Sorvel · Tout va bien"));
    item.click();
    ASSERT_TRUE(controller->isPanelOpen());
    EXPECT_TRUE(shell.rig.monitor.isUIVisible());
    MenuBarPanel* panel = controller->panel();
    EXPECT_EQ(panel->view()->width(), 364);
    EXPECT_EQ(panel->width(), 364 + 48);
    EXPECT_EQ(panel->y() + 24, 24 + 10) << "the card's top 10 below the icon";

    item.click();
    EXPECT_FALSE(controller->isPanelOpen());
    // The flag drops because windowVisible answers false here; closing the panel alone does not
    // decide it.
    EXPECT_FALSE(shell.rig.monitor.isUIVisible());

    // Escape closes it; with the main window in view the flag stays on.
    windowVisible = true;
    item.click();
    Clicks::key(panel, Qt::Key_Escape);
    EXPECT_FALSE(controller->isPanelOpen());
    EXPECT_TRUE(shell.rig.monitor.isUIVisible());
}

TEST_F(MenuBarControllerTest, OpenMainClosesFirstButQuitDoesNot)
{
    auto controller = make();
    controller->showPanel();
    auto* view = static_cast<MenuBarPanelView*>(controller->panel()->view());
    ASSERT_NE(view->openButton(), nullptr);
    Clicks::click(view->openButton());
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(controller->isPanelOpen());

    controller->showPanel();
    QList<QAbstractButton*> buttons = controller->panel()->findChildren<QAbstractButton*>();
    // Quit is found by its visible label, so a change of wording has to be made here too.
    auto quit = std::find_if(buttons.begin(), buttons.end(),
                             [](QAbstractButton* b) { return b->text() == QStringLiteral("Quitter Sorvel"); });
    ASSERT_NE(quit, buttons.end());
    Clicks::click(*quit);
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(controller->isPanelOpen());
}

TEST_F(MenuBarControllerTest, TurningTheIconOffHidesItAndClosesThePanel)
{
    auto controller = make();
    controller->showPanel();
    shell.rig.preferences.setShowMenuBarIcon(false);
    EXPECT_FALSE(item.shown);
    EXPECT_FALSE(controller->isPanelOpen());
    // The icon comes back but the panel does not: it was closed, not just hidden along with the
    // icon.
    shell.rig.preferences.setShowMenuBarIcon(true);
    EXPECT_TRUE(item.shown);
    EXPECT_FALSE(controller->isPanelOpen());
}

TEST_F(MenuBarControllerTest, ANoticeResizesThePanelOneTurnLaterKeepingItsTop)
{
    // Added before the controller is made, so the panel opens straight on its notices.
    shell.addNotice(InboxItem::Kind::disk, QStringLiteral("Disque presque plein"));
    auto controller = make();
    controller->showPanel();
    auto* view = static_cast<MenuBarPanelView*>(controller->panel()->view());
    EXPECT_EQ(view->shownContent(), MenuBarPanelView::Content::notices);
    const int top = controller->panel()->y();
    const int height = controller->panel()->height();
    const QImage notices = controller->panel()->grab().toImage();
    ShellPictures::save(notices, "menubar", "panel-notices");

    shell.inbox.markAllRead();
    // The height is read twice on purpose, before and after the event loop runs. Content and size
    // change together on the next turn, and the top edge stays put while the height changes.
    EXPECT_EQ(controller->panel()->height(), height) << "not before the next turn";
    QCoreApplication::processEvents();
    EXPECT_EQ(view->shownContent(), MenuBarPanelView::Content::status);
    EXPECT_NE(controller->panel()->height(), height);
    EXPECT_EQ(controller->panel()->y(), top);
}

TEST_F(MenuBarControllerTest, ThePanelHoldsItsWholeContentAfterEveryChange)
{
    for (bool compositor : {true, false}) {
        SCOPED_TRACE(compositor);
        // Has to be set before make() and showPanel(), as it decides whether the panel has a
        // margin round its card or is cut to it.
        item.compositor = compositor;
        ASSERT_TRUE(shell.rig.sample());
        // A title and a body that each need two lines at the panel's width.
        shell.inbox.add(InboxItem::Kind::startup, QStringLiteral("Démarrage plus lent que nécessaire"),
                        QStringLiteral("2 apps s'ouvrent au démarrage sans que vous en ayez besoin : les retirer "
                                       "rend l'ouverture de session plus rapide."),
                        0);
        auto controller = make();
        controller->showPanel();
        MenuBarPanel* panel = controller->panel();
        MenuBarPanelView* view = panel->view();
        const auto holdsItAll = [&] {
            // A rebuild may still be queued, so the sizes are compared after a turn of the event
            // loop.
            QCoreApplication::processEvents();
            EXPECT_EQ(panel->height(), view->height() + 2 * panel->contentMargin()) << "no ledge under the card";
            EXPECT_EQ(ScreenPictures::textFaults(*view, view->geometry()), QStringList());
        };
        ASSERT_EQ(view->shownContent(), MenuBarPanelView::Content::notices);
        holdsItAll();
        if (!compositor)
            ShellPictures::save(panel->grab().toImage(), "menubar", "panel-long-notice");

        PanelLink* status = nullptr;
        // Keeps the last visible link whose text starts this way. Hidden links are passed over,
        // and with no match the pointer stays null and the assertion below stops the test.
        for (PanelLink* link : view->findChildren<PanelLink*>())
            status = link->isVisible() && link->text().startsWith(QStringLiteral("État d")) ? link : status;
        ASSERT_NE(status, nullptr);
        Clicks::click(status);
        ASSERT_EQ(view->shownContent(), MenuBarPanelView::Content::status);
        holdsItAll();
        const int switched = panel->height();
        EXPECT_GT(switched, 300) << "the meters, the button and the links, not a strip";
        if (!compositor)
            ShellPictures::save(panel->grab().toImage(), "menubar", "panel-after-status-link");

        controller->closePanel();
        // Opening the panel afresh has to give the same height as switching content while it was
        // open, so a size left over from the taller or shorter content would show up here.
        controller->showPanel();
        holdsItAll();
        EXPECT_EQ(panel->height(), switched) << "as tall as the state opened directly";
        if (!compositor) {
            // 182 is the middle of the 364 wide card. A point 3 above the bottom edge lies inside
            // the mask if it was cut again for the present height; one left from a shorter card
            // would miss it.
            EXPECT_TRUE(panel->mask().contains(QPoint(182, panel->height() - 3))) << "cut to the new card";
            EXPECT_FALSE(panel->mask().contains(QPoint(1, panel->height() - 2))) << "its rounded corner";
        }
    }
}

TEST_F(MenuBarControllerTest, AClosedPanelWaitsForItsNextOpeningToCatchUp)
{
    auto controller = make();
    controller->showPanel();
    MenuBarPanelView* view = controller->panel()->view();
    // The first row serves as a mark of identity: a rebuild replaces the widget, so a different
    // pointer means new content. The saved pointer is compared and not dereferenced, as its widget
    // may be gone by then.
    auto firstRow = [&] { return view->layout()->itemAt(0)->widget(); };
    ASSERT_EQ(view->shownContent(), MenuBarPanelView::Content::status);
    const int statusHeight = controller->panel()->height();
    controller->closePanel();
    const QWidget* row = firstRow();

    // Both a sample and a notice arrive while the panel is closed, so neither route may touch the
    // view.
    ASSERT_TRUE(shell.rig.sample());
    shell.addNotice(InboxItem::Kind::disk, QStringLiteral("Disque presque plein"));
    QCoreApplication::processEvents();
    EXPECT_EQ(firstRow(), row) << "nothing rebuilt while closed";
    EXPECT_EQ(view->shownContent(), MenuBarPanelView::Content::status);

    controller->showPanel();
    EXPECT_EQ(view->shownContent(), MenuBarPanelView::Content::notices);
    EXPECT_NE(controller->panel()->height(), statusHeight) << "sized to what it now shows";
    EXPECT_EQ(controller->panel()->height(), view->height() + 2 * controller->panel()->contentMargin());

    // Open, it follows every sample at once.
    row = firstRow();
    ASSERT_TRUE(shell.rig.sample());
    // No event loop turn comes between the sample and this check, unlike a notice, which waits for
    // one.
    EXPECT_NE(firstRow(), row);
}

TEST_F(MenuBarControllerTest, TheImageIsRedrawnOnlyWhenWhatItShowsChanges)
{
    auto controller = make();
    const int first = item.imageCount;
    // Construction alone draws the icon once, and the later counts are taken from there.
    EXPECT_EQ(first, 1);
    ASSERT_TRUE(shell.rig.sample());
    EXPECT_EQ(item.imageCount, first) << "a fluid sample changes nothing on the icon";
    shell.addNotice(InboxItem::Kind::heat, QStringLiteral("Chaleur"));
    QCoreApplication::processEvents();
    // One notice costs one image, though both the dot and the tooltip change.
    EXPECT_EQ(item.imageCount, first + 1);
    EXPECT_EQ(item.toolTip, QStringLiteral("Sorvel · 1 notification"));
    const QRectF dot = TrayIconPainter::dotRect(item.size);
    EXPECT_EQ(item.image.pixelColor(dot.center().toPoint()), TrayIconPainter::dotColor);
    ShellPictures::save(item.image.scaled(88, 88), "menubar", "tray-dot");

    // The sample taken above matters here: title() is empty without a snapshot, and the icon would
    // have no figure to add.
    shell.rig.preferences.setShowCPUInMenuBar(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(item.imageCount, first + 2);
    ShellPictures::save(item.image.scaled(88, 88), "menubar", "tray-figure");
}

TEST_F(MenuBarControllerTest, TheLogoGoesByNameForThePanelToInkAndOnlyAFigureOrTheRingAsAnImage)
{
    item.symbols = true;
    auto controller = make();
    ASSERT_TRUE(shell.rig.sample());
    // The flag sent with the symbol says whether the status dot shows: false at rest, true once a
    // notice is unread.
    EXPECT_EQ(item.symbol, std::optional(false));
    EXPECT_EQ(item.imageCount, 0) << "no picture where the panel can draw the symbol in its own ink";
    shell.addNotice(InboxItem::Kind::heat, QStringLiteral("Chaleur"));
    QCoreApplication::processEvents();
    EXPECT_EQ(item.symbol, std::optional(true)) << "the status dot shows";

    shell.rig.preferences.setShowCPUInMenuBar(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(item.imageCount, 1) << "a figure only the app can draw";
    controller->setWorking(true);
    // The ring is drawn as soon as work starts, with no event loop turn in between, and needs an
    // image even on a panel that takes symbols.
    EXPECT_EQ(item.imageCount, 2) << "nor the turning ring";
    // Both reasons for an image have to go before the symbol can return. The notice is still
    // unread, so it comes back with its dot.
    shell.rig.preferences.setShowCPUInMenuBar(false);
    controller->setWorking(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(item.symbol, std::optional(true));
    EXPECT_TRUE(item.image.isNull()) << "the symbol by name again";
}

TEST_F(MenuBarControllerTest, WhileWorkingTheRingTurnsInPlaceOfTheLogoAndTheDotHides)
{
    // Declared before the controller so that the ring's animation is moved by hand from its start
    // and is still driven until the controller is gone.
    AnimationDriver driver;
    auto controller = make();
    shell.addNotice(InboxItem::Kind::heat, QStringLiteral("Chaleur"));
    QCoreApplication::processEvents();
    const QImage resting = item.image;
    const QPoint dot = TrayIconPainter::dotRect(item.size).center().toPoint();
    ASSERT_EQ(resting.pixelColor(dot), TrayIconPainter::dotColor);

    controller->setWorking(true);
    EXPECT_TRUE(controller->isWorking());
    EXPECT_NE(item.image.pixelColor(dot), TrayIconPainter::dotColor) << "working hides the dot";
    // Describes the expected picture by hand. Size, pixel ratio and ink are taken from the item
    // because the images are compared whole, and a difference in one of them would fail the test.
    // Dot and figure are left at their defaults.
    TrayIconPainter::Look frame;
    frame.size = item.size;
    frame.dpr = item.image.devicePixelRatio();
    frame.ink = item.inkColor();
    frame.spinnerFrame = 0;
    EXPECT_EQ(item.image, TrayIconPainter::image(frame));
    ShellPictures::save(item.image.scaled(88, 88), "menubar", "tray-working");
    const QImage first = item.image;

    // One turn at the animation's pace: a new image per frame of the ring, not per animation tick.
    const int before = item.imageCount;
    for (int ms = 0; ms < 1100; ms += 10)
        driver.advance(10);
    // 110 ticks of 10 ms make one turn of 1100 ms. An image per tick would give about 110, an
    // image per frame gives spinnerFrames; one more or less is allowed for where the ticks fall
    // against the frame limits.
    EXPECT_GE(item.imageCount - before, TrayIconPainter::spinnerFrames - 1);
    EXPECT_LE(item.imageCount - before, TrayIconPainter::spinnerFrames + 1);
    // After a full turn the ring can look just as it did at the start, so it moves on by about
    // three frames before being compared with the first image.
    driver.advance(1100 / TrayIconPainter::spinnerFrames * 3);
    EXPECT_NE(item.image, first) << "the ring has turned";

    controller->setWorking(false);
    // The notice stayed unread during the work, so the image has to match the earlier one whole,
    // dot included.
    EXPECT_EQ(item.image, resting) << "the logo and its dot come back";
    const int stopped = item.imageCount;
    driver.advance(500);
    EXPECT_EQ(item.imageCount, stopped) << "nothing turns once the work is over";
}

TEST_F(MenuBarControllerTest, WithoutACompositorThePanelIsCutToItsCard)
{
    item.compositor = false;
    auto controller = make();
    controller->showPanel();
    MenuBarPanel* panel = controller->panel();
    // With no compositor there is no margin round the card, so the panel is 364 wide and not 412.
    // The window is opaque, and the mask is what gives it rounded corners.
    EXPECT_EQ(panel->width(), 364);
    EXPECT_FALSE(panel->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_FALSE(panel->mask().contains(QPoint(0, 0))) << "the rounded corner is outside";
    EXPECT_TRUE(panel->mask().contains(QPoint(182, 100)));
}

} // namespace
