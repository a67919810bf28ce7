#include "App/AppDelegate.h"
#include "Design/Motion.h"
#include "Design/Theme.h"
#include "Platform/AppInstance.h"
#include "Platform/Apps.h"
#include "Platform/DesktopSettings.h"
#include "Platform/SystemPlatform.h"
#include "System/PowerInfo.h"
#include "System/SampleReader.h"

#include <QApplication>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

int main(int argc, char** argv)
{
    SystemPlatform::chooseWindowSystem();
    QApplication app(argc, argv);
    // No organisation: the app's data folder is named after the app alone.
    QCoreApplication::setApplicationName(QStringLiteral("Sorvel"));
    QGuiApplication::setDesktopFileName(QStringLiteral("sorvel"));

    // One copy per session: a later launch brings the first forward and ends without sampling.
    const std::unique_ptr<AppInstance> instance = AppInstance::forSession();
    if (instance->claim() == AppInstance::Role::second) {
        (void)instance->activateFirst();
        return 0;
    }

    // The fonts (the system's font configuration, then ours) load while the stores are made: the
    // first frame needs them, nothing before it does.
    (void)QtConcurrent::run([] { (void)Theme::fonts(); });

    const SystemPlatform platform;
    Motion::setReduceMotionSource([&settings = platform.desktopSettings()] { return settings.reduceMotion(); });

    // Ends after everything that hands it work: its destruction waits for every job, the battery
    // report's included, while the objects they use still exist.
    QThreadPool workers;
    workers.setThreadPriority(QThread::LowPriority);
    PowerInfo power(platform.powerSource(), platform.clock(), &workers);
    Apps& apps = platform.apps();
    SampleReader reader(platform.clock(), platform.hostLoad(), platform.processTable(), power, apps);

    // Ends before the reader: the monitor's destruction waits for the sample being read.
    AppDelegate delegate(
        AppDelegate::Platform::of(platform, platform.powerSource()),
        reader.reader(),
        QCoreApplication::arguments());
    QObject::connect(instance.get(), &AppInstance::activated, &delegate, &AppDelegate::reopen);
    delegate.setHealthPlatform({&platform.healthFacts(), &platform.backupTool(), &platform.systemSettings()});
    delegate.launch();
    return app.exec();
}
