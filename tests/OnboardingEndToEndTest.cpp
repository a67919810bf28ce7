/*
 * Runs the built program as a separate process on a private X desktop and session bus, and judges
 * it from outside by its windows, its grabbed pixels and the files in its home. The first fixture
 * follows one home through several launches: what one run saves decides which window the next one
 * opens, so each process is stopped before another starts. The second fixture looks at a single
 * launch, maps the illustration's geometry into window coordinates and compares pixels there.
 * Nearly every step polls with waitUntil(), because the program draws and writes in its own time.
 */
#include "TestPaths.h"
#include "FakeNotificationServer.h"
#include "PrivateBus.h"
#include "PrivateDesktop.h"
#include "ScreenPictures.h"
#include "SessionEnvironment.h"
#include "ShellPictures.h"
#include "Views/Onboarding/OnboardingView.h"
#include "Views/Onboarding/PreviewCard.h"
#include "Views/Onboarding/WelcomeIllustration.h"
#include "WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTransform>

#include <gtest/gtest.h>

#include <cmath>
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

    // Replaces the home, also in the middle of a test. settingsFile() and start() ask `home` for
    // its path at each call, so they follow the change; the folder before it is deleted here, so
    // no process may still be using it.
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
    // Opens the settings anew at each call, so that polling sees what the app has written since. A
    // missing file or key reads as an empty string, which counts as not done.
    bool onboardingDone() const
    {
        const QSettings settings(settingsFile(), QSettings::IniFormat);
        return settings.value("onboardingDone").toString() == QLatin1String("true");
    }

    // Returns without waiting for the process, so callers wait for the start or for a window. The
    // entries inserted here replace those of the desktop's environment and keep the app out of the
    // user's own folders.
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
        // A process that is not running has the id 0, and kill() with 0 would signal the whole
        // process group of the test itself.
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
    // The width keeps the two windows apart whatever their titles share: the onboarding is 760
    // wide, short of the 980 asked for here.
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
    // (1280 - 760) / 2 = 260 and (800 - 600) / 2 = 100.
    EXPECT_EQ(onboarding()->geometry.topLeft(), QPoint(260, 100)) << "centred on the screen";
    settle();
    EXPECT_FALSE(mainWindow()) << "and no main window";
    QImage shot;
    // The window can be visible before its content is drawn. The pixel in its middle, at 380 of
    // 760 and 300 of 600, has to turn light before the picture is worth saving.
    ASSERT_TRUE(waitUntil([&] {
        shot = desktop.grab(onboarding()->geometry);
        return !shot.isNull() && shot.pixelColor(380, 300).lightness() > 200;
    }));
    ShellPictures::save(shot, "onboarding", "end-to-end-welcome");

    // Return through every step; it does nothing while the analysis runs.
    const xcb_window_t id = onboarding()->id;
    // The condition does the work itself: each poll focuses the window and presses Return once
    // more, until the window is gone. A crash would also make it go, which is why the main window
    // is awaited next.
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
    // Window lookups search the whole desktop and cannot tell whose window they find, so this
    // process has to end before the next launch is judged. The home stays, with its saved
    // settings.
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
    // The offset is from the window's corner, the click in screen coordinates: a window at (260,
    // 100) is clicked at (294, 122).
    desktop.click(origin + QPoint(34, 22));
    ASSERT_TRUE(waitUntil([&] { return !onboarding() && mainWindow().has_value(); }, 30000))
        << "closing early opens the main window";
    // Leaves time for a late write, which would otherwise go unseen by the check below.
    settle();
    EXPECT_FALSE(onboardingDone());
    const QRect main = mainWindow()->geometry;
    ShellPictures::save(desktop.grab(main), "onboarding", "end-to-end-main-after-close");
    stop(early);
    QProcess returning;
    start(returning);
    ASSERT_TRUE(waitUntil([&] { return onboarding().has_value(); }, 30000)) << "the onboarding returns";
    // Has to end before freshHome() deletes the folder it runs in.
    stop(returning);

    // A fresh home with "--snapshot": the main window.
    freshHome();
    QProcess snapshot;
    start(snapshot, {"--snapshot"});
    ASSERT_TRUE(waitUntil([&] { return mainWindow().has_value(); }, 30000));
    EXPECT_FALSE(onboarding());
    stop(snapshot);
}

// The first-run window as the X server shows it, on a desktop without and with a compositing
// manager: the welcome illustration's tilted card drawn whole, its corners round where the slot's
// edges used to cut them flat, and nothing black or flat where content belongs.
class OnboardingOnScreenTest : public ::testing::TestWithParam<bool> {
protected:
    // The parameter is already set when the fixture is constructed, so a member initializer may
    // read it.
    PrivateDesktop desktop{QSize(1280, 800), false, GetParam()};
    PrivateBus bus;
    QTemporaryDir home;
    QProcess app;

    // The body runs before any member is destroyed, so the app is stopped while its desktop, bus
    // and home still exist, also after a failed assertion.
    ~OnboardingOnScreenTest() override { PrivateXServer::stop(app); }
};

TEST_P(OnboardingOnScreenTest, TheWelcomeCardIsDrawnWholeOnTheScreen)
{
    ASSERT_TRUE(desktop.isReady()) << desktop.failure().toStdString();
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon could not be started";
    app.setProcessEnvironment(sessionEnvironment(desktop, bus.address(), home));
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(SORVEL_APP, {"--onboarding"});
    ASSERT_TRUE(app.waitForStarted(30000));
    std::optional<PrivateDesktop::Window> window;
    ASSERT_TRUE(waitUntil([&] {
        window = desktop.visibleWindow("Bienvenue dans Sorvel", [](QRect r) { return r.size() == QSize(760, 600); });
        return window.has_value();
    }, 30000));

    // The card in the window: centred on the 226 pt slot under the window buttons, tilted.
    const QRectF slot(28, 28, 704, OnboardingView::illustrationHeight);
    const QSizeF card = PreviewCard::size();
    // The calls apply to a point in reverse order: the card's centre goes to the origin, then the
    // card is squeezed vertically, tilted, and moved to the slot's centre. Squeezing after the
    // tilt would skew it.
    QTransform toWindow;
    toWindow.translate(slot.center().x(), slot.center().y());
    toWindow.rotate(WelcomeIllustration::cardTilt);
    toWindow.scale(1, WelcomeIllustration::cardScaleY);
    toWindow.translate(-card.width() / 2, -card.height() / 2);
    const QRect cardBounds = toWindow.mapRect(QRectF(QPointF(), card)).toAlignedRect();
    // Guards the test's premise: a card that fits the slot could not show whether the slot cuts
    // it.
    ASSERT_LT(cardBounds.top(), slot.top());
    ASSERT_GT(cardBounds.bottom(), slot.bottom());

    QImage shot;
    QString fault = QStringLiteral("never grabbed");
    // The result is not asserted here, so that the last picture is saved even when time runs out;
    // the fault kept from the last poll is reported after that.
    waitUntil([&] {
        shot = desktop.grab(window->geometry);
        fault = ScreenPictures::contentFault(shot, cardBounds & shot.rect());
        return fault.isEmpty() && shot.pixelColor(380, 500).lightness() < 90; // the primary button drawn
    }, 20000);
    ShellPictures::save(shot, "onboarding", GetParam() ? "on-screen-compositor" : "on-screen-plain");
    EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();

    // The lowest corner, which the slot's bottom cut: glass inside its curve, the backdrop and the
    // card's shadow, darker, at its square corner. Likewise the top leading one.
    struct Corner {
        // Points are in the card's own coordinates, before the tilt; `inward` holds the signs that
        // lead from the corner into the card.
        const char* name;
        QPointF point;
        QPointF inward;
    };
    const double r = 26;
    const Corner corners[] = {{"bottom leading", {0, card.height()}, {1, -1}}, {"top leading", {0, 0}, {1, 1}}};
    for (const Corner& c : corners) {
        SCOPED_TRACE(c.name);
        // From the centre of the corner's circle, 26 in from both sides, this goes back 22 along
        // the diagonal, or 15.6 on each axis. That is 10.4 from each side and 4 inside the curve.
        const QPoint curve = toWindow.map(c.point + c.inward * r - c.inward * ((r - 4) / std::sqrt(2.0))).toPoint();
        // 2 in from both sides is about 34 from the circle's centre, beyond the radius of 26, so a
        // round corner leaves this point outside the card.
        const QPoint square = toWindow.map(c.point + c.inward * 2).toPoint();
        EXPECT_GE(shot.pixelColor(curve).lightness() - shot.pixelColor(square).lightness(), 4)
            << shot.pixelColor(curve).name().toStdString() << " " << shot.pixelColor(square).name().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, OnboardingOnScreenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("WithCompositor") : std::string("WithoutCompositor");
                         });

} // namespace
