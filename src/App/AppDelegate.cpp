/*
 * Assembles the app: it builds the long-lived stores on the platform services, then opens the
 * windows, the tray and the menu. The constructor makes what is needed whatever the system
 * version; launch checks that version, makes the remaining stores in the order their references
 * require, and shows the first window. Work the first frame can do without runs through
 * afterFirstFrame. Pages come from factories that look at the stores when called and give no page
 * where a store is missing. Quitting goes in stages: resume paused apps, stop a running clean,
 * give slowed apps their speed back, then leave the event loop.
 */
#include "App/AppDelegate.h"
#include "Platform/SystemPlatform.h"

#include "Stores/AppActions.h"
#include "Stores/SolutionActions.h"
#include "Stores/AppThrottler.h"
#include "Stores/BackgroundPauser.h"
#include "Stores/BatteryAdvisor.h"
#include "Stores/BrowserTabsStore.h"
#include "Stores/DiagnosticReport.h"
#include "Stores/DiskStore.h"
#include "Stores/HealthStore.h"
#include "Stores/HistoryStore.h"
#include "Stores/InboxStore.h"
#include "Stores/LightenSession.h"
#include "Stores/StartupStore.h"
#include "Stores/StuckAppCenter.h"
#include "Stores/ToastCenter.h"
#include "Stores/TrashRestorer.h"
#include "Stores/Uninstaller.h"
#include "Stores/AlertWatcher.h"
#include "App/AppMenu.h"
#include "Stores/LiveListSettings.h"
#include "App/MainWindowController.h"
#include "App/MenuBarController.h"
#include "App/OnboardingWindowController.h"
#include "Stores/OnboardingModel.h"
#include "System/LoginItem.h"
#include "Stores/Preferences.h"
#include "Stores/Router.h"
#include "App/UnsupportedController.h"
#include "Stores/Updater.h"
#include "Core/LaterTurn.h"
#include "Core/WorkerPool.h"
#include "Design/NacreBackground.h"
#include "Platform/UpdateFramework.h"
#include "Views/Shell/RootView.h"
#include "Views/Notices/SettingsNotice.h"
#include "Platform/Apps.h"
#include "Platform/BackupTool.h"
#include "Platform/DesktopSettings.h"
#include "Platform/UserFiles.h"
#include "Platform/WindowSurface.h"
#include "Platform/Defaults.h"
#include "Platform/MachineIdentity.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PowerSource.h"
#include "Platform/TerminationSignals.h"
#include "Platform/Trash.h"
#include "System/AppProtection.h"
#include "System/AudioActivity.h"
#include "System/FullDiskAccess.h"
#include "System/HealthChecker.h"
#include "System/PowerInfo.h"
#include "System/CameraWatcher.h"
#include "System/FullDiskAccess.h"
#include "System/InstalledApps.h"
#include "Platform/BundleInfo.h"
#include "Platform/Clock.h"
#include "Views/Settings/ReportLocationDialog.h"
#include "Views/Battery/BatteryView.h"
#include "Views/Detail/AppDetailView.h"
#include "Views/Disk/DiskCategoryView.h"
#include "Views/Disk/DiskCleaningView.h"
#include "Views/Disk/DiskView.h"
#include "Views/Disk/PermanentDeleteDialog.h"
#include "Views/Health/HealthHomeCard.h"
#include "Views/Health/HealthView.h"
#include "Views/History/HistoryView.h"
#include "Views/Home/HomeBatteryCard.h"
#include "Views/Home/HomeView.h"
#include "Views/Lighten/LightenResultView.h"
#include "Views/Lighten/LighteningView.h"
#include "Views/Live/LiveState.h"
#include "Views/Live/LiveView.h"
#include "Views/Notices/NoticesView.h"
#include "Views/Settings/AddProtectedAppView.h"
#include "Views/Settings/SettingsView.h"
#include "Views/Startup/StartupView.h"
#include "Views/Uninstall/UninstallDialog.h"
#include "Views/Uninstall/UninstallView.h"
#include "System/HangDetector.h"
#include "System/SystemSupport.h"

#include <QApplication>
#include <QBackingStore>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <utility>

namespace {

// What the relief stores know of a live row.
AppRowModel::Facts liveFacts(const AppUsage& app, const BackgroundPauser& pauser, const AppThrottler& throttler,
                             const BrowserTabsStore& tabs)
{
    // The two stores use different keys: pauses are found by the app's name, slowed apps by its
    // id. A row in neither keeps the default facts, apart from the pausable flag and the tab note.
    AppRowModel::Facts facts;
    facts.pausable = BackgroundPauser::pausable().contains(app.name);
    if (const auto pause = pauser.pauses().find(app.name); pause != pauser.pauses().end())
        facts.pauseEnd = BackgroundPauser::time(pause->second.until);
    if (const auto slowed = throttler.throttled().find(app.id); slowed != throttler.throttled().end()) {
        switch (slowed->second.reason) {
        case AppThrottler::Reason::slowdown: facts.throttle = AppRowModel::SlowedBy::slowdown; break;
        case AppThrottler::Reason::videoCall: facts.throttle = AppRowModel::SlowedBy::videoCall; break;
        case AppThrottler::Reason::heat: facts.throttle = AppRowModel::SlowedBy::heat; break;
        }
    }
    facts.tabNote = tabs.note(app);
    return facts;
}

// The logo compiled in, drawn at the sizes window managers and task bars ask for, in pictures a worker
// can make.
QList<QImage> appIconPictures()
{
    QSvgRenderer logo(QStringLiteral(":/sorvel.svg"));
    QList<QImage> pictures;
    // An empty list leaves the icon built from it null, and the constructor's continuation then
    // keeps the application icon as it is.
    if (!logo.isValid())
        return pictures;
    for (const int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        QSizeF drawn = logo.defaultSize();
        // The logo keeps its proportions and is centred in the square. A logo of 200 by 100 drawn
        // for side 64 scales to 64 by 32 and starts 16 pixels down, (64 - 32) / 2.
        drawn.scale(side, side, Qt::KeepAspectRatio);
        logo.render(&painter, QRectF(QPointF((side - drawn.width()) / 2, (side - drawn.height()) / 2), drawn));
        // The painter has to let go of the picture before it is copied into the list, otherwise
        // the copy would be made from an image still being painted on.
        painter.end();
        pictures << picture;
    }
    return pictures;
}

// Runs its work once, on the turn after its window was first exposed: Qt paints and flushes a widget
// window while it takes the exposure in, so the frame is on the screen by then. A window that is
// never exposed (minimised at once, a window manager that never maps it) gets the work after a bound.
class FirstFrame final : public QObject {
public:
    static constexpr int boundMs = 3000;

    // The object belongs to the context, so when that goes first the work is dropped without
    // running. Otherwise it deletes itself after run, and nobody has to keep the pointer.
    FirstFrame(QWindow* window, QObject* context, std::function<void()> work)
        : QObject(context)
        , m_work(std::move(work))
    {
        window->installEventFilter(this);
        QTimer::singleShot(boundMs, this, [this] { run(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt sends an expose event also when a window stops being exposed, so the type alone does
        // not show that a frame can appear.
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            // With the filter gone, later exposures cannot queue another run.
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(this, [this] { run(); }, Qt::QueuedConnection);
        }
        // The event is only watched: returning true would keep it from the window, which would
        // then not paint.
        return false;
    }

private:
    void run()
    {
        // Both the queued call and the bound's timer can arrive here. The work is taken out of the
        // member before it is called, so a second arrival, even one from an event loop started
        // inside the work, finds it empty.
        if (m_work)
            std::exchange(m_work, nullptr)();
        deleteLater();
    }

    std::function<void()> m_work;
};

} // namespace

// Runs the work once after the window's first frame, or after FirstFrame's bound. The window must
// be a top-level one, and winId has to come first because windowHandle, used below, is null until
// the native window exists.
void AppDelegate::afterFirstFrame(QWidget* window, std::function<void()> work)
{
    window->winId(); // the native window the exposure comes to
    // The memory the first frame is painted into is made ready while the window waits for it.
    if (QBackingStore* store = window->backingStore(); store && window->isVisible())
        WindowSurface::prepare(*window->windowHandle(), *store, window->size());
    new FirstFrame(window->windowHandle(), this, [this, work = std::move(work)] {
        // The flag is set before the work runs and settles who sets the application icon. Pictures
        // that were ready earlier wait in m_waitingIcon and are used here; pictures that come
        // later find m_framed true and are set by their own continuation.
        m_framed = true;
        if (!m_waitingIcon.isNull())
            QGuiApplication::setWindowIcon(std::exchange(m_waitingIcon, QIcon()));
        work();
    });
}

AppDelegate::Platform AppDelegate::Platform::of(const SystemPlatform& system, PowerSource& power)
{
    // These values are matched by position, so a change in the order of Platform's members has to
    // be followed here. Sound streams and startup items go in as pointers; the rest of the class
    // treats null startup items as a system without them.
    return Platform{system.clock(), system.timers(), system.defaults(), system.apps(), system.appFiles(),
                    system.notificationCenter(), system.machineIdentity(), system.bundleInfo(),
                    system.desktopSettings(), system.terminationSignals(), system.workspace(), system.statusItem(),
                    system.activity(), &system.soundStreams(), system.processControl(), system.slowing(),
                    system.callApps(), system.scripting(), power, system.userFiles(), system.trash(),
                    &UpdateFramework::start, &system.startupItems()};
}

// Members are built in the order the class declares them, not the order written here, and several
// take references to earlier ones: the protection asks the preferences, the monitor uses the
// protection, the disk store writes to the history. Moving a declaration can therefore hand out a
// reference to an object not yet built. The default protected apps are left for lookUpDefaultApps
// after the first frame.
AppDelegate::AppDelegate(const Platform& platform, SystemMonitor::Reader read, QStringList arguments,
                         QObject* parent)
    : QObject(parent)
    , m_platform(platform)
    , m_arguments(std::move(arguments))
    , m_mac(MachineInfo::read(platform.identity))
    , m_preferences(std::make_unique<Preferences>(platform.defaults, platform.apps, Preferences::DefaultApps::later))
    , m_protection(std::make_unique<AppProtection>(
          [preferences = m_preferences.get()](const QString& id) { return preferences->isProtected(id); }))
    , m_monitor(std::make_unique<SystemMonitor>(std::move(read), *m_protection, platform.apps, platform.clock,
                                                platform.timers))
    , m_router(std::make_unique<Router>())
    , m_toasts(std::make_unique<ToastCenter>(platform.timers))
    , m_history(std::make_unique<HistoryStore>(platform.appFiles, platform.clock))
    , m_disk(std::make_unique<DiskStore>(platform.userFiles, platform.trash, platform.apps, platform.clock,
                                         platform.timers, *m_history))
    , m_inbox(std::make_unique<InboxStore>(platform.defaults, platform.clock))
    , m_liveList(std::make_unique<LiveListSettings>(platform.defaults))
{
    // Every window shows the logo, the about tab too. It is drawn on a worker while the first window is
    // made; the windows already open take it from the application once the first frame is up.
    if (QGuiApplication::windowIcon().isNull()) {
        // The drawing runs on a pool thread, its result is taken in on the delegate's thread. The
        // later turn also means that the continuation cannot run inside the constructor, however
        // fast the drawing was.
        takeOnLaterTurn(QtConcurrent::run(appIconPictures), this, [this](const QList<QImage>& pictures) {
            QIcon icon;
            // QImage may be painted on a worker, while a QPixmap belongs to the GUI thread, so the
            // conversion happens here and not in appIconPictures.
            for (const QImage& picture : pictures)
                icon.addPixmap(QPixmap::fromImage(picture));
            if (icon.isNull())
                return;
            if (m_framed)
                QGuiApplication::setWindowIcon(icon);
            else
                m_waitingIcon = icon;
        });
    }
    // The login item exists exactly when the platform has startup items. The diagnostic report is
    // made only with it, and makeStartupStore dereferences it after testing the startup items
    // alone, so the two conditions have to stay the same.
    if (platform.startupItems)
        m_loginItem = std::make_unique<LoginItem>(*platform.startupItems);
    m_uninstaller = std::make_unique<Uninstaller>(platform.apps, platform.userFiles, platform.trash, platform.workspace,
                                                  platform.identity, *m_history, platform.clock);
    connect(m_preferences.get(), &Preferences::protectedAppsChanged, m_protection.get(),
            &AppProtection::protectedAppsChanged);
    // A termination signal takes the same way out as the menu's quit, so paused and slowed apps
    // are given back then too.
    connect(&platform.termination, &TerminationSignals::terminationRequested, this, &AppDelegate::quit);

    // The settings screen's reach: the own login item, the permissions, the installed apps, the report.
    m_fullDiskAccess = std::make_unique<FullDiskAccess>(platform.userFiles);
    m_installedApps = std::make_unique<InstalledApps>(platform.apps);
    m_batteryReport = std::make_unique<BatteryHealthReport::Cache>(platform.power, platform.clock);
    if (m_loginItem) {
        // The closures below outlive the constructor, so they hold pointers to the services and
        // not the `platform` parameter, which is only a reference to the caller's object.
        UserFiles* files = &platform.userFiles;
        const Clock* clock = &platform.clock;
        m_diagnostic = std::make_unique<DiagnosticReport>(DiagnosticReport::Services{
            *m_monitor, *m_preferences, *m_history, m_mac, *m_fullDiskAccess, *m_loginItem, *m_batteryReport,
            [clock] { return clock->now().toLocalTime(); },
            platform.bundle.string(QStringLiteral("CFBundleShortVersionString")),
            platform.bundle.string(QStringLiteral("CFBundleVersion")),
            [files](const QString& path) { files->reveal(path); }, ReportLocationDialog::chooser()});
    }
}

AppDelegate::~AppDelegate()
{
    // No onboarding window leaves this null, which delete accepts. An open one has a model that
    // refers to the monitor, the disk store and the preferences, so it has to go while those still
    // exist.
    delete m_onboarding;
    // The windows go before the stores they show. No worker is waited for: a job holds what it owns or
    // shares and the platform, which main keeps until the jobs are done.
    m_mainWindow.reset();
    m_menuBar.reset();
}

// The order of the calls carries the dependencies: the battery advisor takes references to the
// pauser and the actions that makeReliefStores makes, and the undo handlers need the battery
// advisor as well. The first window comes after them because its page factories give no page for a
// store that is still missing.
void AppDelegate::launch()
{
    // The update service is there even when the gate stops the launch; the menu comes with the first frame.
    m_updater = std::make_unique<Updater>(m_arguments, m_platform.startUpdates);

    const std::optional<OperatingSystemVersion> running = m_platform.identity.systemVersion().knownRelease;
    const OperatingSystemVersion minimum = SystemSupport::minimum(m_platform.bundle);
    // The release may be unknown. The branch dereferences it for the window's text, so it relies
    // on isSupported to be false only when a release is known.
    if (!SystemSupport::isSupported(running, minimum)) {
        // This path makes no tray icon, so closing the one window has to end the app.
        QApplication::setQuitOnLastWindowClosed(true);
        m_unsupported = std::make_unique<UnsupportedController>(*running, minimum, m_platform.workspace,
                                                                [this] { quit(); });
        m_unsupported->show();
        afterFirstFrame(m_unsupported->window(), [this] { makeMenu(); });
        // After this return the pauser, the throttler, the session and the battery advisor stay
        // null. Code that an unsupported system can still reach, such as quit and makeMenu, tests
        // its pointers for that reason.
        return;
    }
    // Closing the last window leaves the app watching.
    QApplication::setQuitOnLastWindowClosed(false);

    connect(&m_platform.notifications, &NotificationCenter::clicked, this, &AppDelegate::openNotification);
    // A settings file that keeps the settings out is said once per kind of trouble.
    m_platform.defaults.onTrouble([self = QPointer<AppDelegate>(this)](Defaults::Trouble trouble) {
        // The defaults belong to the platform, which outlives the delegate, so a late report has
        // to find out whether there is still someone to show it.
        if (self)
            self->m_toasts->show(SettingsNotice::toast(trouble == Defaults::Trouble::unreadable
                                                            ? SettingsNotice::Kind::unreadable
                                                            : SettingsNotice::Kind::unwritten));
    });

    m_alerts = std::make_unique<AlertWatcher>(*m_monitor, *m_preferences, *m_history, *m_inbox,
                                              m_platform.notifications, m_platform.clock,
                                              [this] { return isFrontmost(); });
    m_inbox->watch(*m_monitor);
    makeReliefStores();
    makeStartupStore();
    // Watching from now on: the low-battery notice and the plug-in give-back need no window.
    m_battery = std::make_unique<BatteryAdvisor>(
        BatteryAdvisor::Services{*m_monitor, *m_preferences, *m_inbox, &m_platform.notifications, *m_pauser, *m_history,
                                 m_platform.power, *m_actions, nullptr, [this] { return isFrontmost(); }},
        BatteryAdvisor::isDemo(m_arguments));
    // The handlers are registered by dereferencing the actions, pauser, battery, tabs and
    // throttler, so this cannot move above the creation of any of them.
    setUndoHandlers();
    makeHealthStore();
    m_uninstaller->toasts = m_toasts.get();

    // The commands are gathered now, but the tray that uses them is made only after the first
    // frame. They capture the delegate and look up its stores when called.
    MenuBarController::Commands tray;
    tray.openMain = [this] { showMainWindow(); };
    // The command stays empty unless the page table has a settings screen; makeMenu applies the
    // same test to its own settings command. Asking the table runs no factory, so no page is built
    // here.
    if (windowPages().count(Screen::settings))
        tray.openSettings = [this] { showSettings(); };
    tray.openScreen = [this](Screen screen) {
        m_router->setScreen(screen);
        showMainWindow();
    };
    tray.showBatteryAdvice = [this] { showBatteryAdvice(); };
    tray.batteryAdviceCount = [this](const SystemSnapshot& snapshot) { return int(m_battery->advice(snapshot).size()); };
    tray.quit = [this] { quit(); };
    tray.windowVisible = &AppDelegate::hasVisibleWindows;

    if (OnboardingWindowController::firstWindow(m_arguments, m_platform.defaults.boolValue(OnboardingModel::doneKey))
        == OnboardingWindowController::FirstWindow::onboarding)
        showOnboarding();
    else
        showMainWindow();

    // What the first frame does not need waits for it. The first sample: the window shows its pages
    // waiting for it, and a page built from a sample taken in before the window's exposure made the
    // first frame wait for its texts. The tray (its watcher is asked over the bus), the menu, the
    // default protected apps (a read of every installed app, on a worker) and the icon theme, which no
    // page built before reads.
    QWidget* first = m_onboarding ? m_onboarding->window() : m_mainWindow->window();
    // The closure owns the tray commands until the frame is up and must be mutable to move them
    // on. Moving is fine because FirstFrame runs its work a single time.
    afterFirstFrame(first, [this, tray = std::move(tray)]() mutable {
        m_monitor->start();
        m_menuBar = std::make_unique<MenuBarController>(*m_monitor, *m_preferences, *m_inbox, m_platform.statusItem,
                                                        m_platform.clock, std::move(tray));
        // The tray turns while a relief session quits its apps.
        if (m_session) {
            // The menu bar is the context of this connection, so the link ends when the destructor
            // resets it, while the session still exists.
            connect(m_session.get(), &LightenSession::phaseChanged, m_menuBar.get(), [this] {
                m_menuBar->setWorking(m_session->phase() == LightenSession::Phase::running);
            });
        }
        makeMenu();
        m_preferences->lookUpDefaultApps();
        m_machineIcon = m_platform.apps.icon(QStringLiteral("computer"));
    });
}

// Both launch paths come here after their first frame. A repeated call returns at once, so the
// windows are not attached twice and the commands are not replaced.
void AppDelegate::makeMenu()
{
    if (m_menu)
        return;
    AppMenu::Commands commands;
    if (windowPages().count(Screen::settings))
        commands.showSettings = [this] { showSettings(); };
    commands.showMainWindow = [this] { showMainWindow(); };
    commands.quit = [this] { quit(); };
    m_menu = std::make_unique<AppMenu>(commands, *m_updater);
    // The windows already open get the commands' shortcuts; those opened later get them as they open.
    for (QWidget* window : {m_unsupported ? m_unsupported->window() : nullptr,
                            m_mainWindow ? m_mainWindow->window() : nullptr,
                            m_onboarding ? m_onboarding->window() : nullptr}) {
        if (window)
            m_menu->attach(window);
    }
}

void AppDelegate::showBatteryAdvice()
{
    if (m_battery)
        m_battery->clearDeselected();
    m_router->setScreen(Screen::battery);
    showMainWindow();
}

// The window is made on the first call and kept, so later calls only present it again, with the
// pages and the router state it had.
void AppDelegate::showMainWindow()
{
    if (!m_mainWindow) {
        auto* root = new RootView({*m_router, *m_toasts, m_platform.clock, *m_inbox, m_mac}, windowPages(),
                                  windowDialogs());
        m_mainWindow = std::make_unique<MainWindowController>(root, *m_monitor, m_platform.timers, m_platform.defaults,
                                                              m_platform.desktop);
        m_mainWindow->rootView()->setStuckCenter(m_stuck.get());
        // At launch the window usually comes before the menu, and makeMenu then attaches it. This
        // line serves a main window opened later, for example after the onboarding closes.
        if (m_menu)
            m_menu->attach(m_mainWindow->window());
        // The backdrop fills the whole window: painted on the pool while the window is shown and
        // mapped, it is ready (or nearly) when the first frame is.
        QWidget* window = m_mainWindow->window();
        NacreBackground::prepare(window->size(), window->devicePixelRatioF());
    }
    m_mainWindow->present();
}

// Gives a fresh table from screens to page factories. Building the table makes no page, so callers
// may also use it just to ask whether a screen exists. A factory looks at its store when it runs;
// where that store was not made it returns null instead of a page.
RootView::Pages AppDelegate::windowPages()
{
    const Clock& clock = m_platform.clock;
    RootView::Pages pages{
        {Screen::home, [this] { return homePage(); }},
        {Screen::live, [this] { return livePage(); }},
        {Screen::disk, [this, &clock]() -> QWidget* { return new DiskView(*m_disk, *m_router, clock); }},
        {Screen::diskCleaning, [this]() -> QWidget* { return new DiskCleaningView(*m_disk, *m_router); }},
        {Screen::history, [this, &clock]() -> QWidget* { return new HistoryView({*m_history, *m_toasts, clock}); }},
        {Screen::appDetail, [this] { return detailPage(); }},
        {Screen::diskCategory,
         [this]() -> QWidget* { return new DiskCategoryView(*m_disk, *m_router, *m_toasts); }},
        {Screen::lighten,
         [this]() -> QWidget* { return m_session ? new LighteningView(*m_session, *m_router) : nullptr; }},
        {Screen::lightenDone,
         [this]() -> QWidget* { return m_session ? new LightenResultView(*m_session, *m_router) : nullptr; }},
        {Screen::settings, [this] { return settingsPage(); }},
        {Screen::startup, [this]() -> QWidget* { return m_startup ? new StartupView(*m_startup) : nullptr; }},
        {Screen::battery,
         [this]() -> QWidget* { return m_battery ? new BatteryView(*m_monitor, *m_battery) : nullptr; }},
        {Screen::health,
         [this, &clock]() -> QWidget* {
             return m_healthStore ? new HealthView(*m_healthStore, *m_router, clock) : nullptr;
         }},
        {Screen::uninstall, [this, &clock]() -> QWidget* { return new UninstallView(*m_uninstaller, *m_router, clock); }},
    };
    // The notices page is told whether a settings page exists. The answer is read from the
    // finished table, which is why this one entry is added after the others and not in the
    // initialiser.
    const bool settings = pages.count(Screen::settings) > 0;
    pages[Screen::notifications] = [this, &clock, settings]() -> QWidget* {
        return new NoticesView({*m_inbox, *m_router, clock, m_platform.timers}, settings);
    };
    return pages;
}

RootView::Dialogs AppDelegate::windowDialogs()
{
    return {
        {Modal::confirmPermanentDelete, [this]() -> QWidget* { return new PermanentDeleteDialog(*m_disk, *m_router); }},
        {Modal::addProtectedApp,
         [this]() -> QWidget* {
             return new AddProtectedAppView({*m_preferences, *m_router, *m_toasts, m_installedApps.get()});
         }},
        {Modal::uninstall,
         [this]() -> QWidget* { return new UninstallDialog(*m_uninstaller, *m_router, m_platform.timers); }},
    };
}

QWidget* AppDelegate::homePage()
{
    // The relief stores are made together at launch; none before it or on an unsupported system.
    if (!m_session)
        return nullptr;
    // The page and its closures hold plain pointers to the stores. That holds because the
    // destructor drops the main window before the stores, and a change to that order would leave
    // the pages with dangling pointers.
    BrowserTabsStore* tabs = m_tabs.get();
    auto* page = new HomeView(*m_monitor, *m_router, m_platform.clock, m_platform.timers,
                              [tabs](const AppUsage& app) { return tabs->note(app); });
    if (m_battery)
        page->setBatteryCard([this] { return new HomeBatteryCard(*m_battery, *m_router); });
    if (m_healthStore)
        page->setHealthCard([this] { return new HealthHomeCard(*m_healthStore, *m_router); });
    LightenSession* session = m_session.get();
    // The state is applied once by hand, since a session may already be running when the page is
    // made and no signal would tell it so. After that each phase change applies it again.
    const auto running = [page, session] { page->setSessionRunning(session->phase() == LightenSession::Phase::running); };
    running();
    // With the page as context the connection ends with the page; the session lives on and would
    // otherwise call into a deleted view.
    QObject::connect(session, &LightenSession::phaseChanged, page, running);
    QObject::connect(page, &HomeView::reliefStartRequested, session,
                     [session](const SystemSnapshot& snapshot) { session->start(snapshot, false); });
    AppActions* actions = m_actions.get();
    ToastCenter* toasts = m_toasts.get();
    QObject::connect(page, &HomeView::quitRequested, page, [page, actions, toasts](const AppUsage& app) {
        // The outcome can come back long after the request, when the page may be gone, so the page
        // is held through a QPointer. Every outcome other than quit reaches the page as false, so
        // the row is told about a failed attempt as well.
        actions->quitWithToast(app, *toasts, page, [page = QPointer<HomeView>(page), app](AppActions::QuitOutcome outcome) {
            if (page)
                page->quitFinished(app, outcome == AppActions::QuitOutcome::quit);
        });
    });
    return page;
}

QWidget* AppDelegate::livePage()
{
    // The session stands for the whole group: makeReliefStores also makes the pauser, throttler,
    // tabs and actions used here, so this one test covers them.
    if (!m_session)
        return nullptr;
    BackgroundPauser* pauser = m_pauser.get();
    AppThrottler* throttler = m_throttler.get();
    BrowserTabsStore* tabs = m_tabs.get();
    auto* page = new LiveView(*m_monitor, *m_router, *m_liveList, m_machineIcon,
                              [pauser, throttler, tabs](const AppUsage& app) {
                                  // The facts are worked out afresh whenever the view asks, so a
                                  // row shows the pause or slowdown as it is then and not as it
                                  // was when the page was made.
                                  return liveFacts(app, *pauser, *throttler, *tabs);
                              });
    QObject::connect(page, &LiveView::tabsRefreshRequested, tabs,
                     [tabs](const std::vector<AppUsage>& apps) { tabs->refreshRunning(apps); });
    AppActions* actions = m_actions.get();
    ToastCenter* toasts = m_toasts.get();
    const Clock* clock = &m_platform.clock;
    QObject::connect(page, &LiveView::actionRequested, page,
                     [page, actions, toasts, clock, pauser, throttler](AppRowModel::Action action, const AppUsage& app) {
        switch (action) {
        case AppRowModel::Action::quit:
            // The row is marked before the app is asked to quit, so even an outcome given within
            // the call finds a quit already begun.
            page->state().beginQuit(app);
            actions->quitWithToast(app, *toasts, page,
                                   [page = QPointer<LiveView>(page), app](AppActions::QuitOutcome outcome) {
                                       if (page)
                                           page->state().finishQuit(app, outcome == AppActions::QuitOutcome::quit);
                                   });
            break;
        case AppRowModel::Action::pause: {
            const QDateTime until = clock->now().addSecs(qint64(AppRowModel::pauseSeconds));
            // Only a refusal needs a message here. The page is the context, so if it goes before
            // the pauser has answered, no toast appears; the pause itself is not affected.
            takeOnLaterTurn(pauser->pause(app.name, until, false), page, [toasts](bool paused) {
                if (paused)
                    return;
                Toast refused;
                refused.text = AppRowModel::pauseRefusedText();
                refused.duration = AppRowModel::pauseRefusedSeconds;
                toasts->show(std::move(refused));
            });
            break;
        }
        case AppRowModel::Action::resume:
            pauser->resume(app.name);
            break;
        case AppRowModel::Action::restore:
            (void)throttler->restore(app.id, app.bundleID, true);
            break;
        default:
            break;
        }
    });
    return page;
}

QWidget* AppDelegate::detailPage()
{
    // The session is tested for all the stores dereferenced below: the solutions, tabs, throttler
    // and pauser are made in the same call as it.
    if (!m_session)
        return nullptr;
    return new AppDetailView({*m_monitor, *m_router, *m_preferences, *m_toasts, m_platform.clock, *m_solutions, *m_tabs,
                              *m_throttler, *m_pauser});
}

QWidget* AppDelegate::settingsPage()
{
    NotificationCenter* notifications = &m_platform.notifications;
    GeneralSettings::Needs general{*m_preferences, m_loginItem.get()};
    general.notificationPermission = [notifications](QObject* context,
                                                     std::function<void(AlertWatcher::Permission)> told) {
        AlertWatcher::permission(*notifications, context, std::move(told));
    };
    // The own bundle identifier is read once, when the page is made, and carried in the closure;
    // the notification service is held by pointer because the closure outlives this function.
    general.openNotificationSettings = [notifications, ownID = m_platform.apps.ownBundleIdentifier()] {
        AlertWatcher::openSystemSettings(*notifications, ownID);
    };
    SettingsView::Needs needs{*m_router, m_mac, general,
                              {*m_preferences, *m_router, *m_toasts, m_installedApps.get()}};
    needs.diagnostic = m_diagnostic.get();
    // The settings page can outlast the moment it was made in, so the closure checks that the
    // delegate is still there before it opens the onboarding again.
    needs.showOnboarding = [self = QPointer<AppDelegate>(this)] {
        if (self)
            self->showOnboarding();
    };
    needs.updater = m_updater.get();
    return new SettingsView(needs);
}

// Opens a new onboarding window and makes it the current one. The settings can ask for it again
// while one is open; the newer controller then takes over m_onboarding, and the close of the older
// one no longer opens the main window.
void AppDelegate::showOnboarding()
{
    const Platform& p = m_platform;
    // The startup store and login item go in as pointers because they may be null on a system
    // without startup items. The other stores exist from the constructor on.
    auto model = std::make_unique<OnboardingModel>(OnboardingModel::Services{
        *m_monitor, m_startup.get(), *m_disk, *m_preferences, p.notifications, FullDiskAccess(p.userFiles),
        m_loginItem.get(), p.defaults, p.apps, m_mac, p.timers, p.clock});
    // The pointer is taken before the model moves into the controller; the object itself stays
    // where it is, so it is still valid for setOnFinish below.
    OnboardingModel* shown = model.get();
    // Only the kept controller's close opens the main window: one that was replaced meanwhile only goes.
    auto me = std::make_shared<QPointer<OnboardingWindowController>>();
    QPointer<AppDelegate> self(this);
    auto* controller = new OnboardingWindowController(std::move(model), [self, me] {
        // Three cases end here without a main window: the delegate is gone, the controller is
        // gone, or another controller has become the current one. The `me` holder is needed
        // because this closure is written before the controller it has to recognise exists.
        if (!self || !*me || self->m_onboarding != *me)
            return;
        // Cleared before the main window opens, so that code run from there no longer sees an
        // onboarding window as current.
        self->m_onboarding = nullptr;
        self->showMainWindow();
    }, this);
    *me = controller;
    // Finishing the steps just closes the window, so it ends in the same close callback as closing
    // it by hand and the main window opens in one place.
    shown->setOnFinish([me] {
        if (*me)
            (*me)->close();
    });
    m_onboarding = controller;
    if (m_menu)
        m_menu->attach(controller->window());
    m_monitor->setUIVisible(true);
    controller->show();
}

void AppDelegate::showSettings()
{
    m_router->setScreen(Screen::settings);
    showMainWindow();
}

// Answers a request to show the app while it already runs. An unsupported system gets its notice
// again. With no window in view, which includes minimised ones, the main window is presented;
// otherwise the first visible window found is brought forward, so an open onboarding is not
// covered by a main window.
void AppDelegate::reopen()
{
    if (m_unsupported) {
        m_unsupported->show();
        return;
    }
    if (!hasVisibleWindows()) {
        showMainWindow();
        return;
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && !window->isMinimized() && window->windowType() == Qt::Window) {
            window->raise();
            window->activateWindow();
            return;
        }
    }
}

void AppDelegate::openNotification(const QString& identifier)
{
    // The click is answered at once; the window opens on the next turn.
    QMetaObject::invokeMethod(this, [this, identifier] { routeNotification(identifier); }, Qt::QueuedConnection);
}

// The pointer is not owned. makeReliefStores sets it to the centre it makes, so another centre
// given before launch is replaced; it has to be given afterwards to count.
void AppDelegate::setStuckCenter(StuckAppCenter* center)
{
    m_stuckCenter = center;
}

// Has to be called before launch, because makeHealthStore runs there once and makes no store when
// the facts are missing. The health screen and the home card then stay away.
void AppDelegate::setHealthPlatform(const HealthPlatform& health)
{
    m_health = health;
}

void AppDelegate::makeHealthStore()
{
    if (!m_health.facts)
        return;
    const Platform& p = m_platform;
    // One thread of its own: a slow read of the pass never holds the shared workers.
    m_healthPool = std::make_unique<WorkerPool>(1);
    // Held through a shared pointer since the battery probe keeps a share: a pass still running on
    // the pool has its source even if the delegate lets go of its own.
    m_healthPower = std::make_shared<PowerInfo>(p.power, p.clock, m_healthPool->pool());

    HealthChecker::Machine machine;
    // An unknown model leaves the field at its default; the other machine facts are still filled
    // in.
    if (const std::optional<QByteArray> model = p.identity.modelIdentifier())
        machine.model = QString::fromUtf8(*model);
    machine.isMakersOwnChip = p.identity.isMakersOwnChip();
    machine.isLaptop = m_mac.isLaptop;
    machine.knownRelease = p.identity.systemVersion().knownRelease;
    machine.systemName = m_mac.systemVersion;

    HealthChecker::Probes probes;
    probes.battery = [power = m_healthPower] { return power->battery(); };
    // These probes may run on the health pool, so they hold references to the platform's services,
    // which live until the jobs are done, and not to the delegate.
    probes.batteryReport = [&source = p.power] { return BatteryHealthReport::read(source); };
    probes.fullDiskAccess = [&files = p.userFiles] { return FullDiskAccess(files).isGranted(); };
    // Nothing and zero mean different things here. No desktop folder or a refused listing gives
    // nothing, so an unread desktop is not reported as an empty one; a folder that can be read and
    // holds no entry gives 0.
    probes.desktopItems = [&files = p.userFiles]() -> std::optional<int> {
        const QStringList listed = files.folder(UserFiles::Place::desktop).listed;
        if (listed.isEmpty())
            return std::nullopt;
        const UserFiles::Listing listing = files.list(listed.first());
        if (listing.denied)
            return std::nullopt;
        return int(listing.entries.size());
    };
    // A setting the desktop never told is not counted; no desktop publishes a transparency setting.
    probes.reduceMotion = [&desktop = p.desktop] { return desktop.knownReduceMotion(); };
    // Without a backup tool the probe stays an empty function. With one, a state that cannot be
    // read gives nothing, which is kept apart from a backup that is read and found not configured.
    if (BackupTool* backup = m_health.backup) {
        probes.backup = [backup]() -> std::optional<HealthReadings::BackupInfo> {
            const std::optional<BackupTool::State> state = backup->read();
            if (!state)
                return std::nullopt;
            return HealthReadings::BackupInfo{state->configured, state->automatic, state->last};
        };
    }
    m_checker = std::make_unique<HealthChecker>(*m_health.facts, std::move(machine), std::move(probes), p.timers,
                                                m_healthPool->pool());
    HealthStore::Services services{*m_checker,
                                   *m_inbox,
                                   p.defaults,
                                   p.clock,
                                   p.timers,
                                   p.notifications,
                                   [this] { return isFrontmost(); },
                                   m_health.settings,
                                   windowPages().count(Screen::battery) > 0};
    // The second argument turns false with the same launch argument that makeReliefStores tests
    // for its pauser and throttler.
    m_healthStore = std::make_unique<HealthStore>(std::move(services), !m_arguments.contains(QStringLiteral("--snapshot")));
    m_healthStore->watch(*m_monitor, m_preferences.get());
}

void AppDelegate::routeNotification(const QString& identifier)
{
    // A stuck app's notification opens the window only while an app is still shown as stuck, through
    // the centre's own way to the window.
    if (identifier == StuckAppCenter::notificationID) {
        // The first pair of parentheses fetches the function stored in the centre, which may be
        // empty, and the second calls it. makeReliefStores stores one that ends in this class's
        // own showMainWindow.
        if (m_stuckCenter && m_stuckCenter->current() && m_stuckCenter->showMainWindow())
            m_stuckCenter->showMainWindow()();
        return;
    }
    // The screen is chosen before the window is presented, so a main window made by this click
    // opens on the right page. An identifier that is not known here leads to the home screen.
    if (identifier == QLatin1String("sorvel.battery"))
        m_router->setScreen(Screen::battery);
    else if (identifier == QLatin1String("sorvel.heat"))
        m_router->setScreen(Screen::health);
    else
        m_router->setScreen(Screen::home);
    showMainWindow();
}

void AppDelegate::quit()
{
    // A second request (a signal, then the menu) while the slowed apps get their speed back is the same quit.
    if (m_quitting)
        return;
    m_quitting = true;
    // Paused apps are resumed before the wait for a clean, so they do not stay stopped while a
    // removal takes its time.
    if (m_pauser)
        m_pauser->resumeAll();
    // A clean under way stops after the file it is removing, and journals what it did before the end.
    if (CleaningRun* run = m_disk ? m_disk->run() : nullptr; run && !run->isFinished()) {
        run->stop();
        // The run may already have ended inside stop. Its signal would then be past, and waiting
        // for it would delay the quit until the timer, so the state is read again first.
        if (!run->isFinished()) {
            // Both the signal and the timer lead to quitAfterClean, and whichever comes second is
            // turned away there. Returning keeps the event loop going, which both need in order to
            // arrive.
            connect(run, &CleaningRun::isFinishedChanged, this, &AppDelegate::quitAfterClean);
            // A removal stuck on the system (a hung mount) holds the end no longer than this.
            QTimer::singleShot(cleanStopBoundMs, this, &AppDelegate::quitAfterClean);
            return;
        }
    }
    quitAfterClean();
}

void AppDelegate::quitAfterClean()
{
    // Sets the flag and reads its old value in one step: the first caller goes on, a later one
    // returns, so the speeds are restored and the quit is asked for once.
    if (std::exchange(m_leaving, true))
        return;
    // Launch makes no throttler when it stops at the system check, so there is nothing to restore
    // and the loop can end at once.
    if (!m_throttler) {
        QCoreApplication::quit();
        return;
    }
    // The loop goes on until the slowed apps have their speed back, or the throttler's bound passed.
    m_throttler->restoreAllBeforeQuit([] { QCoreApplication::quit(); });
}

bool AppDelegate::isFrontmost() const
{
    // Qt's own account of its windows: no walk of the processes, no question to the window system.
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

// Makes the stores that act on other apps, each after those it refers to: the throttler needs the
// pauser, audio and camera watchers, while the solutions, the stuck centre and the session need
// the actions. Pages test the session alone, so a store they use should be made in this function
// too.
void AppDelegate::makeReliefStores()
{
    // False under the snapshot argument; the pauser and the throttler are both told, so they agree
    // on whether to act by themselves.
    const bool automatic = !m_arguments.contains(QStringLiteral("--snapshot"));
    const Platform& p = m_platform;

    m_pauser = std::make_unique<BackgroundPauser>(p.defaults, *m_history, p.processControl, p.clock, p.timers,
                                                  automatic);
    m_pauser->watch(*m_monitor, *m_preferences);

    m_audio = std::make_unique<AudioActivity>(p.activity, p.soundStreams);
    m_camera = std::make_unique<CameraWatcher>(p.activity);
    m_throttler = std::make_unique<AppThrottler>(
        AppThrottler::Services{p.defaults, *m_history, p.slowing, *m_audio, *m_camera, *m_pauser, p.apps,
                               p.callApps, p.clock, p.timers},
        automatic);
    m_throttler->watch(*m_monitor, *m_preferences);
    connect(&p.apps, &Apps::applicationTerminated, m_throttler.get(), &AppThrottler::forget);

    m_actions = std::make_unique<AppActions>(p.apps, *m_history, p.clock, p.timers);
    m_solutions = std::make_unique<SolutionActions>(*m_actions, p.scripting);
    m_hangs = std::make_unique<HangDetector>(p.activity);
    m_stuck = std::make_unique<StuckAppCenter>(*m_actions, *m_hangs, p.notifications,
                                               [this] { return isFrontmost(); });
    m_stuck->setToasts(m_toasts.get());
    m_stuck->setPreferences(m_preferences.get());
    QPointer<AppDelegate> self(this);
    m_stuck->setShowMainWindow([self] {
        if (self)
            self->showMainWindow();
    });
    // The answer is worked out at each call, because the main window is made later than this and
    // may be hidden again. Before it exists the answer is false.
    m_stuck->setMainWindowVisible([self] {
        return self && self->m_mainWindow && self->m_mainWindow->window()
               && self->m_mainWindow->window()->isVisible();
    });
    m_stuck->watch(*m_monitor);
    m_stuckCenter = m_stuck.get();
    // The actions and the stuck centre refer to each other: the centre takes the actions when
    // made, and the actions get this way back afterwards. An app that did not quit when asked is
    // passed on with its name and memory.
    m_actions->setHandOver([stuck = m_stuck.get()](const RunningApplication& app, const QString& name,
                                                   int64_t memory) { stuck->appDidNotQuit(app, name, memory); });

    m_session = std::make_unique<LightenSession>(*m_monitor, *m_actions);
    m_tabs = std::make_unique<BrowserTabsStore>(p.scripting, p.apps, *m_history, p.clock);
}

// Without startup items there is no store, and the startup page, the undo handler and the
// onboarding model cope with a null one. The login item dereferenced below was made by the
// constructor under the same condition.
void AppDelegate::makeStartupStore()
{
    if (!m_platform.startupItems)
        return;
    const Platform& p = m_platform;
    m_startup = std::make_unique<StartupStore>(StartupStore::Services{*p.startupItems, *m_loginItem, *m_monitor,
                                                                     *m_protection, p.apps, p.defaults, *m_history,
                                                                     p.clock});
    // Every new list after the first is counted for the startup notice.
    connect(m_startup.get(), &StartupStore::entriesChanged, m_inbox.get(),
            [inbox = m_inbox.get(), startup = m_startup.get()] { inbox->checkStartup(startup->entries()); });
    // The first read of the list is put off by startupLoadDelay, and the timer's handle is kept in
    // a member. Until a load has ended, the store has no list from here to show or to count for
    // the notice.
    m_startupLoad = p.timers.after(startupLoadDelay, [startup = m_startup.get()] { startup->load(); });
}

void AppDelegate::setUndoHandlers()
{
    // Each change in the journal is reversed by the feature that made it.
    // Files put back from the journal change what the disk screen shows, as its own restore does.
    m_trashRestorer = std::make_unique<TrashRestorer>(m_platform.trash,
                                                      [disk = m_disk.get()] { disk->rescanAfterChange(); });
    // The argument's type selects which changes a handler covers. The stores are handed over by
    // reference and must already exist; only the startup store may be missing, so only it is
    // tested.
    m_history->setUndoHandler(*m_actions);
    m_history->setUndoHandler(*m_trashRestorer);
    m_history->setUndoHandler(*m_pauser);
    m_history->setUndoHandler(*m_battery);
    m_history->setUndoHandler(*m_tabs);
    m_history->setUndoHandler(*m_throttler);
    if (m_startup)
        m_history->setUndoHandler(*m_startup);
}

// Tells whether the user has a window of the app in view. A minimised window does not count, so
// reopen then presents the main window. With just the tray icon present the answer is false.
bool AppDelegate::hasVisibleWindows()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // The tray's embedded icon is a top-level widget of its own, kept out of the window manager's
        // hands; popups are not windows either.
        if (window->windowType() != Qt::Window || window->inherits("QSystemTrayIconSys")
            || window->windowFlags().testFlag(Qt::X11BypassWindowManagerHint))
            continue;
        if (window->isVisible() && !window->isMinimized())
            return true;
    }
    return false;
}
