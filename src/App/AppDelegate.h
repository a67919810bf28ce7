#pragma once

#include "App/OnboardingWindowController.h"
#include "Platform/Timers.h"
#include "System/MachineInfo.h"
#include "System/BatteryHealthReport.h"
#include "System/SystemMonitor.h"
#include "Views/Shell/RootView.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class Activity;
class AlertWatcher;
class AppActions;
class AppFiles;
class AppMenu;
class AppProtection;
class Apps;
class AppThrottler;
class AudioActivity;
class BackgroundPauser;
class BackupTool;
class BatteryAdvisor;
class BrowserTabsStore;
class BundleInfo;
class CallApps;
class CameraWatcher;
class Clock;
class Defaults;
class DesktopSettings;
class DiagnosticReport;
class DiskStore;
class FullDiskAccess;
class HangDetector;
class HealthChecker;
class HealthFacts;
class HealthStore;
class HistoryStore;
class InboxStore;
class InstalledApps;
class LightenSession;
class LiveListSettings;
class LoginItem;
class MachineIdentity;
class MainWindowController;
class MenuBarController;
class NotificationCenter;
class PowerInfo;
class PowerSource;
class Preferences;
class ProcessControl;
class WorkerPool;
class Router;
class Scripting;
class Slowing;
class SolutionActions;
class SoundStreams;
class StartupItems;
class StartupStore;
class StatusItem;
class StuckAppCenter;
class SystemPlatform;
class SystemSettings;
class TerminationSignals;
class ToastCenter;
class Trash;
class TrashRestorer;
class Uninstaller;
class UnsupportedController;
class UpdateFramework;
class Updater;
class UserFiles;
class Workspace;

// Owns the app's long-lived stores and wires them at launch: the gate for unsupported systems, the
// monitor, the alerts and the inbox, then the main window. It answers the notification clicks and a
// later launch's request to come forward, and holds the one way out of the app.
class AppDelegate final : public QObject {
    Q_OBJECT

public:
    // The startup items are first read this long after launch, out of the launch's way.
    static constexpr double startupLoadDelay = 30;
    // How long a quit waits for a clean to finish the file it is removing.
    static constexpr int cleanStopBoundMs = 3000;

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
        // What opens at login; none leaves the app without its startup store.
        StartupItems* startupItems = nullptr;

        // The system's own, the power read from `power` (the system's, or a stand-in).
        static Platform of(const SystemPlatform& system, PowerSource& power);
    };

    // What the health checks reach of the platform; without it the launch makes no health store.
    struct HealthPlatform {
        HealthFacts* facts = nullptr;
        BackupTool* backup = nullptr;
        SystemSettings* settings = nullptr;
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
    // The battery page with every advice ticked again, in the main window.
    void showBatteryAdvice();
    // Opens a new first-run window in front, in place of any open one; when it closes, finished or
    // not, the main window opens.
    void showOnboarding();
    // A later launch or the desktop asked for the app: a window already in view comes forward,
    // otherwise the main window opens.
    void reopen();
    // A click on one of the app's notifications, by its identifier.
    void openNotification(const QString& identifier);
    // The centre a stuck app's notification asks about; without one that notification opens nothing.
    void setStuckCenter(StuckAppCenter* center);
    // Called before launch().
    void setHealthPlatform(const HealthPlatform& health);
    // The one way out: the menu, the unsupported window's button and the termination signals. Paused
    // tasks run again and slowed apps get their speed back (within a bound) before the loop ends.
    void quit();

    // Whether an ordinary window of the app is shown and not minimised (the tray's own is not one).
    [[nodiscard]] static bool hasVisibleWindows();

    [[nodiscard]] SystemMonitor& monitor() { return *m_monitor; }
    [[nodiscard]] Router& router() { return *m_router; }
    [[nodiscard]] InboxStore& inbox() { return *m_inbox; }
    [[nodiscard]] HistoryStore& history() { return *m_history; }
    [[nodiscard]] ToastCenter& toasts() { return *m_toasts; }
    [[nodiscard]] AlertWatcher* alertWatcher() const { return m_alerts.get(); }
    [[nodiscard]] MainWindowController* mainWindow() const { return m_mainWindow.get(); }
    [[nodiscard]] MenuBarController* menuBar() const { return m_menuBar.get(); }
    [[nodiscard]] OnboardingWindowController* onboarding() const { return m_onboarding; }
    [[nodiscard]] UnsupportedController* unsupportedWindow() const { return m_unsupported.get(); }
    // The main menu; none until the launch's first window has shown its first frame.
    [[nodiscard]] AppMenu* menu() const { return m_menu.get(); }
    [[nodiscard]] DiskStore& disk() { return *m_disk; }
    // The relief stores, made at launch; none before it or on an unsupported system.
    [[nodiscard]] BackgroundPauser* pauser() const { return m_pauser.get(); }
    [[nodiscard]] AppThrottler* throttler() const { return m_throttler.get(); }
    [[nodiscard]] StuckAppCenter* stuckApps() const { return m_stuck.get(); }
    [[nodiscard]] AppActions* actions() const { return m_actions.get(); }
    [[nodiscard]] LightenSession* session() const { return m_session.get(); }
    [[nodiscard]] BrowserTabsStore* tabs() const { return m_tabs.get(); }
    // The startup store and the app's own login item, made at launch when the platform has startup items.
    [[nodiscard]] StartupStore* startup() const { return m_startup.get(); }
    [[nodiscard]] LoginItem* loginItem() const { return m_loginItem.get(); }
    [[nodiscard]] BatteryAdvisor* battery() const { return m_battery.get(); }

private:
    // Runs `work` once `window` has shown its first frame.
    void afterFirstFrame(QWidget* window, std::function<void()> work);
    // The main menu, given to every window already open.
    void makeMenu();
    // Where each notification leads; none for a notification that opens nothing.
    void routeNotification(const QString& identifier);
    // The relief stores, in the launch's order, and what the journal's undo reaches through them.
    void quitAfterClean();
    void makeReliefStores();
    void setUndoHandlers();
    void makeStartupStore();
    void makeHealthStore();
    [[nodiscard]] bool isFrontmost() const;

    // The main window's pages and dialogs, each built from the stores it reads when it opens: a store
    // made later in the launch is there once its page opens; a page whose store this launch did not
    // make has none.
    [[nodiscard]] RootView::Pages windowPages();
    [[nodiscard]] RootView::Dialogs windowDialogs();
    [[nodiscard]] QWidget* homePage();
    [[nodiscard]] QWidget* livePage();
    [[nodiscard]] QWidget* detailPage();
    [[nodiscard]] QWidget* settingsPage();

    Platform m_platform;
    QStringList m_arguments;
    MachineInfo m_mac;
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
    // The relief stores. The sound and camera probes outlive the throttler that reads them.
    std::unique_ptr<AudioActivity> m_audio;
    std::unique_ptr<CameraWatcher> m_camera;
    std::unique_ptr<HangDetector> m_hangs;
    std::unique_ptr<BackgroundPauser> m_pauser;
    std::unique_ptr<AppThrottler> m_throttler;
    std::unique_ptr<AppActions> m_actions;
    std::unique_ptr<SolutionActions> m_solutions;
    std::unique_ptr<StuckAppCenter> m_stuck;
    std::unique_ptr<LightenSession> m_session;
    std::unique_ptr<BrowserTabsStore> m_tabs;
    std::unique_ptr<TrashRestorer> m_trashRestorer;
    std::unique_ptr<LoginItem> m_loginItem;
    std::unique_ptr<StartupStore> m_startup;
    std::unique_ptr<Timers::Pending> m_startupLoad; // the first load, startupLoadDelay after launch
    std::unique_ptr<BatteryAdvisor> m_battery;
    HealthPlatform m_health;
    std::unique_ptr<WorkerPool> m_healthPool;
    std::shared_ptr<PowerInfo> m_healthPower; // shared with the health pass's jobs
    std::unique_ptr<HealthChecker> m_checker;
    std::unique_ptr<HealthStore> m_healthStore;
    std::unique_ptr<Updater> m_updater;
    std::unique_ptr<AppMenu> m_menu;
    std::unique_ptr<AlertWatcher> m_alerts;
    std::unique_ptr<MenuBarController> m_menuBar;
    std::unique_ptr<MainWindowController> m_mainWindow;
    std::unique_ptr<UnsupportedController> m_unsupported;
    // The open first-run window's controller; it goes by itself once its window closed.
    QPointer<OnboardingWindowController> m_onboarding;
    QPointer<StuckAppCenter> m_stuckCenter;
    bool m_quitting = false; // the slowed apps are getting their speed back before the loop ends
    bool m_leaving = false; // the loop is told to end once the clean and the slowed apps are done
    // What the settings screen reaches of the system.
    std::unique_ptr<FullDiskAccess> m_fullDiskAccess;
    std::unique_ptr<InstalledApps> m_installedApps;
    std::unique_ptr<BatteryHealthReport::Cache> m_batteryReport;
    std::unique_ptr<DiagnosticReport> m_diagnostic;
    // The machine's picture in the theme, looked up once the window is on its way; null when the
    // theme has none.
    QIcon m_machineIcon;
    // The logo waits for the first frame: handing it to the windows sends every size of it to the
    // window system, which that frame need not wait for.
    QIcon m_waitingIcon;
    bool m_framed = false;
};
