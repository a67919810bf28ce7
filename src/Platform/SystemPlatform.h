#pragma once

#include <memory>

class Activity;
class AppFiles;
class BackupTool;
class Apps;
class BundleInfo;
class CallApps;
class Clock;
class Defaults;
class DesktopSettings;
class HealthFacts;
class HostLoad;
class MachineIdentity;
class NotificationCenter;
class PowerSource;
class ProcessControl;
class Slowing;
class SoundStreams;
class StartupItems;
class ProcessTable;
class Scripting;
class TerminationSignals;
class StartupItems;
class StatusItem;
class SystemSettings;
class Timers;
class Trash;
class UserFiles;
class Workspace;

// The real platform of this machine, built once for the process on the main thread, after the
// application object has its name (the app's files and defaults are named after it). Code above the
// platform layer reaches the system through these references only; tests build fakes instead.
//
// HostLoad and ProcessTable keep read buffers and per-process memory between calls: one caller at a
// time, the sampler's worker.
class SystemPlatform {
public:
    SystemPlatform();
    ~SystemPlatform();

    // Called before the application object exists: picks a window system that answers now (the X
    // server, else a Wayland compositor), else none at all, instead of failing to start.
    static void chooseWindowSystem();
    // Called first: what the start reads before it can show anything (the system's font
    // configuration, the user's settings) is read on threads of their own while the application
    // object is made. The window's first text and the platform would wait for them otherwise.
    static void prepare();

    SystemPlatform(const SystemPlatform&) = delete;
    SystemPlatform& operator=(const SystemPlatform&) = delete;

    [[nodiscard]] Clock& clock() const { return *m_clock; }
    [[nodiscard]] HostLoad& hostLoad() const { return *m_hostLoad; }
    [[nodiscard]] ProcessTable& processTable() const { return *m_processTable; }
    [[nodiscard]] PowerSource& powerSource() const { return *m_powerSource; }
    [[nodiscard]] Defaults& defaults() const { return *m_defaults; }
    [[nodiscard]] AppFiles& appFiles() const { return *m_appFiles; }
    [[nodiscard]] Timers& timers() const { return *m_timers; }
    [[nodiscard]] Activity& activity() const { return *m_activity; }
    [[nodiscard]] NotificationCenter& notificationCenter() const { return *m_notificationCenter; }
    [[nodiscard]] TerminationSignals& terminationSignals() const { return *m_terminationSignals; }
    [[nodiscard]] ProcessControl& processControl() const { return *m_processControl; }
    [[nodiscard]] Slowing& slowing() const { return *m_slowing; }
    [[nodiscard]] SoundStreams& soundStreams() const { return *m_soundStreams; }
    [[nodiscard]] const CallApps& callApps() const { return *m_callApps; }
    // The process-wide ones, made on first use.
    [[nodiscard]] MachineIdentity& machineIdentity() const;
    [[nodiscard]] const BundleInfo& bundleInfo() const;
    [[nodiscard]] Apps& apps() const { return *m_apps; }
    [[nodiscard]] Scripting& scripting() const { return *m_scripting; }
    [[nodiscard]] DesktopSettings& desktopSettings() const { return *m_desktopSettings; }
    [[nodiscard]] UserFiles& userFiles() const { return *m_userFiles; }
    [[nodiscard]] Trash& trash() const { return *m_trash; }
    [[nodiscard]] Workspace& workspace() const { return *m_workspace; }
    [[nodiscard]] StatusItem& statusItem() const { return *m_statusItem; }
    [[nodiscard]] StartupItems& startupItems() const { return *m_startupItems; }
    // What the health checks read, and the settings pages their buttons open.
    [[nodiscard]] HealthFacts& healthFacts() const { return *m_healthFacts; }
    [[nodiscard]] BackupTool& backupTool() const { return *m_backupTool; }
    [[nodiscard]] SystemSettings& systemSettings() const { return *m_systemSettings; }

private:
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<HostLoad> m_hostLoad;
    std::unique_ptr<ProcessTable> m_processTable;
    std::unique_ptr<PowerSource> m_powerSource;
    std::unique_ptr<Defaults> m_defaults;
    std::unique_ptr<AppFiles> m_appFiles;
    std::unique_ptr<Timers> m_timers;
    std::unique_ptr<Activity> m_activity;
    std::unique_ptr<NotificationCenter> m_notificationCenter;
    std::unique_ptr<TerminationSignals> m_terminationSignals;
    std::unique_ptr<ProcessControl> m_processControl;
    std::unique_ptr<Slowing> m_slowing;
    std::unique_ptr<SoundStreams> m_soundStreams;
    std::unique_ptr<CallApps> m_callApps;
    std::unique_ptr<Apps> m_apps;
    std::unique_ptr<Scripting> m_scripting;
    std::unique_ptr<DesktopSettings> m_desktopSettings;
    std::unique_ptr<UserFiles> m_userFiles;
    std::unique_ptr<Trash> m_trash;
    std::unique_ptr<Workspace> m_workspace;
    std::unique_ptr<StatusItem> m_statusItem;
    std::unique_ptr<StartupItems> m_startupItems;
    std::unique_ptr<HealthFacts> m_healthFacts;
    std::unique_ptr<BackupTool> m_backupTool;
    std::unique_ptr<SystemSettings> m_systemSettings;
};
