#pragma once

#include <QIcon>

class AppActions;
class AppThrottler;
class BackgroundPauser;
class BrowserTabsStore;
class Clock;
class DiskStore;
class HistoryStore;
class InboxStore;
class LightenSession;
class LiveListSettings;
class Preferences;
class Router;
class SystemMonitor;
class Timers;
class ToastCenter;
class Uninstaller;
struct MacInfo;

// What every page and dialog of the main window is built from: the app's long-lived stores, with
// the clock and the waits the views read time through. All live on the main thread for the run.
struct Stores {
    Stores(SystemMonitor& monitor, Router& router, ToastCenter& toasts, Preferences& preferences,
           HistoryStore& history, InboxStore& inbox, const MacInfo& mac, const Clock& clock, Timers& timers)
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
    const MacInfo& mac;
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
    // The app uninstaller, made once at launch on the real platform.
    Uninstaller* uninstaller = nullptr;
    // The machine's picture in the theme, looked up once; null when the theme has none.
    QIcon machineIcon;
};
