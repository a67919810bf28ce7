#include "App/AppDelegate.h"

#include "Actions/HistoryStore.h"
#include "Actions/InboxStore.h"
#include "Actions/StuckAppCenter.h"
#include "Actions/ToastCenter.h"
#include "App/AlertWatcher.h"
#include "App/AppMenu.h"
#include "App/MainWindowController.h"
#include "App/MenuBarController.h"
#include "App/Preferences.h"
#include "App/Router.h"
#include "App/UnsupportedController.h"
#include "App/Updater.h"
#include "Platform/UpdateFramework.h"
#include "Views/RootView.h"
#include "Platform/Apps.h"
#include "Platform/MachineIdentity.h"
#include "Platform/NotificationCenter.h"
#include "Platform/TerminationSignals.h"
#include "System/AppProtection.h"
#include "System/SystemSupport.h"

#include <QApplication>
#include <QWidget>

AppDelegate::AppDelegate(const Platform& platform, SystemMonitor::Reader read, QStringList arguments,
                         QObject* parent)
    : QObject(parent)
    , m_platform(platform)
    , m_arguments(std::move(arguments))
    , m_mac(MacInfo::read(platform.identity))
    , m_preferences(std::make_unique<Preferences>(platform.defaults, platform.apps))
    , m_protection(std::make_unique<AppProtection>(
          [preferences = m_preferences.get()](const QString& id) { return preferences->isProtected(id); }))
    , m_monitor(std::make_unique<SystemMonitor>(std::move(read), *m_protection, platform.apps, platform.clock,
                                                platform.timers))
    , m_router(std::make_unique<Router>())
    , m_toasts(std::make_unique<ToastCenter>(platform.timers))
    , m_history(std::make_unique<HistoryStore>(platform.appFiles, platform.clock))
    , m_inbox(std::make_unique<InboxStore>(platform.defaults, platform.clock))
    , m_stores(std::make_unique<Stores>(Stores{*m_monitor, *m_router, *m_toasts, *m_preferences, *m_history,
                                               *m_inbox, m_mac, platform.clock, platform.timers}))
{
    connect(m_preferences.get(), &Preferences::protectedAppsChanged, m_protection.get(),
            &AppProtection::protectedAppsChanged);
    connect(&platform.termination, &TerminationSignals::terminationRequested, this, &AppDelegate::quit);
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::launch()
{
    // The menu is there, and with it the update service, even when the gate stops the launch.
    m_updater = std::make_unique<Updater>(m_arguments, m_platform.startUpdates);
    AppMenu::Commands commands;
    if (RootView::standardPages().count(Screen::settings))
        commands.showSettings = [this] { showSettings(); };
    commands.showMainWindow = [this] { showMainWindow(); };
    commands.quit = &AppDelegate::quit;
    m_menu = std::make_unique<AppMenu>(commands, *m_updater);

    const std::optional<OperatingSystemVersion> running = m_platform.identity.systemVersion().macOS;
    const OperatingSystemVersion minimum = SystemSupport::minimum(m_platform.bundle);
    if (!SystemSupport::isSupported(running, minimum)) {
        QApplication::setQuitOnLastWindowClosed(true);
        m_unsupported = std::make_unique<UnsupportedController>(*running, minimum, m_platform.workspace, &AppDelegate::quit);
        m_menu->attach(m_unsupported->window());
        m_unsupported->show();
        return;
    }
    // Closing the last window leaves the app watching.
    QApplication::setQuitOnLastWindowClosed(false);

    connect(&m_platform.notifications, &NotificationCenter::clicked, this, &AppDelegate::openNotification);
    m_monitor->start();

    const qint64 ownPID = QCoreApplication::applicationPid();
    Apps& apps = m_platform.apps;
    m_alerts = std::make_unique<AlertWatcher>(*m_monitor, *m_preferences, *m_history, *m_inbox,
                                              m_platform.notifications, m_platform.clock, [&apps, ownPID] {
                                                  const std::optional<RunningApplication> front =
                                                      apps.frontmostApplication();
                                                  return front && front->pid == ownPID;
                                              });
    m_inbox->watch(*m_monitor);

    MenuBarController::Commands tray;
    tray.openMain = [this] { showMainWindow(); };
    if (RootView::standardPages().count(Screen::settings))
        tray.openSettings = [this] { showSettings(); };
    tray.openScreen = [this](Screen screen) {
        m_router->setScreen(screen);
        showMainWindow();
    };
    tray.quit = &AppDelegate::quit;
    tray.windowVisible = &AppDelegate::hasVisibleWindows;
    m_menuBar = std::make_unique<MenuBarController>(*m_monitor, *m_preferences, *m_inbox, m_platform.statusItem,
                                                    m_platform.clock, std::move(tray));

    // Until the first-run guide exists, every launch opens the main window.
    showMainWindow();
}

void AppDelegate::showMainWindow()
{
    if (!m_mainWindow) {
        m_mainWindow = std::make_unique<MainWindowController>(*m_stores, m_platform.defaults, m_platform.desktop);
        if (m_menu)
            m_menu->attach(m_mainWindow->window());
    }
    m_mainWindow->present();
}

void AppDelegate::showSettings()
{
    m_router->setScreen(Screen::settings);
    showMainWindow();
}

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

void AppDelegate::setStuckCenter(StuckAppCenter* center)
{
    m_stuckCenter = center;
}

void AppDelegate::routeNotification(const QString& identifier)
{
    // A stuck app's notification opens the window only while an app is still shown as stuck, through
    // the centre's own way to the window.
    if (identifier == StuckAppCenter::notificationID) {
        if (m_stuckCenter && m_stuckCenter->current() && m_stuckCenter->showMainWindow())
            m_stuckCenter->showMainWindow()();
        return;
    }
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
    QCoreApplication::quit();
}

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
