#include "TestPaths.h"
#include "FakeNotificationServer.h"
#include "PrivateBus.h"
#include "PrivateDesktop.h"
#include "ShellPictures.h"
#include "WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include <signal.h>

namespace {

// The real program's first run on a desktop of its own: a 1280 x 800 screen with a window manager, a
// session bus with a notification server, and a fixture home.
class OnboardingEndToEndTest : public ::testing::Test {
protected:
    PrivateDesktop desktop{QSize(1280, 800), false};
    PrivateBus bus;
    std::unique_ptr<FakeNotificationServer> server;
    std::unique_ptr<QTemporaryDir> home;

    void SetUp() override
    {
        ASSERT_TRUE(desktop.isReady()) << desktop.failure().toStdString();
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon could not be started";
        server = std::make_unique<FakeNotificationServer>(QStringLiteral("org.freedesktop.Notifications"), bus.address());
        ASSERT_TRUE(server->isRegistered());
        freshHome();
    }

    void freshHome()
    {
        home = std::make_unique<QTemporaryDir>();
        QDir root(home->path());
        root.mkpath("Desktop");
        root.mkpath("config/autostart");
        root.mkpath("cache/someapp");
        QFile entry(root.filePath("config/autostart/notes.desktop"));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Notes\nExec=true\n");
        entry.close();
        QFile cache(root.filePath("cache/someapp/blob"));
        ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
        cache.write(QByteArray(64 * 1024, 'x'));
    }

    QString settingsFile() const { return home->filePath("config/Sorvel/Sorvel.conf"); }
    bool onboardingDone() const
    {
        const QSettings settings(settingsFile(), QSettings::IniFormat);
        return settings.value("onboardingDone").toString() == QLatin1String("true");
    }

    void start(QProcess& process, const QStringList& arguments = {}) const
    {
        QProcessEnvironment env = desktop.environment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
        env.insert("HOME", home->path());
        env.insert("XDG_CONFIG_HOME", home->filePath("config"));
        env.insert("XDG_DATA_HOME", home->filePath("data"));
        env.insert("XDG_CACHE_HOME", home->filePath("cache"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(SORVEL_APP, arguments);
    }

    static void stop(QProcess& process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(process.processId()), SIGTERM);
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished();
        }
    }

    std::optional<PrivateDesktop::Window> onboarding() const
    {
        return desktop.visibleWindow("Bienvenue dans Sorvel", [](QRect r) { return r.size() == QSize(760, 600); });
    }
    std::optional<PrivateDesktop::Window> mainWindow() const
    {
        return desktop.visibleWindow("Sorvel", [](QRect r) { return r.width() >= 980; });
    }

    // Waits a moment for something that must not happen.
    static void settle() { waitUntil([] { return false; }, 1500); }
};

TEST_F(OnboardingEndToEndTest, TheFirstRunLeadsToTheMainWindowAndIsRemembered)
{
    QProcess app;
    start(app);
    ASSERT_TRUE(app.waitForStarted(30000));
    ASSERT_TRUE(waitUntil([&] { return onboarding().has_value(); }, 30000)) << "the first launch opens the onboarding";
    EXPECT_EQ(onboarding()->geometry.topLeft(), QPoint(260, 100)) << "centred on the screen";
    settle();
    EXPECT_FALSE(mainWindow()) << "and no main window";
    QImage shot;
    ASSERT_TRUE(waitUntil([&] {
        shot = desktop.grab(onboarding()->geometry);
        return !shot.isNull() && shot.pixelColor(380, 300).lightness() > 200;
    }));
    ShellPictures::save(shot, "onboarding", "end-to-end-welcome");

    // Return through every step; it does nothing while the analysis runs.
    const xcb_window_t id = onboarding()->id;
    ASSERT_TRUE(waitUntil([&] {
        if (!onboarding())
            return true;
        desktop.xdotool({"windowactivate", "--sync", QString::number(id)});
        desktop.xdotool({"key", "--window", QString::number(id), "Return"});
        return false;
    }, 90000)) << "Return walks the onboarding to its end";
    ASSERT_TRUE(waitUntil([&] { return mainWindow().has_value(); }, 30000)) << "finishing opens the main window";
    EXPECT_TRUE(waitUntil([&] { return onboardingDone(); }));
    EXPECT_TRUE(QFile::exists(home->filePath("config/autostart/sorvel.desktop"))) << "opened at login";
    stop(app);

    // The next launch goes straight to the main window.
    QProcess second;
    start(second);
    ASSERT_TRUE(waitUntil([&] { return mainWindow().has_value(); }, 30000));
    settle();
    EXPECT_FALSE(onboarding());
    stop(second);

    // "--onboarding" shows it again.
    QProcess again;
    start(again, {"--onboarding"});
    ASSERT_TRUE(waitUntil([&] { return onboarding().has_value(); }, 30000));
    stop(again);

}

TEST_F(OnboardingEndToEndTest, ClosingEarlyOpensTheMainWindowAndTheOnboardingReturns)
{
    // Closed by the red light: the main window, and the onboarding again next time.
    QProcess early;
    start(early);
    ASSERT_TRUE(waitUntil([&] { return onboarding().has_value(); }, 30000));
    const QPoint origin = onboarding()->geometry.topLeft();
    settle();
    desktop.click(origin + QPoint(34, 22));
    ASSERT_TRUE(waitUntil([&] { return !onboarding() && mainWindow().has_value(); }, 30000))
        << "closing early opens the main window";
    settle();
    EXPECT_FALSE(onboardingDone());
    const QRect main = mainWindow()->geometry;
    ShellPictures::save(desktop.grab(main), "onboarding", "end-to-end-main-after-close");
    stop(early);
    QProcess returning;
    start(returning);
    ASSERT_TRUE(waitUntil([&] { return onboarding().has_value(); }, 30000)) << "the onboarding returns";
    stop(returning);

    // A fresh home with "--snapshot": the main window.
    freshHome();
    QProcess snapshot;
    start(snapshot, {"--snapshot"});
    ASSERT_TRUE(waitUntil([&] { return mainWindow().has_value(); }, 30000));
    EXPECT_FALSE(onboarding());
    stop(snapshot);
}

} // namespace
