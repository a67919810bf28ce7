#pragma once

class Clock;
class HistoryStore;
class InboxStore;
class Preferences;
class Router;
class SystemMonitor;
class Timers;
class ToastCenter;
struct MacInfo;

// What every page and dialog of the main window is built from: the app's long-lived stores, with
// the clock and the waits the views read time through. All live on the main thread for the run.
struct Stores {
    SystemMonitor& monitor;
    Router& router;
    ToastCenter& toasts;
    Preferences& preferences;
    HistoryStore& history;
    InboxStore& inbox;
    const MacInfo& mac;
    const Clock& clock;
    Timers& timers;
};
