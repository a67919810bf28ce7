#include "App/Router.h"
#include "Design/SegmentedPills.h"
#include "Design/SorvelSwitch.h"
#include "FakeStartupItems.h"
#include "MotionSwitch.h"
#include "PrivateBus.h"
#include "PrivateDesktop.h"
#include "ShellPictures.h"
#include "ShellRig.h"
#include "System/LoginItem.h"
#include "Views/RootView.h"
#include "Views/Settings/GeneralSettings.h"
#include "Views/Settings/SettingsView.h"
#include "WaitUntil.h"

#include <QLayout>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

namespace {

// Where the settings' controls sit in the window, taken from the same page laid out offscreen at the
// window's size: a control that moves makes the test fail rather than click beside it.
struct Points {
    QPoint generalPill;
    QPoint attentive;
    QPoint menuBarSwitch;
    QPoint menuBarKnobOff; // where the knob's white sits when the switch is off
    QPoint helpPill;
};

Points settingsPoints(QSize window)
{
    MotionSwitch motion(false);
    ShellRig shell;
    FakeStartupItems items;
    LoginItem login{items};
    shell.stores.loginItem = &login;
    RootView root(shell.stores);
    root.resize(window);
    shell.router.setScreen(Screen::settings);
    root.resize(window);
    if (root.layout())
        root.layout()->activate();
    auto* view = qobject_cast<SettingsView*>(root.page());
    auto* general = view->findChild<GeneralSettings*>();
    // Laid out through a render, as the screen would be.
    QImage scratch(window, QImage::Format_ARGB32_Premultiplied);
    root.render(&scratch);
    Points p;
    const auto centre = [&](QWidget* w, QPointF local) { return w->mapTo(&root, local.toPoint()); };
    SegmentedPills* tabs = view->tabs();
    p.generalPill = centre(tabs, tabs->segmentRect(0).center());
    p.helpPill = centre(tabs, tabs->segmentRect(2).center());
    SegmentedPills* pills = general->sensitivityPills();
    p.attentive = centre(pills, pills->segmentRect(2).center());
    SorvelSwitch* control = general->menuBarSwitch();
    p.menuBarSwitch = centre(control, QPointF(control->rect().center()));
    p.menuBarKnobOff = centre(control, QPointF(control->height() / 2.0, control->height() / 2.0));
    return p;
}

class SettingsEndToEndTest : public ::testing::Test {
protected:
    static constexpr QSize windowSize{1240, 860};
    PrivateDesktop desktop{QSize(1600, 1000), true};
    PrivateBus bus;
    QTemporaryDir home;
    QProcess app;

    void SetUp() override
    {
        ASSERT_TRUE(desktop.isReady()) << "Xvfb, openbox and trayer come with scripts/setup";
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon could not be started";
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }

    void TearDown() override
    {
        if (app.state() != QProcess::NotRunning) {
            ::kill(pid_t(app.processId()), SIGKILL);
            app.waitForFinished(10000);
        }
    }

    void start()
    {
        QProcessEnvironment env = desktop.environment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        env.insert("XDG_CACHE_HOME", home.filePath("cache"));
        app.setProcessEnvironment(env);
        app.start(SORVEL_APP, {});
        ASSERT_TRUE(app.waitForStarted(30000));
    }

    std::optional<PrivateDesktop::Window> mainWindow() const
    {
        return desktop.visibleWindow("Sorvel", [](QRect r) { return r.size() == windowSize; });
    }
    std::optional<PrivateDesktop::Window> trayIcon() const
    {
        return desktop.visibleWindow("sorvel", [](QRect r) { return r.width() > 8 && r.width() <= 48 && r.height() <= 48; }, true);
    }

    QString settingsFile() const { return home.filePath("config/Sorvel/Sorvel.conf"); }

    // Ctrl+, over the focused main window, until its settings page draws its chosen tab.
    bool openSettings(const PrivateDesktop::Window& window, QPoint pill)
    {
        return waitUntil([&] {
            desktop.xdotool({"windowactivate", "--sync", QString::number(window.id)});
            desktop.xdotool({"key", "ctrl+comma"});
            const QImage shot = desktop.grab(window.geometry);
            return shot.pixelColor(pill).lightness() < 90;
        }, 30000);
    }
};

TEST_F(SettingsEndToEndTest, ChoicesMadeInTheSettingsSurviveAKilledProcess)
{
    const Points points = settingsPoints(windowSize);
    start();
    ASSERT_TRUE(waitUntil([&] { return mainWindow().has_value(); }, 30000));
    ASSERT_TRUE(waitUntil([&] { return trayIcon().has_value(); }, 30000)) << "the icon docks at first";
    const PrivateDesktop::Window window = *mainWindow();
    const QPoint origin = window.geometry.topLeft();

    ASSERT_TRUE(openSettings(window, points.generalPill)) << "Ctrl+, shows the general tab";
    desktop.click(origin + points.attentive);
    desktop.click(origin + points.menuBarSwitch);
    EXPECT_TRUE(waitUntil([&] { return !trayIcon(); }, 15000)) << "the tray icon leaves the tray";
    desktop.click(origin + points.helpPill);
    ASSERT_TRUE(waitUntil([&] {
        QSettings stored(settingsFile(), QSettings::IniFormat);
        return stored.value("alertSensitivity").toString() == "attentive"
            && stored.value("showMenuBarIcon").toString() == "false";
    }, 15000)) << "both choices are written at once";
    EXPECT_TRUE(waitUntil([&] { return desktop.grab(window.geometry).pixelColor(points.helpPill).lightness() < 90; }))
        << "the help tab is chosen";

    ::kill(pid_t(app.processId()), SIGKILL);
    ASSERT_TRUE(app.waitForFinished(10000));
    {
        QSettings stored(settingsFile(), QSettings::IniFormat);
        EXPECT_EQ(stored.value("alertSensitivity").toString(), "attentive");
        EXPECT_EQ(stored.value("showMenuBarIcon").toString(), "false");
        EXPECT_FALSE(stored.contains("settingsTab"));
    }

    start();
    ASSERT_TRUE(waitUntil([&] { return mainWindow().has_value(); }, 30000));
    const PrivateDesktop::Window again = *mainWindow();
    ASSERT_TRUE(openSettings(again, points.generalPill)) << "the general tab again: the tab is never stored";
    QImage shot;
    ASSERT_TRUE(waitUntil([&] {
        shot = desktop.grab(again.geometry);
        return shot.pixelColor(points.attentive).lightness() < 90;
    })) << "\"Attentive\" is chosen";
    ShellPictures::save(shot, "settings", "end-to-end-after-restart");
    EXPECT_GT(shot.pixelColor(points.menuBarKnobOff).lightness(), 200) << "the menu-bar switch reads off";
    EXPECT_FALSE(trayIcon()) << "no tray icon docks";
}

} // namespace
