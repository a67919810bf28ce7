#include "App/AppDelegate.h"

#include "Actions/OnboardingModel.h"
#include "App/MainWindowController.h"
#include "App/OnboardingWindowController.h"
#include "App/Preferences.h"
#include "FakeActivity.h"
#include "FakeApps.h"
#include "FakeBundleInfo.h"
#include "FakeCallApps.h"
#include "FakeClock.h"
#include "FakeDesktopSettings.h"
#include "FakeMachineIdentity.h"
#include "FakeNotificationCenter.h"
#include "FakePowerSource.h"
#include "FakeProcessControl.h"
#include "FakeScripting.h"
#include "FakeSlowing.h"
#include "FakeStartupItems.h"
#include "FakeStatusItem.h"
#include "FakeTimers.h"
#include "FakeTrash.h"
#include "FakeUserFiles.h"
#include "FakeWorkspace.h"
#include "MemoryDefaults.h"
#include "MotionSwitch.h"
#include "Platform/TerminationSignals.h"
#include "TempAppFiles.h"
#include "Views/Onboarding/OnboardingView.h"
#include "WaitUntil.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using FirstWindow = OnboardingWindowController::FirstWindow;

TEST(OnboardingFirstWindowTest, TheSwitchesAndTheStoredKeyChooseTheFirstWindow)
{
    struct Case {
        QStringList arguments;
        bool done;
        FirstWindow expected;
    };
    const Case cases[] = {
        {{}, false, FirstWindow::onboarding},
        {{}, true, FirstWindow::main},
        {{"--snapshot"}, false, FirstWindow::main},
        {{"--onboarding"}, true, FirstWindow::onboarding},
        {{"--snapshot", "--onboarding"}, false, FirstWindow::onboarding},
        {{"--onboarding", "--snapshot"}, true, FirstWindow::onboarding},
        {{"--snapshots"}, false, FirstWindow::onboarding},
        {{"--Onboarding"}, true, FirstWindow::main},
        {{"sorvel", "onboarding"}, true, FirstWindow::main},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString() + (c.done ? " done" : ""));
        EXPECT_EQ(OnboardingWindowController::firstWindow(c.arguments, c.done), c.expected);
    }
}

// The delegate on the whole fake platform, on a first run.
class OnboardingLaunchTest : public ::testing::Test {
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
    FakeActivity activity;
    FakeProcessControl processes;
    FakeSlowing slowing;
    FakeCallApps callApps;
    FakeScripting scripting;
    FakePowerSource power;
    FakeUserFiles userFiles;
    FakeTrash trash;
    FakeStartupItems startupItems;
    std::atomic<int> reads = 0;

    void SetUp() override
    {
        identity.version.macOS.reset();
        bundle.values[QStringLiteral("LSMinimumSystemVersion")] = QStringLiteral("13.0");
    }
    void TearDown() override { QApplication::setQuitOnLastWindowClosed(true); }

    std::unique_ptr<AppDelegate> make(QStringList arguments = {})
    {
        AppDelegate::Platform platform{clock,     timers,    defaults,  apps,        files,     notifications,
                                       identity,  bundle,    desktop,   termination, workspace, statusItem,
                                       activity,  nullptr,   processes, slowing,     callApps,  scripting,
                                       power,     userFiles, trash,     {},          &startupItems};
        return std::make_unique<AppDelegate>(
            platform,
            [this] {
                ++reads;
                return SystemMonitor::Reading{};
            },
            arguments);
    }

    static bool mainShown(AppDelegate& delegate)
    {
        return delegate.mainWindow() && delegate.mainWindow()->window()->isVisible();
    }
};

TEST_F(OnboardingLaunchTest, AFirstLaunchOpensTheOnboardingAndFinishingOpensTheMainWindow)
{
    auto delegate = make();
    delegate->launch();
    QPointer<OnboardingWindowController> controller = delegate->onboarding();
    ASSERT_TRUE(controller);
    QWidget* window = controller->window();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(760, 600));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Bienvenue dans Sorvel"));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "not resizable";
    EXPECT_EQ(delegate->mainWindow(), nullptr) << "no main window behind it";
    EXPECT_TRUE(delegate->monitor().isUIVisible());
    EXPECT_TRUE(waitUntil([&] { return delegate->monitor().sampleCount() >= 1; }));
    EXPECT_TRUE(AppDelegate::hasVisibleWindows()) << "it counts for a second launch";

    controller->model().setShowInMenuBar(false);
    controller->model().setStep(OnboardingModel::Step::summary);
    controller->view()->pressPrimary(); // "Ouvrir Sorvel"
    EXPECT_TRUE(defaults.boolValue(OnboardingModel::doneKey));
    EXPECT_EQ(startupItems.calls(), QStringList{"own on"});
    EXPECT_FALSE(statusItem.shown) << "the tray choice is applied at once";
    EXPECT_TRUE(mainShown(*delegate));
    EXPECT_EQ(delegate->onboarding(), nullptr);
    EXPECT_FALSE(window->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(controller) << "the controller goes with its window on the next turn";

    // The next launch goes straight to the main window.
    delegate.reset();
    auto next = make();
    next->launch();
    EXPECT_EQ(next->onboarding(), nullptr);
    EXPECT_TRUE(mainShown(*next));
    // "--onboarding" shows it again.
    auto again = make({"--onboarding"});
    again->launch();
    EXPECT_NE(again->onboarding(), nullptr);
}

TEST_F(OnboardingLaunchTest, ClosingEarlyOpensTheMainWindowAndWritesNothing)
{
    auto delegate = make();
    delegate->launch();
    QPointer<OnboardingWindowController> controller = delegate->onboarding();
    ASSERT_TRUE(controller);
    const bool trayBefore = statusItem.shown;
    controller->model().setShowInMenuBar(false);
    controller->window()->close();
    EXPECT_TRUE(mainShown(*delegate));
    EXPECT_EQ(delegate->onboarding(), nullptr);
    EXPECT_FALSE(defaults.isStored(OnboardingModel::doneKey)) << "the onboarding returns next launch";
    EXPECT_FALSE(defaults.isStored(QStringLiteral("showMenuBarIcon"))) << "settings untouched";
    EXPECT_EQ(statusItem.shown, trayBefore);
    EXPECT_TRUE(startupItems.calls().isEmpty());

    // A close of the window already hidden runs nothing more.
    delegate->mainWindow()->window()->close();
    if (controller)
        controller->window()->close();
    EXPECT_FALSE(mainShown(*delegate)) << "one close, one opening of the main window";
}

TEST_F(OnboardingLaunchTest, AReplacedOnboardingOnlyGoesWhenItsWindowCloses)
{
    auto delegate = make({"--snapshot"});
    delegate->launch();
    ASSERT_TRUE(mainShown(*delegate)) << "\"--snapshot\" on a first run opens the main window";
    delegate->mainWindow()->window()->close();

    delegate->stores().showOnboarding();
    QPointer<OnboardingWindowController> a = delegate->onboarding();
    delegate->stores().showOnboarding();
    QPointer<OnboardingWindowController> b = delegate->onboarding();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    a->window()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(a);
    EXPECT_EQ(delegate->onboarding(), b);
    EXPECT_FALSE(mainShown(*delegate)) << "the replaced window's close opens nothing over the new one";
    b->close();
    EXPECT_EQ(delegate->onboarding(), nullptr);
    EXPECT_TRUE(mainShown(*delegate));
}

TEST_F(OnboardingLaunchTest, BothOptionsOffSetNothingAndHideTheTray)
{
    auto delegate = make();
    delegate->launch();
    ASSERT_TRUE(statusItem.shown);
    OnboardingModel& model = delegate->onboarding()->model();
    model.setShowInMenuBar(false);
    model.setOpenAtLogin(false);
    model.finish();
    EXPECT_TRUE(startupItems.calls().isEmpty());
    EXPECT_FALSE(statusItem.shown);
    EXPECT_TRUE(defaults.boolValue(OnboardingModel::doneKey));
    EXPECT_TRUE(mainShown(*delegate));
}

} // namespace
