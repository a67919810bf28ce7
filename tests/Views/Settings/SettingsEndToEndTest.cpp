#include "Stores/Router.h"
#include "Design/SegmentedPills.h"
#include "Design/SorvelSwitch.h"
#include "FakeStartupItems.h"
#include "MotionSwitch.h"
#include "PrivateDesktop.h"
#include "ProgramOnDesktop.h"
#include "ShellPictures.h"
#include "ShellRig.h"
#include "System/LoginItem.h"
#include "Views/Shell/RootView.h"
#include "Views/Settings/GeneralSettings.h"
#include "Views/Settings/SettingsView.h"
#include "WaitUntil.h"

#include <QLayout>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

namespace {

// Where the settings' controls sit in the window, taken from the same page laid out offscreen at the
// window's size: a control that moves makes the test fail rather than click beside it.
struct Points {
    QPoint generalPill; // inside each pill, beside its text
    QPoint attentive;
    QPoint attentiveInk;
    QPoint menuBarSwitch;
    QPoint menuBarKnobOff; // where the knob's white sits when the switch is off
    QPoint helpPill;
    QPoint helpInk;
    QPoint privacyPaper; // an unchosen pill, light
    QPoint normalPaper;
};

Points settingsPoints(QSize window)
{
    MotionSwitch motion(false);
    ShellRig shell;
    FakeStartupItems items;
    LoginItem login{items};
    SettingsView::Needs settings = shell.settings();
    settings.general.loginItem = &login;
    // No notification server on the private bus: the app reads the permission as refused.
    settings.general.notificationPermission = [](QObject* context, std::function<void(AlertWatcher::Permission)> told) {
        QMetaObject::invokeMethod(context, [told] { told(AlertWatcher::Permission::denied); }, Qt::QueuedConnection);
    };
    const RootView::Pages pages = ShellRig::everyScreen(
        {{Screen::settings, [&]() -> QWidget* { return new SettingsView(settings); }}});
    RootView root(shell.window(), pages, {});
    root.resize(window);
    shell.router.setScreen(Screen::settings);
    root.resize(window);
    if (root.layout())
        root.layout()->activate();
    auto* view = qobject_cast<SettingsView*>(root.page());
    auto* general = view->findChild<GeneralSettings*>();
    // Shown and laid out as the screen would be.
    root.show();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    QImage scratch(window, QImage::Format_ARGB32_Premultiplied);
    root.render(&scratch);
    Points p;
    const auto centre = [&](QWidget* w, QPointF local) { return w->mapTo(&root, local.toPoint()); };
    SegmentedPills* tabs = view->tabs();
    const auto beside = [](QRectF segment) { return QPointF(segment.left() + 7, segment.center().y()); };
    p.generalPill = centre(tabs, beside(tabs->segmentRect(0)));
    p.helpPill = centre(tabs, tabs->segmentRect(2).center());
    p.helpInk = centre(tabs, beside(tabs->segmentRect(2)));
    SegmentedPills* pills = general->sensitivityPills();
    p.attentive = centre(pills, pills->segmentRect(2).center());
    p.attentiveInk = centre(pills, beside(pills->segmentRect(2)));
    p.privacyPaper = centre(tabs, beside(tabs->segmentRect(1)));
    p.normalPaper = centre(pills, beside(pills->segmentRect(1)));
    SorvelSwitch* control = general->menuBarSwitch();
    p.menuBarSwitch = centre(control, QPointF(control->rect().center()));
    p.menuBarKnobOff = centre(control, QPointF(control->height() / 2.0, control->height() / 2.0));
    return p;
}

class SettingsEndToEndTest : public ::testing::Test {
protected:
    static constexpr QSize windowSize{1240, 860};
    // A loaded machine may be slow to bring the tray up: a second desktop is tried before giving up.
    std::unique_ptr<PrivateDesktop> first = std::make_unique<PrivateDesktop>(QSize(1600, 1000), true);
    PrivateDesktop& desktop = first->isReady() ? *first : *(first = std::make_unique<PrivateDesktop>(QSize(1600, 1000), true));
    // Killed at the end as in the test: nothing of the app's own shutdown runs.
    ProgramOnDesktop program{desktop, SIGKILL};
    QTemporaryDir& home = program.home;
    QProcess& app = program.app;

    void SetUp() override { program.checkReady(); }

    void start()
    {
        program.start(app);
        ASSERT_TRUE(app.waitForStarted(30000));
    }

    std::optional<PrivateDesktop::Window> mainWindow() const { return program.mainWindow(); }
    std::optional<PrivateDesktop::Window> trayIcon() const { return program.trayIcon(); }

    QString settingsFile() const { return home.filePath("config/Sorvel/Sorvel.conf"); }
    // The settings file's lines, read as they stand on the disk.
    QStringList storedLines() const
    {
        QFile file(settingsFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n');
    }

    // Two grabs a moment apart that match: nothing moves any more.
    bool waitStill(const PrivateDesktop::Window& window) const
    {
        return waitUntil([&] {
            const QImage before = desktop.grab(window.geometry);
            waitUntil([] { return false; }, 300);
            return before == desktop.grab(window.geometry);
        }, 20000);
    }

    bool clickUntil(QPoint point, const QString& storedLine) const
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            desktop.click(point);
            if (waitUntil([&] { return storedLines().contains(storedLine); }, 5000))
                return true;
        }
        return false;
    }

    // Ctrl+, over the focused main window, until its settings page draws its chosen tab.
    bool openSettings(const PrivateDesktop::Window& window, QPoint pill, QPoint paper)
    {
        return waitUntil([&] {
            desktop.xdotool({"windowactivate", "--sync", QString::number(window.id)});
            desktop.xdotool({"key", "ctrl+comma"});
            const QImage shot = desktop.grab(window.geometry);
            return shot.pixelColor(pill).lightness() < 90 && shot.pixelColor(paper).lightness() > 200;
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

    ASSERT_TRUE(openSettings(window, points.generalPill, points.privacyPaper)) << "Ctrl+, shows the general tab";
    ASSERT_TRUE(waitStill(window)) << "the page has come to rest";
    // A click that lands before the window takes input is given again; the switch only while its
    // earlier click is still unheard of.
    ASSERT_TRUE(clickUntil(origin + points.attentive, "alertSensitivity=attentive")) << "the choice is written at once";
    ASSERT_TRUE(clickUntil(origin + points.menuBarSwitch, "showMenuBarIcon=false")) << "the switch is written at once";
    EXPECT_TRUE(waitUntil([&] { return !trayIcon(); }, 15000)) << "the tray icon leaves the tray";
    desktop.click(origin + points.helpPill);
    EXPECT_TRUE(waitUntil([&] {
        const QImage shot = desktop.grab(window.geometry);
        return shot.pixelColor(points.helpInk).lightness() < 90 && shot.pixelColor(points.generalPill).lightness() > 200;
    }))
        << "the help tab is chosen";

    ::kill(pid_t(app.processId()), SIGKILL);
    ASSERT_TRUE(app.waitForFinished(10000));
    const QStringList lines = storedLines();
    EXPECT_TRUE(lines.contains("alertSensitivity=attentive"));
    EXPECT_TRUE(lines.contains("showMenuBarIcon=false"));
    EXPECT_FALSE(lines.filter("settingsTab").size());

    start();
    ASSERT_TRUE(waitUntil([&] { return mainWindow().has_value(); }, 30000));
    const PrivateDesktop::Window again = *mainWindow();
    ASSERT_TRUE(openSettings(again, points.generalPill, points.privacyPaper)) << "the general tab again: the tab is never stored";
    QImage shot;
    ASSERT_TRUE(waitUntil([&] {
        shot = desktop.grab(again.geometry);
        return shot.pixelColor(points.attentiveInk).lightness() < 90 && shot.pixelColor(points.normalPaper).lightness() > 200;
    })) << "\"Attentive\" is chosen";
    ShellPictures::save(shot, "settings", "end-to-end-after-restart");
    EXPECT_GT(shot.pixelColor(points.menuBarKnobOff).lightness(), 200) << "the menu-bar switch reads off";
    EXPECT_FALSE(trayIcon()) << "no tray icon docks";
}

} // namespace
