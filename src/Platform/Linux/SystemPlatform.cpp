#include "Platform/SystemPlatform.h"

#include "Platform/Apps.h"
#include "Platform/BundleInfo.h"
#include "Platform/Linux/DBusNotificationCenter.h"
#include "Platform/Linux/LinuxActivity.h"
#include "Platform/Linux/LinuxApps.h"
#include "Platform/Linux/LinuxClock.h"
#include "Platform/Linux/LinuxHostLoad.h"
#include "Platform/Linux/LinuxPowerSource.h"
#include "Platform/Linux/LinuxProcessTable.h"
#include "Platform/Linux/LinuxWorkspace.h"
#include "Platform/Linux/TrayStatusItem.h"
#include "Platform/Linux/MainThreadTimers.h"
#include "Platform/Linux/PortalDesktopSettings.h"
#include "Platform/Linux/SettingsDefaults.h"
#include "Platform/Linux/SystemPowerBus.h"
#include "Platform/Linux/UnixTerminationSignals.h"
#include "Platform/Linux/XdgAppFiles.h"
#include "Platform/MachineIdentity.h"

// The machine's own roots (/proc, /sys, the root volume, the XDG folders), the system bus for logind
// and the power profiles, the session bus for notifications, the X display the environment names.
SystemPlatform::SystemPlatform()
    : m_clock(std::make_unique<LinuxClock>())
    , m_hostLoad(std::make_unique<LinuxHostLoad>(QStringLiteral("/proc"), QStringLiteral("/sys"), QStringLiteral("/")))
    , m_processTable(std::make_unique<LinuxProcessTable>(QStringLiteral("/proc"), QStringLiteral("/sys")))
    , m_powerSource(std::make_unique<LinuxPowerSource>(QStringLiteral("/sys"), std::make_unique<SystemPowerBus>()))
    , m_defaults(std::make_unique<SettingsDefaults>())
    , m_appFiles(std::make_unique<XdgAppFiles>())
    , m_timers(std::make_unique<MainThreadTimers>())
    , m_activity(std::make_unique<LinuxActivity>(*m_clock))
    , m_notificationCenter(std::make_unique<DBusNotificationCenter>())
    , m_terminationSignals(std::make_unique<UnixTerminationSignals>())
    , m_apps(std::make_unique<LinuxApps>())
    , m_desktopSettings(std::make_unique<PortalDesktopSettings>())
    , m_workspace(std::make_unique<LinuxWorkspace>())
    , m_statusItem(std::make_unique<TrayStatusItem>())
{
}

SystemPlatform::~SystemPlatform() = default;

MachineIdentity& SystemPlatform::machineIdentity() const
{
    return MachineIdentity::system();
}

const BundleInfo& SystemPlatform::bundleInfo() const
{
    return BundleInfo::main();
}

void SystemPlatform::chooseWindowSystem()
{
    // A platform the user named wins, even one that cannot start.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}
