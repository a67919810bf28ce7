/*
 * Checks which window the application opens first, and what happens when the onboarding is
 * finished, closed early or replaced. A table covers the plain choice made from the arguments and
 * the stored key. The other tests make an AppDelegate through the rig, launch it and read the
 * outcome from the rig's fake defaults, startup items, user files and timers. Those fakes outlive
 * a delegate, so a second one made in the same test sees what the first stored. Scans, samples and
 * deletions finish after the call that starts them, so the tests wait or deliver the pending
 * deletions before judging them.
 */
#include "App/AppDelegate.h"

#include "Stores/DiskStore.h"
#include "Stores/OnboardingModel.h"
#include "Stores/StartupStore.h"
#include "App/MainWindowController.h"
#include "App/MenuBarController.h"
#include "App/OnboardingWindowController.h"
#include "Stores/Preferences.h"
#include "Stores/Router.h"
#include "DelegateRig.h"
#include "Design/Card.h"
#include "Views/Disk/DiskView.h"
#include "Views/Onboarding/OnboardingView.h"
#include "Views/Shell/RootView.h"
#include "Views/Startup/StartupView.h"
#include "WaitUntil.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using FirstWindow = OnboardingWindowController::FirstWindow;

// Without a switch the stored key decides. "--snapshot" leads to the main window even on a first
// run, and "--onboarding" wins over both the key and "--snapshot", in either order. Arguments must
// match whole and in case: "--snapshots", "--Onboarding" and a bare "onboarding" change nothing.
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
class OnboardingLaunchTest : public ::testing::Test, protected DelegateRig {
protected:
    // The main window's controller is null until that window is first opened, so the pointer is
    // tested before its visibility; a window that was closed counts as not shown.
    static bool mainShown(AppDelegate& delegate)
    {
        return delegate.mainWindow() && delegate.mainWindow()->window()->isVisible();
    }
};

TEST_F(OnboardingLaunchTest, AFirstLaunchOpensTheOnboardingAndFinishingOpensTheMainWindow)
{
    auto delegate = make();
    delegate->launch();
    // The QPointer turns null when the controller is deleted, which is how the end of its life is
    // observed below.
    QPointer<OnboardingWindowController> controller = delegate->onboarding();
    ASSERT_TRUE(controller);
    // A plain pointer, good only until the deferred deletion is delivered further down; its last
    // use comes before that.
    QWidget* window = controller->window();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(760, 600));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Bienvenue dans Sorvel"));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "not resizable";
    EXPECT_EQ(delegate->mainWindow(), nullptr) << "no main window behind it";
    EXPECT_TRUE(delegate->monitor().isUIVisible());
    // The first sample does not arrive within launch(), so it is waited for.
    EXPECT_TRUE(waitUntil([&] { return delegate->monitor().sampleCount() >= 1; }));
    EXPECT_TRUE(AppDelegate::hasVisibleWindows()) << "it counts for a second launch";

    controller->model().setShowInMenuBar(false);
    // Jumping to the last step skips the analysis, so that the primary button ends the onboarding.
    controller->model().setStep(OnboardingModel::Step::summary);
    controller->view()->pressPrimary(); // "Ouvrir Sorvel"
    EXPECT_TRUE(defaults.boolValue(OnboardingModel::doneKey));
    // Opening at login was left as the model had it, and finishing turns it on with exactly one
    // call.
    EXPECT_EQ(startupItems.calls(), QStringList{"own on"});
    EXPECT_FALSE(statusItem.shown) << "the tray choice is applied at once";
    EXPECT_TRUE(mainShown(*delegate));
    EXPECT_EQ(delegate->onboarding(), nullptr);
    EXPECT_FALSE(window->isVisible());
    // A deleteLater() takes effect only when its event is delivered. No event loop runs here, so
    // this kind of event is sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(controller) << "the controller goes with its window on the next turn";

    // The next launch goes straight to the main window.
    delegate.reset();
    // The rig is the same, so the done key written by the first delegate is still stored.
    auto next = make();
    next->launch();
    EXPECT_EQ(next->onboarding(), nullptr);
    EXPECT_TRUE(mainShown(*next));
    // "--onboarding" shows it again.
    auto again = make({"--onboarding"});
    again->launch();
    EXPECT_NE(again->onboarding(), nullptr);
}

// Closing the window is not finishing: the main window opens all the same, but the choices made in
// the model are dropped.
TEST_F(OnboardingLaunchTest, ClosingEarlyOpensTheMainWindowAndWritesNothing)
{
    auto delegate = make();
    delegate->launch();
    QPointer<OnboardingWindowController> controller = delegate->onboarding();
    ASSERT_TRUE(controller);
    // The tray has to be up before its state is noted, otherwise its late arrival would look like
    // a change made by the close.
    ASSERT_TRUE(waitUntil([&] { return delegate->menuBar() != nullptr; })) << "the tray comes with the first frame";
    const bool trayBefore = statusItem.shown;
    // This choice is one that finishing would apply, which gives the checks below something to
    // catch.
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
    // The first close may already have led to the controller's deletion, hence the test of the
    // QPointer.
    if (controller)
        controller->window()->close();
    EXPECT_FALSE(mainShown(*delegate)) << "one close, one opening of the main window";
}

TEST_F(OnboardingLaunchTest, AReplacedOnboardingOnlyGoesWhenItsWindowCloses)
{
    auto delegate = make({"--snapshot"});
    delegate->launch();
    ASSERT_TRUE(mainShown(*delegate)) << "\"--snapshot\" on a first run opens the main window";
    // With the main window hidden again, a later sight of it can only come from an onboarding
    // window's close.
    delegate->mainWindow()->window()->close();

    delegate->showOnboarding();
    QPointer<OnboardingWindowController> a = delegate->onboarding();
    // A second call makes a new controller and the delegate points to that one; the first lives on
    // until its own window closes.
    delegate->showOnboarding();
    QPointer<OnboardingWindowController> b = delegate->onboarding();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    a->window()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(a);
    EXPECT_EQ(delegate->onboarding(), b);
    EXPECT_FALSE(mainShown(*delegate)) << "the replaced window's close opens nothing over the new one";
    // This is the controller the delegate holds, so its close clears the pointer and opens the
    // main window.
    b->close();
    EXPECT_EQ(delegate->onboarding(), nullptr);
    EXPECT_TRUE(mainShown(*delegate));
}

TEST_F(OnboardingLaunchTest, BothOptionsOffSetNothingAndHideTheTray)
{
    auto delegate = make();
    delegate->launch();
    // The icon must have been shown first, or the check that it is hidden would pass without
    // finishing having done anything.
    ASSERT_TRUE(waitUntil([&] { return statusItem.shown; }));
    OnboardingModel& model = delegate->onboarding()->model();
    model.setShowInMenuBar(false);
    model.setOpenAtLogin(false);
    model.finish();
    // An option left off leads to no call at all, not to a call that turns the item off.
    EXPECT_TRUE(startupItems.calls().isEmpty());
    EXPECT_FALSE(statusItem.shown);
    EXPECT_TRUE(defaults.boolValue(OnboardingModel::doneKey));
    EXPECT_TRUE(mainShown(*delegate));
}

TEST_F(OnboardingLaunchTest, TheDiskAndStartupPagesOpenFilledFromTheAnalysisScans)
{
    // One login item and one cache file of 3,000,000 bytes give both scans something to find, so a
    // filled page can be told from an empty one.
    startupItems.logins = std::vector<LoginItemInfo>{{"Outil", "/auto/outil.desktop", false}};
    userFiles.map(UserFiles::Place::caches, "/h/.cache");
    UserFiles::Entry cache;
    cache.path = QStringLiteral("/h/.cache/a");
    cache.allocated = 3'000'000;
    cache.isRegular = true;
    userFiles.add(UserFiles::Place::caches, cache);

    auto delegate = make();
    delegate->launch();
    ASSERT_TRUE(delegate->onboarding());
    OnboardingModel& model = delegate->onboarding()->model();
    DiskStore& disk = delegate->disk();
    StartupStore* startup = delegate->startup();
    ASSERT_NE(startup, nullptr);
    model.startAnalysis();
    // The analysis moves on the test's clock; each scan it starts ends on its worker before time moves on.
    for (int tick = 0; tick < 1000 && model.step() != OnboardingModel::Step::summary; ++tick) {
        // At most 1000 steps of 0.08 s, which is 80 s on the fake clock: an analysis that never
        // reaches the summary ends the loop and fails the assertion after it.
        timers.advance(0.08);
        ASSERT_TRUE(waitUntil([&] { return !startup->isLoading() && !disk.isScanning(); }));
    }
    ASSERT_EQ(model.step(), OnboardingModel::Step::summary);
    EXPECT_EQ(startupItems.scans, 1);
    // The count after the analysis is the reference: if it is unchanged once the disk page is
    // open, no file was measured a second time.
    const int measuredByOneScan = userFiles.measured();
    EXPECT_GT(measuredByOneScan, 0);
    ASSERT_TRUE(disk.report());
    ASSERT_FALSE(startup->entries().empty());

    model.finish();
    ASSERT_TRUE(mainShown(*delegate));
    RootView* root = delegate->mainWindow()->rootView();
    delegate->router().setScreen(Screen::disk);
    // The cast gives null when the router's change did not bring up this kind of page, and the
    // assertion stops the test before the pointer is used.
    auto* diskPage = qobject_cast<DiskView*>(root->page());
    ASSERT_NE(diskPage, nullptr);
    EXPECT_FALSE(disk.isScanning()) << "the analysis' report is fresh: the page does not scan again";
    EXPECT_FALSE(diskPage->showsScanningHero());
    EXPECT_EQ(userFiles.measured(), measuredByOneScan);

    delegate->router().setScreen(Screen::startup);
    auto* startupPage = qobject_cast<StartupView*>(root->page());
    ASSERT_NE(startupPage, nullptr);
    // Its own visit reads the list again; meanwhile it shows what the analysis read.
    EXPECT_FALSE(startupPage->cards().empty());
    // The card for an empty list must stay hidden too, since the entries read by the analysis are
    // there from the start.
    EXPECT_TRUE(startupPage->emptyCard()->isHidden());
}

} // namespace
