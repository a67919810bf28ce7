#include "Actions/HistoryStore.h"
#include "Actions/InboxStore.h"
#include "App/AlertWatcher.h"
#include "App/Preferences.h"
#include "Design/Motion.h"
#include "Platform/Apps.h"
#include "Platform/DesktopSettings.h"
#include "Platform/MachineIdentity.h"
#include "Platform/SystemPlatform.h"
#include "Platform/TerminationSignals.h"
#include "System/AppProtection.h"
#include "System/PowerInfo.h"
#include "System/SampleReader.h"
#include "System/SystemMonitor.h"
#include "System/SystemSupport.h"

#include <QApplication>
#include <QThreadPool>

#include <memory>

int main(int argc, char** argv)
{
    SystemPlatform::chooseWindowSystem();
    QApplication app(argc, argv);
    // No organisation: the app's data folder is named after the app alone.
    QCoreApplication::setApplicationName(QStringLiteral("Sorvel"));

    const SystemPlatform platform;
    QObject::connect(&platform.terminationSignals(), &TerminationSignals::terminationRequested, &app,
                     &QCoreApplication::quit);
    Motion::setReduceMotionSource([&settings = platform.desktopSettings()] { return settings.reduceMotion(); });

    // Ends after everything that hands it work: its destruction waits for every job, the battery
    // report's included, while the objects they use still exist.
    QThreadPool workers;
    workers.setThreadPriority(QThread::LowPriority);
    PowerInfo power(platform.powerSource(), platform.clock(), &workers);
    Apps& apps = platform.apps();
    SampleReader reader(platform.clock(), platform.hostLoad(), platform.processTable(), power, apps);

    Preferences preferences(platform.defaults(), apps);
    AppProtection protection([&preferences](const QString& id) { return preferences.isProtected(id); });
    QObject::connect(&preferences, &Preferences::protectedAppsChanged, &protection,
                     &AppProtection::protectedAppsChanged);
    // Ends before the reader: its destruction waits for the sample being read.
    SystemMonitor monitor(reader.reader(), protection, apps, platform.clock(), platform.timers());
    HistoryStore history(platform.appFiles(), platform.clock());
    InboxStore inbox(platform.defaults(), platform.clock());
    inbox.watch(monitor);

    std::unique_ptr<AlertWatcher> alerts;
    if (SystemSupport::isSupported(platform.machineIdentity().systemVersion().macOS, SystemSupport::minimum())) {
        const qint64 ownPID = QCoreApplication::applicationPid();
        alerts = std::make_unique<AlertWatcher>(monitor, preferences, history, inbox, platform.notificationCenter(),
                                                platform.clock(), [&apps, ownPID] {
                                                    const std::optional<RunningApplication> front =
                                                        apps.frontmostApplication();
                                                    return front && front->pid == ownPID;
                                                });
    }

    monitor.start();
    return app.exec();
}
