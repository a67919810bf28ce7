#pragma once

#include "Actions/AlertWatcher.h"

#include <QIcon>

#include <functional>

class AppActions;
class AppThrottler;
class BackgroundPauser;
class BatteryAdvisor;
class BrowserTabsStore;
class Clock;
class DiagnosticReport;
class DiskStore;
class HealthStore;
class HistoryStore;
class InboxStore;
class InstalledApps;
class LightenSession;
class LiveListSettings;
class LoginItem;
class Preferences;
class Router;
class StartupStore;
class SystemMonitor;
class Timers;
class SolutionActions;
class ToastCenter;
class Updater;
class Uninstaller;
struct MachineInfo;

// What every page and dialog of the main window is built from: the app's long-lived stores, with
// the clock and the waits the views read time through. All live on the main thread for the run.
struct Stores {
    Stores(SystemMonitor& monitor, Router& router, ToastCenter& toasts, Preferences& preferences,
           HistoryStore& history, InboxStore& inbox, const MachineInfo& mac, const Clock& clock, Timers& timers)
        : monitor(monitor)
        , router(router)
        , toasts(toasts)
        , preferences(preferences)
        , history(history)
        , inbox(inbox)
        , mac(mac)
        , clock(clock)
        , timers(timers)
    {
    }

    SystemMonitor& monitor;
    Router& router;
    ToastCenter& toasts;
    Preferences& preferences;
    HistoryStore& history;
    InboxStore& inbox;
    const MachineInfo& mac;
    const Clock& clock;
    Timers& timers;

    // The disk store, and the relief stores made once the launch passed the system gate. A window
    // built without one of them (the shell on its own) has no page that needs it.
    DiskStore* disk = nullptr;
    LiveListSettings* liveList = nullptr;
    AppActions* actions = nullptr;
    LightenSession* session = nullptr;
    BackgroundPauser* pauser = nullptr;
    AppThrottler* throttler = nullptr;
    BrowserTabsStore* tabs = nullptr;
    StartupStore* startup = nullptr;
    // The battery savings, made at launch with the relief stores.
    BatteryAdvisor* battery = nullptr;
    HealthStore* health = nullptr;
    SolutionActions* solutions = nullptr;
    // Opens the first-run window again; empty where no delegate gives it (nothing happens then).
    std::function<void()> showOnboarding;
    // The app uninstaller, made once at launch on the real platform.
    Uninstaller* uninstaller = nullptr;
    // The machine's picture in the theme, looked up once; null when the theme has none.
    QIcon machineIcon;

    // What the settings screen reaches of the system; a window built without one leaves its control out.
    LoginItem* loginItem = nullptr;
    InstalledApps* installedApps = nullptr;
    DiagnosticReport* diagnostic = nullptr;
    Updater* updater = nullptr;
    // The notification permission, told later on the main thread while the context lives; and the
    // system's page for it.
    std::function<void(QObject* context, std::function<void(AlertWatcher::Permission)> told)> notificationPermission;
    std::function<void()> openNotificationSettings;
    // The system's page that approves the app opening at login; none where there is none.
    std::function<void()> openLoginItemsSettings;
};
