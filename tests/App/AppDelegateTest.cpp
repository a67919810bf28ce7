#include "App/AppDelegate.h"

#include "Actions/StuckAppCenter.h"
#include "App/AlertWatcher.h"
#include "App/AppMenu.h"
#include "App/MainWindowController.h"
#include "App/MenuBarController.h"
#include "App/Router.h"
#include "App/UnsupportedController.h"
#include "App/Updater.h"
#include "FakeActivity.h"
#include "FakeApps.h"
#include "FakeBundleInfo.h"
#include "FakeClock.h"
#include "FakeDesktopSettings.h"
#include "FakeMachineIdentity.h"
#include "FakeNotificationCenter.h"
#include "FakeStatusItem.h"
#include "FakeTimers.h"
#include "FakeWorkspace.h"
#include "MemoryDefaults.h"
#include "MotionSwitch.h"
#include "Platform/TerminationSignals.h"
#include "ReliefRig.h"
#include "System/HangDetector.h"
#include "TempAppFiles.h"
#include "WaitUntil.h"

#include <QAction>
#include <QTimer>
#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The whole platform on fakes, and a monitor that reads an empty machine.
class AppDelegateTest : public ::testing::Test {
protected:
    MotionSwitch motion{false};
    FakeClock clock;
    FakeTimers timers{clock};
    MemoryDefaults defaults;
    FakeApps apps;
    TempAppFiles files;
    FakeNotificationCenter notifications;
    FakeMachineIdentity identity;
    FakeBundleInfo bundle;
    FakeDesktopSettings desktop;
    TerminationSignals termination;
    FakeWorkspace workspace;
    FakeStatusItem statusItem;
    std::atomic<int> reads = 0;

    void SetUp() override
    {
        identity.version.macOS.reset(); // this build's own system
        bundle.values[QStringLiteral("LSMinimumSystemVersion")] = QStringLiteral("13.0");
    }
    void TearDown() override { QApplication::setQuitOnLastWindowClosed(true); }

    std::unique_ptr<AppDelegate> make(QStringList arguments = {})
    {
        AppDelegate::Platform platform{clock,    timers,    defaults, apps,     files,      notifications, identity,
                                       bundle,   desktop,   termination, workspace, statusItem, {}};
        return std::make_unique<AppDelegate>(
            platform,
            [this] {
                ++reads;
                return SystemMonitor::Reading{};
            },
            arguments);
    }
};

TEST_F(AppDelegateTest, AnUnsupportedSystemGetsOnlyItsWindow)
{
    identity.version.macOS = OperatingSystemVersion{12, 7, 6};
    auto delegate = make();
    delegate->launch();
    ASSERT_NE(delegate->unsupportedWindow(), nullptr);
    EXPECT_TRUE(delegate->unsupportedWindow()->window()->isVisible());
    EXPECT_EQ(delegate->unsupportedWindow()->window()->size(), QSize(760, 600));
    EXPECT_TRUE(QApplication::quitOnLastWindowClosed()) << "closing it ends the app";
    EXPECT_NE(delegate->menu(), nullptr) << "the menu is there all the same";
    EXPECT_EQ(delegate->mainWindow(), nullptr);
    EXPECT_EQ(delegate->menuBar(), nullptr);
    EXPECT_EQ(delegate->alertWatcher(), nullptr);
    EXPECT_FALSE(statusItem.shown);
    QCoreApplication::processEvents();
    EXPECT_EQ(reads, 0) << "nothing samples";
}

TEST_F(AppDelegateTest, ASupportedLaunchStartsTheWatchAndOpensTheWindow)
{
    auto delegate = make();
    delegate->launch();
    EXPECT_EQ(delegate->unsupportedWindow(), nullptr);
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed()) << "closing the window leaves the app watching";
    EXPECT_NE(delegate->alertWatcher(), nullptr);
    ASSERT_NE(delegate->menuBar(), nullptr);
    EXPECT_TRUE(statusItem.shown);
    ASSERT_NE(delegate->mainWindow(), nullptr);
    EXPECT_TRUE(delegate->mainWindow()->window()->isVisible());
    EXPECT_TRUE(delegate->monitor().isUIVisible());
    EXPECT_TRUE(waitUntil([&] { return delegate->monitor().sampleCount() >= 1; }));
    // The menu's window commands sit on the window; the settings have no page yet.
    EXPECT_TRUE(delegate->mainWindow()->window()->actions().contains(delegate->menu()->action("Quitter Sorvel")));
    EXPECT_FALSE(delegate->menu()->action(QStringLiteral("Réglages…"))->isEnabled());
    EXPECT_FALSE(delegate->menu()->action(QStringLiteral("Rechercher les mises à jour…"))->isEnabled());
    EXPECT_FALSE(delegate->menu()->action(QStringLiteral("Masquer les autres"))->isEnabled());

    // Closed, the window leaves the app running; a reopen brings it back.
    delegate->mainWindow()->window()->close();
    EXPECT_FALSE(AppDelegate::hasVisibleWindows());
    delegate->reopen();
    EXPECT_TRUE(delegate->mainWindow()->window()->isVisible());
    // Minimised counts as not in view.
    delegate->mainWindow()->window()->showMinimized();
    QCoreApplication::processEvents();
    EXPECT_FALSE(AppDelegate::hasVisibleWindows());
    delegate->reopen();
    QCoreApplication::processEvents();
    EXPECT_FALSE(delegate->mainWindow()->window()->isMinimized());
    EXPECT_TRUE(AppDelegate::hasVisibleWindows());
    delegate->reopen();
    EXPECT_TRUE(delegate->mainWindow()->window()->isVisible());
}

TEST_F(AppDelegateTest, ANotificationClickOpensItsScreenOnTheNextTurn)
{
    auto delegate = make();
    delegate->launch();
    delegate->mainWindow()->window()->close();
    struct Case {
        QString identifier;
        Screen screen;
    };
    const Case cases[] = {
        {QStringLiteral("sorvel.battery"), Screen::battery},
        {QStringLiteral("sorvel.heat"), Screen::health},
        {QStringLiteral("sorvel.slowdown"), Screen::home},
        {QStringLiteral("autre"), Screen::home},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier.toStdString());
        delegate->router().setScreen(Screen::live);
        notifications.click(c.identifier);
        EXPECT_EQ(delegate->router().screen(), Screen::live) << "not at once";
        QCoreApplication::processEvents();
        EXPECT_EQ(delegate->router().screen(), c.screen);
        EXPECT_TRUE(delegate->mainWindow()->window()->isVisible());
        delegate->mainWindow()->window()->close();
    }
    // A stuck app's notification opens nothing without a centre, or once no app is shown as stuck;
    // while one is, it takes the centre's own way to the window.
    notifications.click(QStringLiteral("sorvel.stuck"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(delegate->mainWindow()->window()->isVisible());

    ReliefRig relief;
    FakeActivity activity;
    HangDetector hangs{activity};
    FakeNotificationCenter stuckNotices;
    StuckAppCenter center{relief.actions, hangs, stuckNotices, [] { return false; }};
    int shown = 0;
    center.setShowMainWindow([&] { ++shown; });
    delegate->setStuckCenter(&center);
    delegate->router().setScreen(Screen::live);
    notifications.click(QStringLiteral("sorvel.stuck"));
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, 0) << "no app is stuck";
    center.appDidNotQuit(*ReliefRig::row(7, QStringLiteral("Pages"), 700).runningApp, QStringLiteral("Pages"), 700);
    notifications.click(QStringLiteral("sorvel.stuck"));
    EXPECT_EQ(shown, 0) << "not at once";
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(delegate->router().screen(), Screen::live) << "the screen stays as it was";
    delegate->setStuckCenter(nullptr);
}

TEST_F(AppDelegateTest, ATerminationRequestEndsTheEventLoop)
{
    auto delegate = make();
    delegate->launch();
    bool ended = false;
    QTimer::singleShot(0, &termination, [&] { Q_EMIT termination.terminationRequested(); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
    ended = QCoreApplication::exec() == 0;
    EXPECT_TRUE(ended);
}

} // namespace
