// The app as main() makes it, on the machine it runs on, driven through every page of its main window
// and back home, then closed for a while. It writes its resident memory on its output at both points:
// "shown KB" once home again and settled, "hidden KB" after the given seconds with the window closed.
#include "Stores/Router.h"
#include "Stores/Screen.h"
#include "App/AppDelegate.h"
#include "App/MainWindowController.h"
#include "Core/WorkerPool.h"
#include "Design/Motion.h"
#include "Design/Theme.h"
#include "Platform/Apps.h"
#include "Platform/DesktopSettings.h"
#include "Platform/FreedMemory.h"
#include "Platform/SystemPlatform.h"
#include "System/PowerInfo.h"
#include "System/SampleReader.h"
#include "Views/Shell/RootView.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QTextStream>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdlib>

namespace {

// The event loop runs meanwhile, as in the app: pages animate, samples come and go.
void pass(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

qint64 residentKB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    FreedMemory::setUp();
    SystemPlatform::chooseWindowSystem();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Sorvel"));
    const int hiddenSeconds = argc > 1 ? std::atoi(argv[1]) : 90;
    (void)QtConcurrent::run([] { (void)Theme::fonts(); });

    const SystemPlatform platform;
    Motion::setReduceMotionSource([&settings = platform.desktopSettings()] { return settings.reduceMotion(); });
    WorkerPool workers(QThread::idealThreadCount(), QThread::LowPriority);
    PowerInfo power(platform.powerSource(), platform.clock(), workers.pool());
    Apps& apps = platform.apps();
    SampleReader reader(platform.clock(), platform.hostLoad(), platform.processTable(), power, apps);
    QTextStream out(stdout);
    {
        AppDelegate delegate(AppDelegate::Platform::of(platform, platform.powerSource()), reader.reader(),
                             QCoreApplication::arguments());
        delegate.setHealthPlatform({&platform.healthFacts(), &platform.backupTool(), &platform.systemSettings()});
        delegate.launch();
        pass(3000);
        MainWindowController* window = delegate.mainWindow();
        if (!window)
            return 1;
        for (const Screen screen : allScreens) {
            if (screen == Screen::home || !window->rootView()->hasPage(screen))
                continue;
            delegate.router().setScreen(screen);
            pass(1500);
        }
        delegate.router().setScreen(Screen::home);
        pass(5000);
        out << "shown " << residentKB() << Qt::endl;
        window->window()->close();
        pass(hiddenSeconds * 1000);
        out << "hidden " << residentKB() << Qt::endl;
    }
    if (!WorkerPool::waitForAll(QDeadlineTimer(2000)))
        std::quick_exit(0);
    return 0;
}
