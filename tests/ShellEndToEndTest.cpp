#include "PrivateDesktop.h"
#include "ProgramOnDesktop.h"
#include "ShellPictures.h"
#include "WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

namespace {

// The real program on a desktop of its own: a virtual screen with a window manager, a tray when the
// test asks for one, a session bus of its own and a fixture home.
class ShellEndToEndTest : public ::testing::TestWithParam<bool> {
protected:
    PrivateDesktop desktop{QSize(1600, 1000), GetParam()};
    ProgramOnDesktop program{desktop};
    QProcess& app = program.app;

    void SetUp() override { program.checkReady(); }

    void start(QProcess& process) const { program.start(process); }
    std::optional<PrivateDesktop::Window> mainWindow() const { return program.mainWindow(); }
    std::optional<PrivateDesktop::Window> trayIcon() const { return program.trayIcon(); }
    std::optional<PrivateDesktop::Window> panel() const
    {
        return desktop.visibleWindow("Sorvel", [](QRect r) { return r.width() == 364; });
    }
};

TEST_P(ShellEndToEndTest, TheWindowTheTrayPanelAndASingleCopy)
{
    const bool tray = GetParam();
    start(app);
    ASSERT_TRUE(app.waitForStarted(30000));
    ASSERT_TRUE(waitUntil([&] { return mainWindow().has_value(); }, 30000)) << "the window opens at launch";

    if (tray) {
        ASSERT_TRUE(waitUntil([&] { return trayIcon().has_value(); }, 30000)) << "the icon docks in the tray";
        const QRect icon = trayIcon()->geometry;

        desktop.click(icon.center());
        ASSERT_TRUE(waitUntil([&] { return panel().has_value(); })) << "a click opens the panel";
        const QRect card = panel()->geometry;
        EXPECT_EQ(card.top(), icon.bottom() + 1 + 10) << "10 pt below the icon (no compositor: no margin)";
        EXPECT_LE(card.right(), 1600 - 8);
        QImage shot;
        // The pixels reach the server a moment after the window is mapped.
        ASSERT_TRUE(waitUntil([&] {
            shot = desktop.grab(card);
            const QColor pill = shot.pixelColor(16 + 12, card.height() - 16 - 42 - 24);
            return pill.lightness() < 80;
        })) << "the black \"Ouvrir Sorvel\" pill near the foot of the card";
        ShellPictures::save(shot, "menubar", "end-to-end-panel");
        EXPECT_GT(shot.pixelColor(card.width() / 2, 12).lightness(), 200) << "the light card at its top";

        desktop.click({300, 900});
        ASSERT_TRUE(waitUntil([&] { return !panel(); })) << "a click elsewhere closes it";

        desktop.click(icon.center());
        ASSERT_TRUE(waitUntil([&] { return panel().has_value(); }));
        desktop.click(icon.center());
        ASSERT_TRUE(waitUntil([&] { return !panel(); })) << "a click on the icon closes it";
        // Had the click opened it again, the app would have done so while taking in the click.
        ASSERT_TRUE(desktop.roundTrip(mainWindow()->id)) << "the app answers once it took in the click";
        EXPECT_FALSE(panel()) << "and it stays closed";

        desktop.click(icon.center());
        ASSERT_TRUE(waitUntil([&] { return panel().has_value(); }));
        desktop.xdotool({"key", "Escape"});
        ASSERT_TRUE(waitUntil([&] { return !panel(); })) << "Escape closes it";
    }

    // Closing the window leaves the app watching. The window is gone with its close, so nothing of
    // it can answer: the second launch below is the proof, since it ends only when a first copy
    // still runs to take its request (had the close ended the app, it would stay as the only copy).
    desktop.closeWindow(mainWindow()->id);
    ASSERT_TRUE(waitUntil([&] { return !mainWindow(); }));

    // A second launch brings the first forward and ends.
    QProcess second;
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    start(second);
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_TRUE(waitUntil([&] { return mainWindow().has_value(); })) << "the first copy shows its window";
    const xcb_window_t shown = mainWindow()->id;
    EXPECT_TRUE(waitUntil([&] {
        const xcb_window_t active = desktop.activeWindow();
        // openbox names the client window active; xdotool may name it or its frame.
        return active == shown || desktop.xdotool({"getactivewindow"}).toUInt() == shown;
    })) << "and it is the active window";
    EXPECT_EQ(app.state(), QProcess::Running);
}

INSTANTIATE_TEST_SUITE_P(Trays, ShellEndToEndTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "WithTray" : "WithoutTray"; });

} // namespace
