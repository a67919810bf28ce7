#include "App/AppDelegate.h"
#include "Core/WorkerPool.h"
#include "Design/Motion.h"
#include "Design/Theme.h"
#include "Platform/AppInstance.h"
#include "Platform/Apps.h"
#include "Platform/DesktopSettings.h"
#include "Platform/FreedMemory.h"
#include "Platform/SystemPlatform.h"
#include "System/PowerInfo.h"
#include "System/SampleReader.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdlib>

namespace {
// How long the end of the process waits for the workers still running when the loop ended.
constexpr int workersBoundMs = 2000;
} // namespace

int main(int argc, char** argv)
{
    FreedMemory::setUp(); // before any thread takes a heap of its own
    SystemPlatform::prepare();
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

    WorkerPool workers(QThread::idealThreadCount(), QThread::LowPriority);
    PowerInfo power(platform.powerSource(), platform.clock(), workers.pool());
    Apps& apps = platform.apps();
    SampleReader reader(platform.clock(), platform.hostLoad(), platform.processTable(), power, apps);

    int code = 0;
    {
        AppDelegate delegate(AppDelegate::Platform::of(platform, platform.powerSource()), reader.reader(),
                             QCoreApplication::arguments());
        QObject::connect(instance.get(), &AppInstance::activated, &delegate, &AppDelegate::reopen);
        delegate.setHealthPlatform({&platform.healthFacts(), &platform.backupTool(), &platform.systemSettings()});
        delegate.launch();
        code = app.exec();
    }
    // The stores ended without waiting for their workers. What still runs uses only the platform,
    // the power facts and the reader, which stay until it is done; a worker stuck on the system (a
    // stalled X server, a hung mount) ends with the process once the bound passed. The settings'
    // writes still land on the way out.
    if (!WorkerPool::waitForAll(QDeadlineTimer(workersBoundMs)))
        std::quick_exit(code);
    return code;
}
