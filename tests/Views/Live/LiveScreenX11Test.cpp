/*
 * Runs the live page end to end against real system readers on a private display. A desktop entry
 * and a probe window are prepared first, and the test waits until the app lister sees the probe's
 * process. Readers, monitor and page are then built on one shared process walk and left to sample
 * through the real clock and timers. The page is checked for the probe's row, a rest row figure
 * and the switch out of live mode on hiding. Qt messages logged meanwhile land in a shared list
 * that must end up empty.
 */
#include "TestPaths.h"
#include "Stores/LiveListSettings.h"
#include "Stores/Router.h"
#include "Platform/Linux/Apps/LinuxApps.h"
#include "Platform/Linux/Machine/LinuxClock.h"
#include "Platform/Linux/Machine/LinuxHostLoad.h"
#include "Platform/Linux/Processes/LinuxProcessTable.h"
#include "Platform/Linux/Machine/MainThreadTimers.h"
#include "Platform/Linux/Processes/ProcessWalk.h"
#include "System/AppProtection.h"
#include "System/PowerInfo.h"
#include "System/SampleReader.h"
#include "System/SystemMonitor.h"
#include "Views/Live/AppRow.h"
#include "Views/Live/AppsSection.h"
#include "Views/Live/LiveView.h"
#include "Views/Live/RestRow.h"
#include "Views/Live/UsageColumn.h"

#include "FakePowerSource.h"
#include "LiveSamples.h"
#include "MemoryDefaults.h"
#include "MotionSwitch.h"
#include "TestPageHost.h"
#include "PrivateDesktop.h"
#include "ProbeWindow.h"
#include "WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

QStringList& warnings()
{
    // A Qt message handler is a plain function that can carry no captured state, so the list lives
    // in a function-local static that the handler and the test both reach.
    static QStringList list;
    return list;
}

void recordWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // Debug and info output is expected noise; warnings and anything more severe are kept and fail
    // the test at its end.
    if (type != QtDebugMsg && type != QtInfoMsg)
        warnings() << message;
}

} // namespace

// The live page on this machine: the real readers, sampler and monitor, the desktop's apps on a
// private display with a windowed test client, sampled at the page's one-second pace.
TEST(LiveScreenX11, ListsThisMachinesAppsAtTheLivePace)
{
    MotionSwitch motion(false);
    PrivateDesktop display(QSize(1280, 900), false);
    ASSERT_TRUE(display.isReady()) << display.failure().toStdString();

    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    // Opening a file for writing does not create its parent directory, so this has to come before
    // the entry is opened.
    QDir().mkpath(data.filePath("applications"));
    QFile entry(data.filePath("applications/org.example.Probe.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    // StartupWMClass carries the same class the probe window is started with, which is how a
    // desktop entry is tied to a window. The localized name differs from the plain one, so the row
    // can be checked for "Sonde" rather than "Probe".
    entry.write("[Desktop Entry]\nType=Application\nName=Probe\nName[fr]=Sonde\nExec=sorvel-probe-not-installed\n"
                "Icon=org.example.Probe\nStartupWMClass=SorvelProbe\n");
    // Closing flushes the entry to disk before the app lister is built on this directory.
    entry.close();

    QProcess client;
    ASSERT_FALSE(startProbeWindow(client, display.environment(), {"SorvelProbe", "Sonde"}).isEmpty());

    LinuxApps::Roots roots;
    roots.dataHome = data.path();
    roots.varLib = data.filePath("var/lib");
    roots.uid = getuid();
    roots.display = display.display();
    // One walk a sample serves the processes and the running apps, as in the app.
    const auto walk = std::make_shared<ProcessWalk>(QStringLiteral("/proc"));
    roots.walk = walk;
    LinuxApps apps(roots);
    // The window shows up asynchronously, so the lister is polled until it reports the client's
    // pid; otherwise the first samples could miss the probe.
    ASSERT_TRUE(waitUntil([&] {
        for (const RunningApplication& app : apps.runningApplications())
            if (app.pid == int32_t(client.processId()))
                return true;
        return false;
    }));

    // Messages from the setup are dropped, so the final check covers the page's run alone.
    warnings().clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordWarnings);
    {
        LinuxClock clock;
        MainThreadTimers timers;
        LinuxHostLoad hostLoad;
        LinuxProcessTable processes(walk, QStringLiteral("/sys"));
        FakePowerSource power;
        PowerInfo powerInfo(power, clock);
        SampleReader reader(clock, hostLoad, processes, powerInfo, apps);
        MemoryDefaults defaults;
        AppProtection protection;
        SystemMonitor monitor(reader.reader(), protection, apps, clock, timers);
        monitor.setUIVisible(true);
        monitor.start();
        Router router;
        LiveListSettings settings(defaults);
        auto* view = new LiveView(monitor, router, settings, QIcon());
        TestPageHost host(view, {1280, 900});
        host.show();
        // Several timed samples must complete, not just the first one, which shows that the
        // monitor keeps its own pace; the wait is bounded for slow machines.
        ASSERT_TRUE(waitUntil([&] { return monitor.sampleCount() >= 4; }, 20000));
        EXPECT_TRUE(monitor.isLiveMode());
        EXPECT_FALSE(view->showsSkeleton());
        EXPECT_GE(monitor.history().size(), 3u);
        AppRow* probe = nullptr;
        // Rows are matched by process id, as other apps may be listed too.
        for (AppRow* row : view->appsSection()->appRows())
            if (row->app().id == int32_t(client.processId()))
                probe = row;
        ASSERT_NE(probe, nullptr);
        EXPECT_EQ(probe->app().name, QStringLiteral("Sonde"));
        RestRow* rest = view->appsSection()->restRow();
        EXPECT_FALSE(rest->memoryColumn()->figure().value.isEmpty());
        EXPECT_TRUE(LiveSamples::save(host.picture(1), QStringLiteral("live"), QStringLiteral("this-machine")));
        host.hide();
        EXPECT_FALSE(monitor.isLiveMode());
    }
    // The inner scope has closed by now, so messages logged while the page and monitor were being
    // destroyed are recorded as well.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join('\n').toStdString();
    PrivateXServer::stop(client);
}
