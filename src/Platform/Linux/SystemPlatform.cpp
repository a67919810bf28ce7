#include "Platform/SystemPlatform.h"

#include "Platform/Apps.h"
#include "Platform/BundleInfo.h"
#include "Platform/Linux/Services/DBusNotificationCenter.h"
#include "Platform/Linux/Settings/DejaDupSettings.h"
#include "Platform/Linux/Apps/DesktopCallApps.h"
#include "Platform/Linux/Processes/LinuxActivity.h"
#include "Platform/Linux/Apps/LinuxApps.h"
#include "Platform/Linux/Machine/LinuxClock.h"
#include "Platform/Linux/Machine/LinuxHealthFacts.h"
#include "Platform/Linux/Machine/LinuxHostLoad.h"
#include "Platform/Linux/Machine/LinuxPowerSource.h"
#include "Platform/Linux/Processes/LinuxProcessControl.h"
#include "Platform/Linux/Processes/LinuxProcessTable.h"
#include "Platform/Linux/Apps/LinuxScripting.h"
#include "Platform/Linux/Settings/LinuxSystemSettings.h"
#include "Platform/Linux/Services/LinuxStartupItems.h"
#include "Platform/Linux/Files/LinuxTrash.h"
#include "Platform/Linux/Files/LinuxUserFiles.h"
#include "Platform/Linux/Apps/LinuxWorkspace.h"
#include "Platform/Linux/Windows/TrayStatusItem.h"
#include "Platform/Linux/Services/UDisksClient.h"
#include "Platform/Linux/Machine/MainThreadTimers.h"
#include "Platform/Linux/Services/PortalDesktopSettings.h"
#include "Platform/Linux/Settings/SettingsDefaults.h"
#include "Platform/Linux/Machine/SystemPowerBus.h"
#include "Platform/Linux/Processes/SoundServerStreams.h"
#include "Platform/Linux/Processes/SystemdSlowing.h"
#include "Platform/Linux/Processes/UnixTerminationSignals.h"
#include "Platform/Linux/Windows/X11Connection.h"
#include "Platform/Linux/Apps/XdgAppFiles.h"
#include "Platform/MachineIdentity.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QLibraryInfo>

#include <cstring>
#include <fontconfig/fontconfig.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

// The machine's own roots (/proc, /sys, the root volume, the XDG folders), the system bus for logind
// and the power profiles, the session bus for notifications, the X display the environment names.
SystemPlatform::SystemPlatform()
    : m_clock(std::make_unique<LinuxClock>())
    , m_hostLoad(std::make_unique<LinuxHostLoad>(QStringLiteral("/proc"), QStringLiteral("/sys"), QStringLiteral("/")))
    , m_powerSource(std::make_unique<LinuxPowerSource>(QStringLiteral("/sys"), std::make_unique<SystemPowerBus>()))
    , m_defaults(std::make_unique<SettingsDefaults>())
    , m_appFiles(std::make_unique<XdgAppFiles>())
    , m_timers(std::make_unique<MainThreadTimers>())
    , m_notificationCenter(std::make_unique<DBusNotificationCenter>())
    , m_terminationSignals(std::make_unique<UnixTerminationSignals>())
    , m_processControl(std::make_unique<LinuxProcessControl>())
    , m_slowing(std::make_unique<SystemdSlowing>())
    , m_soundStreams(std::make_unique<SoundServerStreams>())
    , m_callApps(std::make_unique<DesktopCallApps>())
    , m_scripting(std::make_unique<LinuxScripting>())
    , m_desktopSettings(std::make_unique<PortalDesktopSettings>())
    , m_userFiles(std::make_unique<LinuxUserFiles>(UserFolders::forThisUser()))
    , m_trash(std::make_unique<LinuxTrash>(UserFolders::forThisUser(), *m_clock))
    , m_workspace(std::make_unique<LinuxWorkspace>())
    , m_statusItem(std::make_unique<TrayStatusItem>(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)))
    , m_healthFacts(std::make_unique<LinuxHealthFacts>(QStringLiteral("/proc"), QStringLiteral("/sys"),
                                                       std::make_shared<UDisksClient>(QDBusConnection::systemBus())))
    , m_backupTool(std::make_unique<DejaDupSettings>(*m_clock))
    , m_systemSettings(std::make_unique<LinuxSystemSettings>(LinuxSystemSettings::foldersFromEnvironment(), nullptr,
                                                             QByteArray(), QDBusConnection::sessionBus()))
{
    // Made first: the identity asks the system for the computer's name while the rest is built.
    (void)MachineIdentity::system();
    // One walk of the processes a sample, shared by the table, the apps and the activity.
    const auto walk = std::make_shared<ProcessWalk>(QStringLiteral("/proc"));
    m_processTable = std::make_unique<LinuxProcessTable>(
        walk, QStringLiteral("/sys"),
        std::make_shared<UnitDescriptions>(QDBusConnection::sessionBus(), QDBusConnection::systemBus()));
    LinuxActivity::Roots activity;
    activity.walk = walk;
    m_activity = std::make_unique<LinuxActivity>(*m_clock, activity);
    LinuxApps::Roots apps = LinuxApps::Roots::fromEnvironment();
    apps.walk = walk;
    auto linuxApps = std::make_unique<LinuxApps>(std::move(apps));
    // The running-app handle signals through the platform's process control.
    linuxApps->setProcessControl(m_processControl.get());
    m_apps = std::move(linuxApps);
    // The app's own autostart entry is written from the desktop entry compiled in.
    QFile ownEntry(QStringLiteral(":/sorvel.desktop"));
    m_startupItems = std::make_unique<LinuxStartupItems>(LinuxStartupItems::Roots::fromEnvironment(
        QCoreApplication::applicationFilePath(), ownEntry.open(QIODevice::ReadOnly) ? ownEntry.readAll() : QByteArray()));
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

namespace {

// A Wayland compositor listens on $XDG_RUNTIME_DIR/$WAYLAND_DISPLAY (or the absolute path given).
bool waylandReachable()
{
    const QByteArray name = qgetenv("WAYLAND_DISPLAY");
    if (name.isEmpty())
        return false;
    const QByteArray path = name.startsWith('/') ? name : qgetenv("XDG_RUNTIME_DIR") + '/' + name;
    sockaddr_un address{};
    if (path.size() >= qsizetype(sizeof address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

bool waylandPluginInstalled()
{
    return QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath)
                             + QStringLiteral("/platforms/libqwayland-generic.so"));
}

} // namespace

void SystemPlatform::prepare()
{
    // Qt reads the configuration when it first looks for a font; fontconfig makes it once, and a
    // second caller takes the one made. Joined at the process's end, long done by then.
    static std::jthread reading([] { FcInit(); });
    // Taken by the platform's settings when it is made.
    SettingsDefaults::readAhead();
}

void SystemPlatform::chooseWindowSystem()
{
    // A platform the user named wins, even one that cannot start.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    // Qt ends the process at once when its platform cannot connect (a DISPLAY naming no server, a
    // Wayland-only session without its plugin): the platform is chosen among those that answer now,
    // the X server first, for the window facts the app reads there. With none the app runs on no
    // window system, its window features off.
    if (!qEnvironmentVariableIsEmpty("DISPLAY") && X11Connection::reachable({}))
        qputenv("QT_QPA_PLATFORM", "xcb");
    else if (waylandReachable() && waylandPluginInstalled())
        qputenv("QT_QPA_PLATFORM", "wayland");
    else
        qputenv("QT_QPA_PLATFORM", "offscreen");
}
