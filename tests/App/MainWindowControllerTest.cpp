/*
 * Pins down how the main window reacts to clicks, edges, closing and the passage of time. The
 * first three tests call static functions with plain values and need no window. The others build a
 * controller on the shell rig's stores, act on it or its window where needed, then read the result
 * from the window, the monitor's interface flag, the root view's page or the saved defaults. Time
 * moves when a test advances the rig's timers, so the delays for releasing a page and saving the
 * frame pass without waiting.
 */
#include "App/MainWindowController.h"

#include "Clicks.h"
#include "FakeDesktopSettings.h"
#include "MotionSwitch.h"
#include "ShellRig.h"
#include "Views/Shell/RootView.h"

#include <QApplication>
#include <QCloseEvent>

#include <gtest/gtest.h>

namespace {

TEST(MainWindowControllerTest, TheTitleZoneIsTheTopStripRightOfTheSidebar)
{
    struct Case {
        QPointF position;
        int clicks;
        bool modal;
        bool expected;
    };
    // Neighbouring values fix the limits: y 64 is inside and 65 outside, x 260 is inside and 259
    // outside. The count has to be exactly two, so a third click does not fire the action again,
    // and a modal blocks a point that would otherwise pass.
    const Case cases[] = {
        {{300, 64}, 2, false, true},  {{300, 65}, 2, false, false}, {{259, 10}, 2, false, false},
        {{260, 10}, 2, false, true},  {{300, 10}, 3, false, false}, {{300, 10}, 1, false, false},
        {{300, 10}, 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1,%2 x%3").arg(c.position.x()).arg(c.position.y()).arg(c.clicks).toStdString());
        EXPECT_EQ(MainWindowController::isTitleDoubleClick(c.position, c.clicks, c.modal), c.expected);
    }
}

// An absent setting or an unmatched value gives zoom, so the title bar still responds on a desktop
// that says nothing. Full screen gives none where the same absent setting would otherwise zoom.
TEST(MainWindowControllerTest, TheDesktopsSettingChoosesTheTitleBarAction)
{
    using Action = MainWindowController::TitleAction;
    EXPECT_EQ(MainWindowController::titleAction(std::nullopt, false), Action::zoom);
    EXPECT_EQ(MainWindowController::titleAction(QStringLiteral("Minimize"), false), Action::minimize);
    EXPECT_EQ(MainWindowController::titleAction(QStringLiteral("None"), false), Action::none);
    EXPECT_EQ(MainWindowController::titleAction(QStringLiteral("minimize"), false), Action::zoom) << "case counts";
    EXPECT_EQ(MainWindowController::titleAction(QStringLiteral("Maximize"), false), Action::zoom);
    EXPECT_EQ(MainWindowController::titleAction(std::nullopt, true), Action::none) << "full screen";
}

TEST(MainWindowControllerTest, TheEdgesResizeAndTheRestMoves)
{
    const QSize size(1240, 860);
    // On a 1240 by 860 window, 4 pixels from the right and 5 from the bottom still resize, while 6
    // in from the top left corner already counts as inside. Near a corner both edges come back
    // together, as a diagonal resize needs.
    EXPECT_EQ(MainWindowController::edgesAt({3, 3}, size), Qt::TopEdge | Qt::LeftEdge);
    EXPECT_EQ(MainWindowController::edgesAt({1236, 400}, size), Qt::RightEdge);
    EXPECT_EQ(MainWindowController::edgesAt({600, 855}, size), Qt::BottomEdge);
    EXPECT_EQ(MainWindowController::edgesAt({6, 6}, size), Qt::Edges());
    EXPECT_EQ(MainWindowController::edgesAt({600, 400}, size), Qt::Edges());
}

class MainWindowTest : public ::testing::Test {
protected:
    // Members are built before the test body and destroyed after it, so the stores, timers and
    // settings outlive the controller, which is a local of the test.
    ShellRig shell;
    MotionSwitch motion{false};
    FakeDesktopSettings desktop;

    // The window's root on the shell's stores, no page built.
    RootView* root() { return new RootView(shell.window(), ShellRig::everyScreen({}), {}); }
};

TEST_F(MainWindowTest, TheWindowFollowsTheInterfaceFlag)
{
    MainWindowController controller(root(), shell.rig.monitor, shell.timers, shell.rig.defaults, desktop);
    QWidget* window = controller.window();
    EXPECT_FALSE(window->isVisible()) << "built, not shown";
    EXPECT_EQ(window->size(), QSize(1240, 860));
    EXPECT_EQ(window->minimumSize(), QSize(980, 700));
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);

    struct Step {
        const char* what;
        std::function<void()> act;
        bool visible;
    };
    // The steps run in order on one window, each starting from the state the last one left, so
    // reordering them changes what is tested.
    const Step steps[] = {
        {"present", [&] { controller.present(); }, true},
        {"minimise", [&] { window->showMinimized(); }, false},
        {"restore", [&] { window->showNormal(); }, true},
        {"close", [&] { window->close(); }, false},
        {"present again", [&] { controller.present(); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        // Window state changes can arrive as events, so the queue is drained before the flag is
        // read.
        QCoreApplication::processEvents();
        EXPECT_EQ(shell.rig.monitor.isUIVisible(), step.visible);
    }
    EXPECT_TRUE(window->isVisible()) << "closing hid the same window";
}

// A window kept closed a while lets its page go and builds it again, in place, when it opens; a
// minimised one, or one opened again in time, keeps its page.
TEST_F(MainWindowTest, AClosedWindowLetsItsPageGoAndBuildsItAgainWhenItOpens)
{
    int built = 0;
    // The counting builder tells a page that was built again from one that was kept. The counter
    // is declared before the controller because the builder holds a reference to it.
    RootView::Pages pages = ShellRig::everyScreen({{Screen::home, [&built]() -> QWidget* {
        ++built;
        return new QWidget;
    }}});
    MainWindowController controller(new RootView(shell.window(), std::move(pages), {}), shell.rig.monitor, shell.timers,
                                    shell.rig.defaults, desktop);
    controller.present();
    ASSERT_EQ(built, 1);
    QWidget* window = controller.window();

    window->showMinimized();
    QCoreApplication::processEvents();
    shell.timers.advance(MainWindowController::pageReleaseDelay);
    window->showNormal();
    EXPECT_NE(controller.rootView()->page(), nullptr) << "minimised, the page stays";

    window->close();
    // Half the delay is not enough to release the page, and opening the window at that point
    // leaves the count at 1.
    shell.timers.advance(MainWindowController::pageReleaseDelay / 2);
    controller.present();
    EXPECT_EQ(built, 1) << "opened again in time, the same page";

    window->close();
    shell.timers.advance(MainWindowController::pageReleaseDelay);
    // A released page leaves page() null until the next opening, so code that reaches for it while
    // the window is closed has to check.
    EXPECT_EQ(controller.rootView()->page(), nullptr);
    controller.present();
    EXPECT_EQ(built, 2);
    ASSERT_NE(controller.rootView()->page(), nullptr);
    EXPECT_TRUE(controller.rootView()->page()->isVisible()) << "in place, no transition";
    EXPECT_EQ(controller.rootView()->currentPageID(), QStringLiteral("home"));
}

TEST_F(MainWindowTest, TheFrameIsSavedOnceTheWindowStopsAndComesBackNextRun)
{
    QRect saved;
    {
        MainWindowController controller(root(), shell.rig.monitor, shell.timers, shell.rig.defaults, desktop);
        controller.present();
        controller.window()->setGeometry(100, 80, 1100, 760);
        // Moving the window writes nothing at once. The frame is stored after frameSaveDelay, so a
        // drag need not write at every step.
        EXPECT_FALSE(shell.rig.defaults.dataValue(MainWindowController::frameKey));
        shell.timers.advance(MainWindowController::frameSaveDelay);
        ASSERT_TRUE(shell.rig.defaults.dataValue(MainWindowController::frameKey));
        saved = controller.window()->geometry();
    }
    // The first controller is gone at the end of the block above, and the shared defaults carry
    // the frame over. This one is not presented, so the frame has to be restored during
    // construction.
    MainWindowController next(root(), shell.rig.monitor, shell.timers, shell.rig.defaults, desktop);
    EXPECT_EQ(next.window()->geometry(), saved);
}

TEST_F(MainWindowTest, AnUnreadableFrameLeavesTheWindowCentred)
{
    shell.rig.defaults.setData(MainWindowController::frameKey, QByteArray("not a frame"));
    MainWindowController controller(root(), shell.rig.monitor, shell.timers, shell.rig.defaults, desktop);
    EXPECT_EQ(controller.window()->size(), QSize(1240, 860));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Centres are whole pixels, so a difference of 1 is allowed for rounding.
    EXPECT_NEAR(controller.window()->geometry().center().x(), area.center().x(), 1);
}

TEST_F(MainWindowTest, ADoubleClickInTheTitleZoneDoesWhatTheDesktopSays)
{
    MainWindowController controller(root(), shell.rig.monitor, shell.timers, shell.rig.defaults, desktop);
    controller.present();
    // Set after the controller exists, so the setting has to be read at the double click and not
    // kept from construction.
    desktop.doubleClickAction = QStringLiteral("Minimize");
    controller.performTitleBarDoubleClick();
    QCoreApplication::processEvents();
    EXPECT_TRUE(controller.window()->isMinimized());
    EXPECT_FALSE(shell.rig.monitor.isUIVisible());

    // Brings the minimised window back, since the checks below expect it not to be minimised.
    controller.present();
    desktop.doubleClickAction = QStringLiteral("None");
    controller.performTitleBarDoubleClick();
    EXPECT_FALSE(controller.window()->isMinimized());
    EXPECT_FALSE(controller.window()->isMaximized());

    desktop.doubleClickAction.reset();
    controller.performTitleBarDoubleClick();
    EXPECT_TRUE(controller.window()->isMaximized()) << "no setting: zoom";
    // Zoom is a toggle: the same action on a maximised window restores it.
    controller.performTitleBarDoubleClick();
    EXPECT_FALSE(controller.window()->isMaximized());
}

} // namespace
