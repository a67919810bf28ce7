#include "TestPaths.h"
#include "Platform/MachineIdentity.h"
#include "System/MachineInfo.h"
#include "Views/Shell/NavRow.h"
#include "Views/Shell/RootView.h"
#include "Views/Shell/Sidebar.h"

#include "FirstRunDone.h"
#include "PrivateBus.h"
#include "PrivateDesktop.h"
#include "SessionEnvironment.h"
#include "ShellRig.h"
#include "WaitUntil.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>

namespace {

// Where the sidebar's "Santé" row lies in a main window of `size` on this machine (its sidebar has a
// battery row on laptops), laid out here the way the window lays it out.
QPoint healthRow(QSize size)
{
    ShellRig shell;
    shell.mac = MachineInfo::read(MachineIdentity::system());
    RootView root(shell.window(), {}, {});
    root.resize(size);
    root.show();
    QCoreApplication::processEvents();
    NavRow* row = root.sidebar()->row(Screen::health);
    return row ? row->mapTo(&root, row->rect().center()) : QPoint();
}

} // namespace

// The real program on a desktop of its own: "Santé" in the sidebar runs a pass over this machine and
// shows it, with nothing on the program's error output.
TEST(HealthEndToEndTest, TheHealthScreenOfThisMachine)
{
    PrivateDesktop desktop(QSize(1600, 1000), false);
    ASSERT_TRUE(desktop.isReady()) << desktop.failure().toStdString();
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    QTemporaryDir home;
    QProcess app;
    markFirstRunDone(home.filePath("config"));
    app.setProcessEnvironment(sessionEnvironment(desktop, bus.address(), home));
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(SORVEL_APP, {});
    ASSERT_TRUE(app.waitForStarted(30000));

    const auto window = [&] {
        return desktop.visibleWindow("Sorvel", [](QRect r) { return r.size() == QSize(1240, 860); });
    };
    ASSERT_TRUE(waitUntil([&] { return window().has_value(); }, 30000));
    const QRect frame = window()->geometry;
    const QPoint row = healthRow(frame.size());
    ASSERT_FALSE(row.isNull());
    // The home page first, for comparison.
    waitUntil([] { return false; }, 1500);
    const QImage before = desktop.grab(frame);

    desktop.click(frame.topLeft() + row);
    // The pass is bounded by 10 s; its cards fill the lower half of the page.
    QImage shot;
    ASSERT_TRUE(waitUntil(
        [&] {
            shot = desktop.grab(frame);
            int differing = 0;
            for (int y = 500; y < 840; y += 10)
                for (int x = 300; x < 1200; x += 10)
                    differing += shot.pixel(x, y) != before.pixel(x, y);
            return differing > 500;
        },
        25000))
        << "the health screen replaces the home page";
    waitUntil([] { return false; }, 1500);
    shot = desktop.grab(frame);
    QDir().mkpath(QStringLiteral(SORVEL_TEST_OUTPUT "/health"));
    EXPECT_TRUE(shot.save(QStringLiteral(SORVEL_TEST_OUTPUT "/health/this-machine.png")));

    ::kill(pid_t(app.processId()), SIGTERM);
    if (!app.waitForFinished(10000)) {
        app.kill();
        app.waitForFinished();
    }
    const QString output = QString::fromUtf8(app.readAll());
    for (const char* warning : {"QPainter", "QWidget", "QLayout", "QFuture", "QDBus", "QObject", "QThread"})
        EXPECT_FALSE(output.contains(QLatin1String(warning))) << output.toStdString();
}
