/*
 * Starts the application delegate on a fake platform and checks what a launch builds, in what
 * order, and how later events travel through it. Tests set up the fakes first, then call make and
 * launch, and wait with waitUntil for work that needs the event loop. From there they follow a
 * notification click, a termination request, a journal undo or a page's signal to the window,
 * store or fake that must react. The platform fakes belong to the fixture, so they outlive the
 * delegates of one test and keep their state from one delegate to the next.
 */
#include "App/AppDelegate.h"

#include "Stores/AppActions.h"
#include "Stores/AppThrottler.h"
#include "Stores/BackgroundPauser.h"
#include "Stores/BrowserTabsStore.h"
#include "Stores/DiskStore.h"
#include "Stores/HistoryStore.h"
#include "Stores/LightenSession.h"
#include "Stores/StartupStore.h"
#include "Stores/StuckAppCenter.h"
#include "Stores/ToastCenter.h"
#include "Stores/TrashRestorer.h"
#include "Stores/AlertWatcher.h"
#include "App/AppMenu.h"
#include "App/MainWindowController.h"
#include "App/MenuBarController.h"
#include "Stores/Router.h"
#include "App/UnsupportedController.h"
#include "Stores/Updater.h"
#include "DelegateRig.h"
#include "ReliefRig.h"
#include "System/HangDetector.h"
#include "Views/Home/HomeView.h"
#include "Views/Live/LiveState.h"
#include "Views/Live/LiveView.h"
#include "Views/Shell/RootView.h"
#include "Views/Startup/StartupView.h"
#include "WaitUntil.h"

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QTimer>
#include <QApplication>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// The whole platform on fakes, past the first run.
class AppDelegateTest : public ::testing::Test, protected DelegateRig {
protected:
    // Past the first run: the launch opens the main window.
    void SetUp() override { defaults.setBool(QStringLiteral("onboardingDone"), true); }
};

// An unsupported release must leave the stores and watchers checked here unbuilt, while the menu
// still comes so the window can be quit.
TEST_F(AppDelegateTest, AnUnsupportedSystemGetsOnlyItsWindow)
{
    identity.version.knownRelease = OperatingSystemVersion{12, 7, 6};
    auto delegate = make();
    delegate->launch();
    ASSERT_NE(delegate->unsupportedWindow(), nullptr);
    EXPECT_TRUE(delegate->unsupportedWindow()->window()->isVisible());
    EXPECT_EQ(delegate->unsupportedWindow()->window()->size(), QSize(760, 600));
    EXPECT_TRUE(QApplication::quitOnLastWindowClosed()) << "closing it ends the app";
    EXPECT_TRUE(waitUntil([&] { return delegate->menu() != nullptr; })) << "the menu is there all the same";
    EXPECT_TRUE(delegate->unsupportedWindow()->window()->actions().contains(delegate->menu()->action("Quitter Sorvel")));
    EXPECT_EQ(delegate->mainWindow(), nullptr);
    EXPECT_EQ(delegate->menuBar(), nullptr);
    EXPECT_EQ(delegate->alertWatcher(), nullptr);
    EXPECT_EQ(delegate->pauser(), nullptr) << "nothing is paused or slowed";
    EXPECT_EQ(delegate->throttler(), nullptr);
    EXPECT_EQ(delegate->stuckApps(), nullptr);
    EXPECT_EQ(delegate->actions(), nullptr);
    EXPECT_FALSE(statusItem.shown);
    // Runs queued events first, so that a sample waiting in the queue would show up in the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(reads, 0) << "nothing samples";
}

// Checks the state twice: straight after launch, before the event loop has run, and again once the
// first frame has let the rest start.
TEST_F(AppDelegateTest, ASupportedLaunchStartsTheWatchAndOpensTheWindow)
{
    auto delegate = make();
    delegate->launch();
    // The menu, the tray and the first sample wait for the window's first frame.
    EXPECT_EQ(delegate->menu(), nullptr);
    EXPECT_EQ(delegate->menuBar(), nullptr);
    EXPECT_FALSE(statusItem.shown);
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(delegate->unsupportedWindow(), nullptr);
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed()) << "closing the window leaves the app watching";
    EXPECT_NE(delegate->alertWatcher(), nullptr);
    ASSERT_NE(delegate->mainWindow(), nullptr);
    EXPECT_TRUE(delegate->mainWindow()->window()->isVisible());
    EXPECT_TRUE(delegate->monitor().isUIVisible());
    // The menu's arrival marks the point after the first frame; the tray is asserted right behind
    // it with no further wait, so it must be there by then.
    ASSERT_TRUE(waitUntil([&] { return delegate->menu() != nullptr; }));
    ASSERT_NE(delegate->menuBar(), nullptr);
    EXPECT_TRUE(statusItem.shown);
    EXPECT_TRUE(waitUntil([&] { return delegate->monitor().sampleCount() >= 1; }));
    // The menu's window commands sit on the window; Ctrl+, shows the settings.
    EXPECT_TRUE(delegate->mainWindow()->window()->actions().contains(delegate->menu()->action("Quitter Sorvel")));
    QAction* settings = delegate->menu()->action(QStringLiteral("Réglages…"));
    ASSERT_TRUE(settings->isEnabled());
    EXPECT_EQ(settings->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    settings->trigger();
    EXPECT_EQ(delegate->router().screen(), Screen::settings);
    delegate->router().setScreen(Screen::home);
    EXPECT_FALSE(delegate->menu()->action(QStringLiteral("Rechercher les mises à jour…"))->isEnabled());
    EXPECT_FALSE(delegate->menu()->action(QStringLiteral("Masquer les autres"))->isEnabled());

    // Closed, the window leaves the app running; a reopen brings it back.
    delegate->mainWindow()->window()->close();
    EXPECT_FALSE(AppDelegate::hasVisibleWindows());
    delegate->reopen();
    EXPECT_TRUE(delegate->mainWindow()->window()->isVisible());
    // Minimised counts as not in view.
    delegate->mainWindow()->window()->showMinimized();
    // The window state change may arrive as an event, so the loop runs before the state is read.
    QCoreApplication::processEvents();
    EXPECT_FALSE(AppDelegate::hasVisibleWindows());
    delegate->reopen();
    QCoreApplication::processEvents();
    EXPECT_FALSE(delegate->mainWindow()->window()->isMinimized());
    EXPECT_TRUE(AppDelegate::hasVisibleWindows());
    delegate->reopen();
    EXPECT_TRUE(delegate->mainWindow()->window()->isVisible());
}

// Which of the window's first exposure and the logo's arrival came first.
class EventOrder : public QObject {
public:
    // Both positions stay -1 until their event is seen, and later repeats do not move them.
    int exposedAt = -1;
    int iconAt = -1;

protected:
    // Notes the first of each event and returns false, so both still reach their receivers. The
    // cast holds because Qt sends Expose to QWindow objects. An expose event also comes when a
    // window is hidden, hence the isExposed test.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && exposedAt < 0 && static_cast<QWindow*>(watched)->isExposed())
            exposedAt = m_seen++;
        if (event->type() == QEvent::ApplicationWindowIconChange && iconAt < 0)
            iconAt = m_seen++;
        return false;
    }

private:
    // Shared by both events, so the numbers give their order: exposure first means 0, then 1 for
    // the icon.
    int m_seen = 0;
};

TEST_F(AppDelegateTest, EveryWindowShowsTheLogo)
{
    QGuiApplication::setWindowIcon(QIcon()); // as a fresh process starts
    auto delegate = make();
    delegate->launch();
    ASSERT_NE(delegate->mainWindow(), nullptr);
    // The logo is drawn long before the window's first exposure is handled; it still waits for it.
    QWidget* window = delegate->mainWindow()->window();
    EventOrder order;
    // Both objects need the filter: the exposure goes to the QWindow, while the widget gets its
    // own icon change.
    window->windowHandle()->installEventFilter(&order);
    window->installEventFilter(&order);
    // Blocks this thread without running events, which gives the worker time to finish while the
    // exposure is still waiting.
    QThread::msleep(300);
    // Drawn on a worker, the logo reaches the window already shown.
    ASSERT_TRUE(waitUntil([&] { return !delegate->mainWindow()->window()->windowIcon().isNull(); }));
    // Without this, an exposure never seen, at -1, would let the comparison below pass.
    ASSERT_GE(order.exposedAt, 0);
    EXPECT_GT(order.iconAt, order.exposedAt);
    const QIcon icon = delegate->mainWindow()->window()->windowIcon();
    // The logo's light ground and its dark strokes, drawn at a size a task bar asks for.
    const QImage logo = icon.pixmap(64, 64).toImage();
    ASSERT_EQ(logo.size(), QSize(64, 64));
    // Only opaque pixels count, and mid tones from smoothed edges fall in neither group. Out of
    // 4096 pixels, more than 1365 must be light and more than 64 dark, so a blank or
    // single-coloured icon fails.
    int light = 0, dark = 0;
    for (int y = 0; y < logo.height(); ++y)
        for (int x = 0; x < logo.width(); ++x) {
            const QColor c = logo.pixelColor(x, y);
            light += c.alpha() == 255 && c.lightness() > 230 ? 1 : 0;
            dark += c.alpha() == 255 && c.lightness() < 60 ? 1 : 0;
        }
    EXPECT_GT(light, 64 * 64 / 3);
    EXPECT_GT(dark, 64);
}

// Clicks must be handled on a later turn of the event loop, so the screen is checked twice: right
// after the click, and after events have run.
TEST_F(AppDelegateTest, ANotificationClickOpensItsScreenOnTheNextTurn)
{
    auto delegate = make();
    delegate->launch();
    // Closed first, so that a visible window afterwards proves the click brought it back.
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
    // Built here and handed to the delegate, so the test can count the centre's requests for the
    // window through its own callback.
    StuckAppCenter center{relief.actions, hangs, stuckNotices, [] { return false; }};
    int shown = 0;
    center.setShowMainWindow([&] { ++shown; });
    delegate->setStuckCenter(&center);
    delegate->router().setScreen(Screen::live);
    notifications.click(QStringLiteral("sorvel.stuck"));
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, 0) << "no app is stuck";
    // Makes app 7 stuck: the same click that did nothing above must now reach the callback.
    center.appDidNotQuit(*ReliefRig::row(7, QStringLiteral("Pages"), 700).runningApp, QStringLiteral("Pages"), 700);
    notifications.click(QStringLiteral("sorvel.stuck"));
    EXPECT_EQ(shown, 0) << "not at once";
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(delegate->router().screen(), Screen::live) << "the screen stays as it was";
    // The centre is a local declared after the delegate and is destroyed before it, so the
    // delegate must let go of its pointer first.
    delegate->setStuckCenter(nullptr);
}

TEST_F(AppDelegateTest, ATerminationRequestEndsTheEventLoop)
{
    auto delegate = make();
    delegate->launch();
    bool ended = false;
    QTimer::singleShot(0, &termination, [&] { Q_EMIT termination.terminationRequested(); });
    // Ends the loop with 1 after five seconds, so a request that goes unheard fails the test
    // instead of hanging it.
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
    ended = QCoreApplication::exec() == 0;
    EXPECT_TRUE(ended);
}

// A background task the pauser knows, with two processes, in a snapshot of its own.
constexpr int32_t photoPID = 610;
const QString photos = QStringLiteral("Indexation des fichiers");

// Holds one task with a single pid, started at 6100. Tests add the same pid and start time to the
// fake processes and look the process up by that pair, so the two places must agree.
SystemSnapshot photoSnapshot(const QDateTime& date)
{
    AppUsage task;
    task.id = photoPID;
    task.kind = AppUsage::Kind::background;
    task.name = photos;
    task.pids = {photoPID};
    task.starts = {6100};
    SystemSnapshot snapshot;
    snapshot.date = date;
    snapshot.apps = {task};
    return snapshot;
}

// A running app as a row of the pages.
AppUsage appRow(int32_t pid, const QString& name)
{
    AppUsage row;
    row.id = pid;
    // Widened before multiplying so a large pid cannot overflow 32 bits; pid 4242 gives 42420. The
    // row, its starts list and its running app share this value.
    row.startTime = uint64_t(pid) * 10;
    row.name = name;
    row.memory = 400'000'000;
    row.pids = {pid};
    row.starts = {row.startTime};
    RunningApplication app;
    app.pid = pid;
    app.startTime = row.startTime;
    app.localizedName = name;
    app.bundlePath = QStringLiteral("/usr/share/applications/") + name + QStringLiteral(".desktop");
    row.runningApp = app;
    return row;
}

TEST_F(AppDelegateTest, TheLaunchMakesTheReliefStoresOnce)
{
    // Both modes must build the same stores; only the throttler's activity differs between them.
    for (const bool snapshotMode : {false, true}) {
        SCOPED_TRACE(snapshotMode ? "--snapshot" : "ordinary launch");
        auto delegate = make(snapshotMode ? QStringList{QStringLiteral("--snapshot")} : QStringList{});
        EXPECT_EQ(delegate->pauser(), nullptr) << "not before the launch";
        delegate->launch();
        ASSERT_NE(delegate->pauser(), nullptr);
        ASSERT_NE(delegate->throttler(), nullptr);
        ASSERT_NE(delegate->stuckApps(), nullptr);
        ASSERT_NE(delegate->actions(), nullptr);
        ASSERT_NE(delegate->session(), nullptr);
        ASSERT_NE(delegate->tabs(), nullptr);
        EXPECT_EQ(delegate->throttler()->isActive(), !snapshotMode) << "presentation mode slows nothing";
        // The window's pages are built from the stores the launch made.
        RootView* root = delegate->mainWindow()->rootView();
        for (Screen screen : {Screen::home, Screen::live, Screen::appDetail, Screen::lighten, Screen::disk}) {
            SCOPED_TRACE(RootView::caseName(screen).toStdString());
            delegate->router().setScreen(screen);
            EXPECT_NE(root->page(), nullptr);
        }
        EXPECT_TRUE(delegate->stuckApps()->showMainWindow()) << "the stuck centre can open the window";

        // The stuck-app centre opens the window from its notification only while an app is shown as stuck.
        delegate->mainWindow()->window()->close();
        notifications.click(StuckAppCenter::notificationID);
        QCoreApplication::processEvents();
        EXPECT_FALSE(delegate->mainWindow()->window()->isVisible());
    }
}

// Each kind of undo in the journal reaches the store or the platform that owns the change.
TEST_F(AppDelegateTest, EveryUndoReachesItsOwner)
{
    using Undo = HistoryEntry::Undo;
    // One row per undo kind. Arrange runs after the launch, since it may need the delegate's
    // stores, and check runs after the toast has appeared. Either may be left empty.
    struct Case {
        const char* name;
        Undo undo;
        std::function<void(AppDelegate&)> arrange;
        QString toast;
        std::function<void()> check;
    };
    const QString editor = QStringLiteral("/usr/share/applications/editor.desktop");
    const QString browser = QStringLiteral("/usr/share/applications/browser.desktop");
    const HistoryEntry::FileMove move{QStringLiteral("/home/u/Documents/a.txt"), QStringLiteral("/Trash/files/a.txt")};
    // Some rows need a state to undo: the task is paused first, the display is made known, the
    // browser is located by its id. Brightness 0.01 must reach the platform as 0.05. The speed row
    // names an app that was not slowed, so the toast says it is already back and there is nothing
    // more to check.
    const Case cases[] = {
        {"reopen an app", Undo{Undo::ReopenApp{editor}}, {}, QStringLiteral("C'est rouvert"),
         [&] {
             ASSERT_EQ(apps.opened.size(), 1u);
             EXPECT_EQ(apps.opened[0].first, editor);
         }},
        {"put files back", Undo{Undo::RestoreFiles{{move}}}, {}, TrashRestorer::restoredText(1, 1),
         [&] {
             EXPECT_EQ(trash.putBackCalls(), (std::vector<Trash::Move>{{move.original, move.trashed}}));
         }},
        {"resume a task", Undo{Undo::ResumeTask{photos}},
         [&](AppDelegate& d) {
             processes.add({photoPID, 6100});
             // The pauser has to observe the task before it can pause it; the pause must be in
             // force or resuming would prove nothing.
             d.pauser()->observe(photoSnapshot(clock.now()));
             ASSERT_TRUE(answered(d.pauser()->pause(photos, clock.now().addSecs(600), false)));
         },
         photos + QStringLiteral(" a repris"),
         [&] {
             EXPECT_EQ(*processes.find({photoPID, 6100}), FakeProcessControl::State::running);
             EXPECT_EQ(processes.calls.back().first, FakeProcessControl::Call::resume);
         }},
        {"restore the brightness", Undo{Undo::RestoreBrightness{0.01}},
         [&](AppDelegate&) { power.display = 1; }, QStringLiteral("Luminosité rétablie"),
         [&] { EXPECT_EQ(power.level, std::optional<float>(0.05f)) << "never darker than 5 %"; }},
        {"leave low power mode", Undo{Undo::DisableLowPowerMode{}}, {},
         QStringLiteral("Mode Économie d'énergie désactivé"),
         [&] { EXPECT_EQ(power.lowPowerModeOn, std::optional<bool>(false)); }},
        {"reopen tabs", Undo{Undo::ReopenTabs{QStringLiteral("org.example.browser"), {QStringLiteral("https://example.org/a")}}},
         [&](AppDelegate&) { apps.located[QStringLiteral("org.example.browser")] = browser; },
         QStringLiteral("Les onglets sont rouverts"),
         [&] {
             ASSERT_EQ(apps.opened.size(), 1u);
             EXPECT_EQ(apps.opened[0].first, browser);
             EXPECT_EQ(apps.opened[0].second, QStringList{QStringLiteral("https://example.org/a")});
         }},
        {"give an app its speed back", Undo{Undo::RestoreSpeed{4242, QStringLiteral("org.example.editor")}}, {},
         QStringLiteral("L'app a déjà retrouvé sa vitesse"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake apps outlive each round's delegate, so openings from an earlier row would spoil
        // the count of one.
        apps.opened.clear();
        auto delegate = make();
        delegate->launch();
        // Calling an empty std::function throws, so the rows without a step are skipped.
        if (c.arrange)
            c.arrange(*delegate);
        HistoryStore& history = delegate->history();
        HistoryEntry entry;
        entry.kind = HistoryEntry::Kind::lighten;
        entry.date = clock.now();
        entry.title = QString::fromLatin1(c.name);
        entry.undo = c.undo;
        const QUuid id = history.record(entry);
        // Undo is given the entry as the journal holds it, found by the id that record returned,
        // not the local one.
        const auto recorded = std::find_if(history.entries().begin(), history.entries().end(),
                                           [&](const HistoryEntry& e) { return e.id == id; });
        ASSERT_NE(recorded, history.entries().end());
        ToastCenter& toasts = delegate->toasts();
        history.undo(*recorded, &toasts);
        // Owners may answer later, so the wait is on the text itself; a timeout prints whichever
        // toast is showing.
        EXPECT_TRUE(waitUntil([&] { return toasts.current() && toasts.current()->text == c.toast; }))
            << (toasts.current() ? toasts.current()->text.toStdString() : std::string("no toast"));
        const auto undone = std::find_if(history.entries().begin(), history.entries().end(),
                                         [&](const HistoryEntry& e) { return e.id == id; });
        ASSERT_NE(undone, history.entries().end());
        EXPECT_TRUE(undone->undone);
        if (c.check)
            c.check();
    }
}

// After an undo from the journal the disk store must read the Trash again by itself: the test
// calls scan once, before the undo.
TEST_F(AppDelegateTest, FilesPutBackFromTheJournalRefreshTheDiskReport)
{
    userFiles.folders[UserFiles::Place::trash] = {{QStringLiteral("/h/T/files")}, {QStringLiteral("/h/T/files")}};
    UserFiles::Entry trashed;
    trashed.path = QStringLiteral("/h/T/files/a.txt");
    trashed.allocated = 120'000'000;
    trashed.isRegular = true;
    userFiles.add(UserFiles::Place::trash, trashed);
    auto delegate = make();
    delegate->launch();
    DiskStore& disk = delegate->disk();
    disk.scan();
    ASSERT_TRUE(waitUntil([&] { return disk.report() && !disk.isScanning(); }));
    ASSERT_TRUE(disk.category(CleanCategory::ID::trash));
    // The first report must hold the file, or an empty Trash later would prove nothing.
    ASSERT_FALSE(disk.category(CleanCategory::ID::trash)->items.empty());

    // The journal puts the file back: it leaves the Trash.
    userFiles.placeListings[UserFiles::Place::trash].entries.clear();
    // Both the listing and the entry go, so a new scan finds no trace of the file. This is done by
    // hand, ahead of the undo, so the report stays stale until something scans again.
    userFiles.entries.remove(trashed.path);
    HistoryEntry entry;
    entry.kind = HistoryEntry::Kind::cleaning;
    entry.date = clock.now();
    entry.undo = HistoryEntry::Undo{HistoryEntry::Undo::RestoreFiles{{{QStringLiteral("/h/a.txt"), trashed.path}}}};
    const QUuid id = delegate->history().record(entry);
    const auto& entries = delegate->history().entries();
    const auto recorded = std::find_if(entries.begin(), entries.end(), [&](const HistoryEntry& e) { return e.id == id; });
    ASSERT_NE(recorded, entries.end());
    delegate->history().undo(*recorded, &delegate->toasts());
    ASSERT_TRUE(waitUntil([&] { return !delegate->history().isUndoing(id); }));
    // The category may vanish from the report or stay with no items; both count as refreshed.
    EXPECT_TRUE(waitUntil([&] {
        const std::optional<CleanCategory> trash = disk.category(CleanCategory::ID::trash);
        return !disk.isScanning() && (!trash || trash->items.empty());
    }));
    EXPECT_EQ(disk.selectedTotal(), 0);
}

TEST_F(AppDelegateTest, QuittingGivesBackWhatIsPaused)
{
    auto delegate = make();
    delegate->launch();
    processes.add({photoPID, 6100});
    delegate->pauser()->observe(photoSnapshot(clock.now()));
    ASSERT_TRUE(answered(delegate->pauser()->pause(photos, clock.now().addSecs(600), false)));
    // Proves the process is really stopped before quitting, so running at the end means it was
    // resumed.
    ASSERT_EQ(*processes.find({photoPID, 6100}), FakeProcessControl::State::stopped);

    bool resumedInLoop = false;
    // Records at each change whether no pause is left. Checked after exec returns, while the
    // delegate is still alive, it tells a resume made during the loop from one left to the
    // delegate's destruction.
    QObject::connect(delegate->pauser(), &BackgroundPauser::pausesChanged, delegate.get(),
            [&] { resumedInLoop = delegate->pauser()->pauses().empty(); });
    QTimer::singleShot(0, &termination, [&] { Q_EMIT termination.terminationRequested(); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(resumedInLoop) << "given back before the event loop ended";
    EXPECT_EQ(*processes.find({photoPID, 6100}), FakeProcessControl::State::running);
    EXPECT_FALSE(defaults.contains(BackgroundPauser::pausesKey)) << "nothing left for the next launch to repair";
}

// Emits the pages' own signals, as a press would, and follows each to the fake apps or to the
// pauser.
TEST_F(AppDelegateTest, TheHomeAndLivePagesActThroughTheReliefStores)
{
    auto delegate = make();
    delegate->launch();
    RootView* root = delegate->mainWindow()->rootView();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->hasPage(Screen::home));
    EXPECT_TRUE(root->hasPage(Screen::live));
    EXPECT_TRUE(root->hasPage(Screen::diskCategory));
    EXPECT_TRUE(root->hasDialog(Modal::confirmPermanentDelete));

    delegate->router().setScreen(Screen::home);
    auto* home = qobject_cast<HomeView*>(root->page());
    ASSERT_NE(home, nullptr);
    const AppUsage editor = appRow(4242, QStringLiteral("Editeur"));
    apps.quitsWhenAsked.insert(editor.id);
    Q_EMIT home->quitRequested(editor);
    EXPECT_EQ(apps.count(FakeApps::Call::terminate), 1) << "the card's quit reaches the app";

    delegate->router().setScreen(Screen::live);
    auto* live = qobject_cast<LiveView*>(root->page());
    ASSERT_NE(live, nullptr);
    // Unlike the editor, this app is not in the set that quits when asked, so its row can be seen
    // as quitting until the test ends it.
    const AppUsage viewer = appRow(4343, QStringLiteral("Visionneuse"));
    Q_EMIT live->actionRequested(AppRowModel::Action::quit, viewer);
    EXPECT_EQ(apps.count(FakeApps::Call::terminate), 2) << "the row's quit reaches the app";
    EXPECT_TRUE(live->state().isQuitting(viewer.identity()));
    apps.end(viewer.id);
    // The quit is noticed by polling on the fake timers, so time must move; three intervals leave
    // room for more than one poll.
    timers.advance(AppActions::quitPoll * 3);
    EXPECT_TRUE(waitUntil([&] { return live->state().isClosed(viewer.identity()); })) << "the row turns closed";
    EXPECT_FALSE(live->state().isQuitting(viewer.identity()));

    // A task the pauser does not know is refused with the row's own toast.
    AppUsage task = appRow(5151, QStringLiteral("Indexation"));
    // Turned into a background task with no running app, and with a pid the pauser has not
    // observed.
    task.kind = AppUsage::Kind::background;
    task.runningApp.reset();
    Q_EMIT live->actionRequested(AppRowModel::Action::pause, task);
    ASSERT_TRUE(waitUntil([&] {
        return delegate->toasts().current() && delegate->toasts().current()->text == AppRowModel::pauseRefusedText();
    }));
    EXPECT_EQ(delegate->toasts().current()->duration, AppRowModel::pauseRefusedSeconds);

    // A known task pauses for an hour from the row, and resumes from it.
    processes.add({photoPID, 6100});
    delegate->pauser()->observe(photoSnapshot(clock.now()));
    AppUsage photoRow = photoSnapshot(clock.now()).apps[0];
    Q_EMIT live->actionRequested(AppRowModel::Action::pause, photoRow);
    ASSERT_TRUE(waitUntil([&] { return delegate->pauser()->pauses().count(photos) > 0; }));
    // Exact equality needs a clock that stands still between the press and the check: the end is
    // now plus 3600 seconds.
    EXPECT_EQ(delegate->pauser()->pauses().at(photos).until, clock.now().addSecs(3600));
    Q_EMIT live->actionRequested(AppRowModel::Action::resume, photoRow);
    EXPECT_TRUE(delegate->pauser()->pauses().empty());
}

} // namespace

namespace {

// One login item goes through the list: read after the delay, switched off, then switched on again
// from the journal.
TEST_F(AppDelegateTest, TheStartupListIsReadThirtySecondsAfterLaunchAndTheJournalUndoReachesIt)
{
    startupItems.logins = std::vector<LoginItemInfo>{{"Outil", "/auto/outil.desktop", false}};
    auto delegate = make();
    delegate->launch();
    StartupStore* startup = delegate->startup();
    ASSERT_NE(startup, nullptr);
    ASSERT_NE(delegate->loginItem(), nullptr);
    // 29 and 1 add up to 30 on the fake timers, which puts one check on each side of the limit.
    timers.advance(29);
    EXPECT_FALSE(startup->isLoading());
    EXPECT_TRUE(startup->entries().empty()) << "nothing read before 30 s";
    timers.advance(1);
    EXPECT_TRUE(startup->isLoading());
    ASSERT_TRUE(waitUntil([&] { return !startup->isLoading(); }));
    ASSERT_EQ(startup->entries().size(), 2u) << "the login item and the app itself";

    // Expects the login item first in the list, before the app's own entry.
    startup->setEnabled(startup->entries()[0], false);
    ASSERT_TRUE(waitUntil([&] { return startup->busy().isEmpty() && !delegate->history().entries().empty(); }));
    // A copy, so the undo below does not depend on the journal's list staying unchanged.
    const HistoryEntry journal = delegate->history().entries().front();
    EXPECT_EQ(journal.title, "Outil retiré du démarrage");
    bool answered = false;
    bool undone = false;
    // With no toasts to read, the callback is the way to learn that the undo ended and whether it
    // worked.
    delegate->history().undo(journal, nullptr, [&](bool ok, const QString&) {
        answered = true;
        undone = ok;
    });
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    EXPECT_TRUE(undone);
    // Exactly one off and one on, for the same path: the undo reversed the change and did not
    // repeat it.
    EXPECT_EQ(startupItems.calls(), (QStringList{"login /auto/outil.desktop off", "login /auto/outil.desktop on"}));

    delegate->router().setScreen(Screen::startup);
    EXPECT_NE(qobject_cast<StartupView*>(delegate->mainWindow()->rootView()->page()), nullptr)
        << "the window's startup page reads the same store";
}

} // namespace
