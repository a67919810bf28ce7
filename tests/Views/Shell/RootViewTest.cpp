/*
 * Drives a real root window over a faked shell and checks how it follows the router, the toast
 * store and the stuck app centre. A test changes one of those stores, then reads the window's
 * accessors for the page, dialog layer, toast or stuck card that should result. Layers and
 * replaced toasts leave in two steps: the accessor lets go of them at once, and the widget dies
 * after its exit animation, so tests keep a QPointer and wait on it. The root is a local of each
 * test, so it goes before the fixture members it refers to.
 */
#include "Views/Shell/RootView.h"

#include "Stores/StuckAppCenter.h"
#include "Clicks.h"
#include "Design/Entrance.h"
#include "FakeActivity.h"
#include "FakeNotificationCenter.h"
#include "Design/Theme.h"
#include "MotionSwitch.h"
#include "PixelProbe.h"
#include "ShellPictures.h"
#include "ReliefRig.h"
#include "ShellRig.h"
#include "System/HangDetector.h"
#include "Views/Shell/NavRow.h"
#include "Views/Notices/NoticesView.h"
#include "Views/Shell/Sidebar.h"
#include "Views/Shell/StuckAppDialog.h"
#include "Views/Shell/ToastView.h"
#include "WaitUntil.h"
#include "WidgetPictures.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// A page that says which screen built it, and how many pages were built.
struct PageLog {
    int built = 0;
    RootView::Factory page(const QString& name)
    {
        // The factory holds a pointer to this log, so the log has to outlive whatever can still
        // call the factory. As a fixture member it outlives the root.
        return [this, name]() -> QWidget* {
            ++built;
            auto* label = new QLabel(name);
            label->setObjectName(name);
            return label;
        };
    }
};

class RootViewTest : public ::testing::Test {
protected:
    ShellRig shell;
    // With motion off, layers still fade and toasts still slide, which is why tests on this
    // fixture wait for opacities, positions and deletions.
    MotionSwitch motion{false};
    PageLog log;

    std::unique_ptr<RootView> make()
    {
        // Three screens get a factory. A screen left out, such as history, is how a test reaches
        // the state with no page and a disabled sidebar row.
        RootView::Pages pages{{Screen::home, log.page("home")}, {Screen::appDetail, log.page("detail")},
                              {Screen::live, log.page("live")}};
        // One modal has a dialog, so the others can be set without a layer opening. Its fixed 300
        // by 200 is small enough in a window of 1240 by 860 for a press at (30, 30) to miss it.
        RootView::Dialogs dialogs{{Modal::uninstall, []() -> QWidget* {
                                       auto* dialog = new QLabel(QStringLiteral("dialogue"));
                                       dialog->setFixedSize(300, 200);
                                       return dialog;
                                   }}};
        auto root = std::make_unique<RootView>(shell.window(), pages, dialogs);
        root->resize(1240, 860);
        root->show();
                return root;
    }
};

TEST(RootViewIdentityTest, ThePageIdentityIsTheCaseNameOrTheDetailKey)
{
    DetailTarget target;
    // The key holds a colon of its own and goes behind the prefix unchanged, so "task:mds" gives
    // "detail:task:mds".
    target.key = QStringLiteral("task:mds");
    EXPECT_EQ(RootView::pageID(Screen::appDetail, target), QStringLiteral("detail:task:mds"));
    EXPECT_EQ(RootView::pageID(Screen::appDetail, std::nullopt), QStringLiteral("detail:"));
    // Outside the detail screen the target is ignored, so a target left over from an earlier visit
    // does not change the page's identity.
    EXPECT_EQ(RootView::pageID(Screen::diskCategory, target), QStringLiteral("diskCategory"));
    EXPECT_EQ(RootView::pageID(Screen::lightenDone, std::nullopt), QStringLiteral("lightenDone"));
}

TEST_F(RootViewTest, AChangeOfIdentityBuildsThePageAfresh)
{
    auto root = make();
    EXPECT_EQ(log.built, 1);
    EXPECT_EQ(root->page()->objectName(), QStringLiteral("home"));
    shell.router.setScreen(Screen::home);
    EXPECT_EQ(log.built, 1) << "the same screen keeps its page";

    AppUsage notes;
    notes.name = QStringLiteral("Notes");
    notes.bundleID = QStringLiteral("org.example.Notes");
    shell.router.openDetail(notes, Screen::live);
    EXPECT_EQ(root->currentPageID(), QStringLiteral("detail:org.example.Notes"));
    EXPECT_EQ(log.built, 2);
    AppUsage mail = notes;
    // The name stays "Notes" in this copy. The new page can come only from the changed bundle
    // identifier, which is what the router turns into the detail key.
    mail.bundleID = QStringLiteral("org.example.Mail");
    shell.router.openDetail(mail, Screen::live);
    EXPECT_EQ(log.built, 3) << "another subject, another page";

    shell.router.setScreen(Screen::home);
    EXPECT_EQ(log.built, 4) << "coming back starts the page afresh";

    // A screen whose page has not landed shows no page, and its row is disabled.
    shell.router.setScreen(Screen::history);
    EXPECT_EQ(root->page(), nullptr);
    EXPECT_FALSE(root->sidebar()->row(Screen::history)->isEnabled());
    EXPECT_TRUE(root->sidebar()->row(Screen::live)->isEnabled());
}

TEST_F(RootViewTest, TheDimLayerClosesTheDialogButTheDialogDoesNot)
{
    auto root = make();
    shell.router.setModal(Modal::addProtectedApp);
    EXPECT_EQ(root->modalLayer(), nullptr) << "no dialog has landed for it";

    shell.router.setModal(Modal::uninstall);
    ASSERT_NE(root->modalLayer(), nullptr);
    EXPECT_EQ(root->modalLayer()->geometry(), root->rect()) << "over the whole window, sidebar included";
    // The layer fades in, motion switch or not.
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(root->modalLayer()->graphicsEffect());
    ASSERT_NE(fade, nullptr);
    // The event loop has not turned since the layer opened, so the opacity is still below 1.
    // Waiting for exactly 1 afterwards makes the picture show the full dim.
    EXPECT_LT(fade->opacity(), 1);
    ASSERT_TRUE(waitUntil([&] { return fade->opacity() == 1; }));
    const QImage image = WidgetPictures::render(*root, Theme::background, root->size());
    ShellPictures::save(image, "window", "modal-dim");
    // The sidebar starts at x 14 and is 232 wide, so x 20 falls on it. The sidebar's own tests
    // expect its bare glass to be lighter than 200, which makes a value under 190 a sign of
    // dimming.
    const QColor sidebarDimmed = PixelProbe::colorAt(image, {20, 400});
    EXPECT_LT(sidebarDimmed.lightness(), 190) << "the sidebar lies under the dim layer";

    // Both presses go to the layer, in the layer's coordinates. What separates them is whether the
    // point lies inside the dialog's rectangle.
    Clicks::click(root->modalLayer(), root->dialog()->geometry().center());
    EXPECT_EQ(shell.router.modal(), Modal::uninstall) << "a press on the dialog is the dialog's";
    // Taken before the press, because modalLayer() is null straight after it while the old widget
    // is still fading.
    const QPointer<QWidget> layer = root->modalLayer();
    Clicks::click(root->modalLayer(), QPoint(30, 30));
    EXPECT_FALSE(shell.router.modal());
    EXPECT_EQ(root->modalLayer(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return layer.isNull(); })) << "it fades out, then goes";
}

TEST_F(RootViewTest, ANewToastReplacesTheOneOnShowAtTheFootOfThePageColumn)
{
    auto root = make();
    Toast first;
    first.text = QStringLiteral("Mail a été quitté");
    shell.toasts.show(first);
    ASSERT_NE(root->toastView(), nullptr);
    const QPointer<ToastView> shown = root->toastView();
    Toast second;
    second.text = QStringLiteral("Safari a été quitté");
    shell.toasts.show(second);
    ASSERT_NE(root->toastView(), nullptr);
    EXPECT_EQ(root->toastView()->toast().text, second.text);
    const QWidget* column = root->toastView()->parentWidget();
    EXPECT_GT(root->toastView()->geometry().bottom(), column->height() - 12) << "it rises from the bottom edge";
    EXPECT_TRUE(waitUntil([&] { return shown.isNull(); })) << "the first sinks out, then goes";
    // QRect::bottom() is top + height - 1, hence the extra 1. In a column 860 high the toast rests
    // at bottom 847, since 860 - 847 - 1 = 12, whereas the check before the wait wants it below
    // 848, still on its way up.
    ASSERT_TRUE(waitUntil([&] { return column->height() - root->toastView()->geometry().bottom() - 1 == 12; }));
    const QRect toast = root->toastView()->geometry();
    EXPECT_NEAR(toast.center().x(), column->width() / 2, 1);
    // The toast's time is counted on the rig's timers, which the test moves by hand. One step past
    // the duration ends it.
    shell.timers.advance(second.duration + 1);
    EXPECT_EQ(root->toastView(), nullptr);
}

TEST_F(RootViewTest, TheWindowIsPictured)
{
    shell.addNotice(InboxItem::Kind::slowdown, QStringLiteral("Votre ordinateur a ralenti"));
    // The factory captures the shell by reference and makes a real NoticesView. The root below
    // gets an empty dialog map, so it could open no modal layer.
    const RootView::Pages pages = ShellRig::everyScreen(
        {{Screen::notifications, [&]() -> QWidget* { return new NoticesView(shell.notices(), true); }}});
    RootView root(shell.window(), pages, {});
    root.resize(1240, 860);
    root.show();
        shell.router.setScreen(Screen::notifications);
    const QImage image = WidgetPictures::render(root, Theme::background, root.size());
    ShellPictures::save(image, "window", "window-notices");
    // A margin of 14 is kept at the left, top and bottom, which leaves 860 - 28 = 832 for the
    // height.
    EXPECT_EQ(root.sidebar()->geometry(), QRect(14, 14, 232, 860 - 28));
}

// A stuck app over the window: the centre on fakes, fed an app that did not quit.
class RootViewStuckTest : public RootViewTest {
protected:
    ReliefRig relief;
    FakeActivity activity;
    // Declaration order matters from here: the detector refers to the activity, and the centre to
    // the rig's actions, the detector and the notifications. What is referred to is built first
    // and destroyed last.
    HangDetector hangs{activity};
    FakeNotificationCenter notifications;
    StuckAppCenter center{relief.actions, hangs, notifications, [] { return true; }};

    void handOver(int32_t pid)
    {
        // Listing the pid as hung before the hand-over makes the centre find an app that has
        // stopped answering, not one with unsaved work.
        activity.hung = {pid};
        center.appDidNotQuit(*ReliefRig::row(pid, QStringLiteral("Pages"), 700).runningApp, QStringLiteral("Pages"), 700);
    }

    // Whether `upper` is painted over `lower`, both children of the root.
    static bool isAbove(const RootView& root, const QWidget* upper, const QWidget* lower)
    {
        // Qt paints sibling widgets in the order of children(), later ones on top, and raise()
        // moves a widget to the end. Both arguments must be real children, as indexOf gives -1 for
        // a widget that is not in the list.
        const QObjectList& children = root.children();
        return children.indexOf(const_cast<QWidget*>(upper)) > children.indexOf(const_cast<QWidget*>(lower));
    }
};

TEST_F(RootViewStuckTest, TheStuckLayerLiesOverTheDialogAndEachDimLayerClosesItsOwn)
{
    // Overrides the fixture's switch, since the card's entrance is expected with motion on. It is
    // declared before the root so that it outlasts it.
    MotionSwitch moving{true};
    auto root = make();
    root->setStuckCenter(&center);
    EXPECT_EQ(root->stuckLayer(), nullptr);
    shell.router.setModal(Modal::uninstall);
    handOver(7);
    ASSERT_NE(root->stuckLayer(), nullptr);
    EXPECT_EQ(root->stuckLayer()->geometry(), root->rect()) << "over the whole window, sidebar included";
    ASSERT_NE(root->stuckDialog(), nullptr);
    EXPECT_NE(Entrance::of(root->stuckDialog()), nullptr) << "the card pops in";
    EXPECT_EQ(root->stuckDialog()->width(), StuckAppDialog::cardWidth);
    EXPECT_NEAR(root->stuckDialog()->geometry().center().x(), root->width() / 2, 1);
    EXPECT_TRUE(isAbove(*root, root->stuckLayer(), root->modalLayer()));

    // A dialog opened while an app is stuck still lies under it.
    shell.router.setModal(std::nullopt);
    // Reopening makes a new modal layer while the stuck layer already exists. A new child goes to
    // the top of its siblings, so the root has to restore the order itself.
    shell.router.setModal(Modal::uninstall);
    EXPECT_TRUE(isAbove(*root, root->stuckLayer(), root->modalLayer()));
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(root->stuckLayer()->graphicsEffect());
    ASSERT_TRUE(waitUntil([&] { return fade->opacity() == 1; }));
    const QImage image = WidgetPictures::render(*root, Theme::background, root->size());
    ShellPictures::save(image, "window", "stuck-over-dialog");

    // A re-check keeps the layer and builds the card afresh, without a second entrance.
    const QPointer<QWidget> layer = root->stuckLayer();
    const QPointer<QWidget> first = root->stuckDialog();
    // Waiting sets a re-check, which changes the current stuck app and so makes the root replace
    // the card inside the same layer.
    center.waitMore();
    EXPECT_EQ(root->stuckLayer(), layer.data());
    EXPECT_TRUE(first && first->isHidden()) << "the old card goes on the next turn";
    // Carries out the pending deleteLater without running an event loop, so the old card is gone
    // before the next line looks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    auto* card = qobject_cast<StuckAppDialog*>(root->stuckDialog());
    ASSERT_NE(card, nullptr);
    EXPECT_NE(card->notice(), nullptr);
    EXPECT_EQ(Entrance::of(card), nullptr);

    // A press on the card is the card's; on the stuck dim layer it lets the app be, leaving the dialog.
    Clicks::click(root->stuckLayer(), card->geometry().center() + QPoint(0, -card->height() / 2 + 4));
    EXPECT_TRUE(center.current());
    Clicks::click(root->stuckLayer(), QPoint(30, 30));
    EXPECT_FALSE(center.current());
    EXPECT_EQ(root->stuckLayer(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return layer.isNull(); })) << "it fades out, then goes";
    EXPECT_EQ(shell.router.modal(), Modal::uninstall);
    // Then the dialog's own dim layer closes the dialog.
    Clicks::click(root->modalLayer(), QPoint(30, 30));
    EXPECT_FALSE(shell.router.modal());

    // Another stuck app later gets a layer of its own; without a centre nothing shows.
    handOver(8);
    ASSERT_NE(root->stuckLayer(), nullptr);
    root->setStuckCenter(nullptr);
    EXPECT_EQ(root->stuckLayer(), nullptr);
}

} // namespace
