#pragma once

#include "App/Stores.h"
#include "System/MacInfo.h"
#include "System/SystemMonitor.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class Activity;
class AlertWatcher;
class AppActions;
class AppProtection;
class AppMenu;
class AppFiles;
class AppThrottler;
class Apps;
class AudioActivity;
class BackgroundPauser;
class BrowserTabsStore;
class CallApps;
class CameraWatcher;
class DiskStore;
class HangDetector;
class LightenSession;
class LiveListSettings;
class PowerSource;
class ProcessControl;
class Scripting;
class Slowing;
class SoundStreams;
class StuckAppCenter;
class Trash;
class Uninstaller;
class UserFiles;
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
        Activity& activity;
        SoundStreams* soundStreams; // none where the system has no sound server to ask
        ProcessControl& processControl;
        Slowing& slowing;
        const CallApps& callApps;
        Scripting& scripting;
        PowerSource& power;
        UserFiles& userFiles;
        Trash& trash;
        // Starts the software-update service, when the system has one.
        std::function<std::unique_ptr<UpdateFramework>()> startUpdates;
    };

    // `read` takes one sample off the main thread for the monitor.
    AppDelegate(const Platform& platform, SystemMonitor::Reader read, QStringList arguments,
                QObject* parent = nullptr);

    // Gives back what is still slowed or paused and waits for the sound probe under way.
    ~AppDelegate() override;

    // The launch, in order; on an unsupported system only its window opens and nothing starts.
    // "--snapshot" leaves every app at its speed: nothing is slowed or paused automatically.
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
    // The one way out: the menu, the unsupported window's button and the termination signals. Paused
    // tasks run again and slowed apps get their speed back (within a bound) before the loop ends.
    void quit();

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
    [[nodiscard]] DiskStore& disk() { return *m_disk; }
    // The relief stores, made at launch; none before it or on an unsupported system.
    [[nodiscard]] BackgroundPauser* pauser() const { return m_pauser.get(); }
    [[nodiscard]] AppThrottler* throttler() const { return m_throttler.get(); }
    [[nodiscard]] StuckAppCenter* stuckApps() const { return m_stuck.get(); }
    [[nodiscard]] AppActions* actions() const { return m_actions.get(); }
    [[nodiscard]] LightenSession* session() const { return m_session.get(); }
    [[nodiscard]] BrowserTabsStore* tabs() const { return m_tabs.get(); }

private:
    // Where each notification leads; none for a notification that opens nothing.
    void routeNotification(const QString& identifier);
    // The relief stores, in the launch's order, and what the journal's undo reaches through them.
    void makeReliefStores();
    void setUndoOwners();
    [[nodiscard]] bool isFrontmost() const;

    Platform m_platform;
    QStringList m_arguments;
    MacInfo m_mac;
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<AppProtection> m_protection; // what the monitor reads of the settings
    std::unique_ptr<SystemMonitor> m_monitor;
    std::unique_ptr<Router> m_router;
    std::unique_ptr<ToastCenter> m_toasts;
    std::unique_ptr<HistoryStore> m_history;
    std::unique_ptr<DiskStore> m_disk;
    std::unique_ptr<Uninstaller> m_uninstaller;
    std::unique_ptr<InboxStore> m_inbox;
    std::unique_ptr<LiveListSettings> m_liveList;
    std::unique_ptr<Stores> m_stores;
    // The relief stores. The sound and camera probes outlive the throttler that reads them.
    std::unique_ptr<AudioActivity> m_audio;
    std::unique_ptr<CameraWatcher> m_camera;
    std::unique_ptr<HangDetector> m_hangs;
    std::unique_ptr<BackgroundPauser> m_pauser;
    std::unique_ptr<AppThrottler> m_throttler;
    std::unique_ptr<AppActions> m_actions;
    std::unique_ptr<StuckAppCenter> m_stuck;
    std::unique_ptr<LightenSession> m_session;
    std::unique_ptr<BrowserTabsStore> m_tabs;
    std::unique_ptr<Updater> m_updater;
    std::unique_ptr<AppMenu> m_menu;
    std::unique_ptr<AlertWatcher> m_alerts;
    std::unique_ptr<MenuBarController> m_menuBar;
    std::unique_ptr<MainWindowController> m_mainWindow;
    std::unique_ptr<UnsupportedController> m_unsupported;
    QPointer<StuckAppCenter> m_stuckCenter;
};
