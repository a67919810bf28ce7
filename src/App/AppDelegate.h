#pragma once

#include "App/Stores.h"
#include "System/MacInfo.h"
#include "System/SystemMonitor.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class AlertWatcher;
class AppProtection;
class AppMenu;
class AppFiles;
class Apps;
class BundleInfo;
class Clock;
class Defaults;
class DesktopSettings;
class HistoryStore;
class InboxStore;
class MachineIdentity;
class MainWindowController;
class MenuBarController;
class NotificationCenter;
class Preferences;
class Router;
class StatusItem;
class StuckAppCenter;
class TerminationSignals;
class Timers;
class ToastCenter;
class UnsupportedController;
class UpdateFramework;
class Updater;
class Workspace;

// Owns the app's long-lived stores and wires them at launch: the gate for unsupported systems, the
// monitor, the alerts and the inbox, then the main window. It answers the notification clicks and a
// later launch's request to come forward, and holds the one way out of the app.
class AppDelegate final : public QObject {
    Q_OBJECT

public:
    // What the delegate reaches of the platform.
    struct Platform {
        const Clock& clock;
        Timers& timers;
        Defaults& defaults;
        Apps& apps;
        const AppFiles& appFiles;
        NotificationCenter& notifications;
        MachineIdentity& identity;
        const BundleInfo& bundle;
        const DesktopSettings& desktop;
        TerminationSignals& termination;
        Workspace& workspace;
        StatusItem& statusItem;
        // Starts the software-update service, when the system has one.
        std::function<std::unique_ptr<UpdateFramework>()> startUpdates;
    };

    // `read` takes one sample off the main thread for the monitor.
    AppDelegate(const Platform& platform, SystemMonitor::Reader read, QStringList arguments,
                QObject* parent = nullptr);
    ~AppDelegate() override;

    // The launch, in order; on an unsupported system only its window opens and nothing starts.
    void launch();

    void showMainWindow();
    void showSettings();
    // A later launch or the desktop asked for the app: a window already in view comes forward,
    // otherwise the main window opens.
    void reopen();
    // A click on one of the app's notifications, by its identifier.
    void openNotification(const QString& identifier);
    // The centre a stuck app's notification asks about; without one that notification opens nothing.
    void setStuckCenter(StuckAppCenter* center);
    // The one way out: the menu, the unsupported window's button and the termination signals.
    static void quit();

    // Whether an ordinary window of the app is shown and not minimised (the tray's own is not one).
    [[nodiscard]] static bool hasVisibleWindows();

    [[nodiscard]] const Stores& stores() const { return *m_stores; }
    [[nodiscard]] SystemMonitor& monitor() { return *m_monitor; }
    [[nodiscard]] Router& router() { return *m_router; }
    [[nodiscard]] InboxStore& inbox() { return *m_inbox; }
    [[nodiscard]] AlertWatcher* alertWatcher() const { return m_alerts.get(); }
    [[nodiscard]] MainWindowController* mainWindow() const { return m_mainWindow.get(); }
    [[nodiscard]] MenuBarController* menuBar() const { return m_menuBar.get(); }
    [[nodiscard]] UnsupportedController* unsupportedWindow() const { return m_unsupported.get(); }
    [[nodiscard]] AppMenu* menu() const { return m_menu.get(); }
    [[nodiscard]] Updater* updater() const { return m_updater.get(); }

private:
    // Where each notification leads; none for a notification that opens nothing.
    void routeNotification(const QString& identifier);

    Platform m_platform;
    QStringList m_arguments;
    MacInfo m_mac;
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<AppProtection> m_protection; // what the monitor reads of the settings
    std::unique_ptr<SystemMonitor> m_monitor;
    std::unique_ptr<Router> m_router;
    std::unique_ptr<ToastCenter> m_toasts;
    std::unique_ptr<HistoryStore> m_history;
    std::unique_ptr<InboxStore> m_inbox;
    std::unique_ptr<Stores> m_stores;
    std::unique_ptr<Updater> m_updater;
    std::unique_ptr<AppMenu> m_menu;
    std::unique_ptr<AlertWatcher> m_alerts;
    std::unique_ptr<MenuBarController> m_menuBar;
    std::unique_ptr<MainWindowController> m_mainWindow;
    std::unique_ptr<UnsupportedController> m_unsupported;
    QPointer<StuckAppCenter> m_stuckCenter;
};
