/*
 * Checks how macOS settings addresses are translated into desktop entries and started. entriesFor
 * gives the candidates for an address in order of preference, rescan notes which of them are
 * installed in the given folders, canOpen answers from that knowledge, and open starts the entry.
 * A rescan must therefore finish before canOpen can say yes. Looking and starting run
 * asynchronously, so the tests wait on futures.
 */
#include "Platform/Linux/LinuxSystemSettings.h"

#include "WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString timeMachine = QStringLiteral("x-apple.systempreferences:com.apple.Time-Machine-Settings.extension");
// An older address for the same settings as the one above; both must lead to the same entry.
const QString oldTimeMachine = QStringLiteral("x-apple.systempreferences:com.apple.prefs.backup");
const QString softwareUpdate = QStringLiteral("x-apple.systempreferences:com.apple.Software-Update-Settings.extension");
const QString battery = QStringLiteral("x-apple.systempreferences:com.apple.Battery-Settings.extension");
const QString display = QStringLiteral("x-apple.systempreferences:com.apple.preference.universalaccess?Seeing_Display");

// Writes the smallest entry that can be launched. The default command exits at once with success,
// so starting it leaves no process behind.
void entry(const QString& folder, const QString& name, const QByteArray& exec = "true")
{
    QDir().mkpath(folder);
    QFile file(folder + "/" + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nExec=" + exec + "\n");
}

} // namespace

TEST(LinuxSystemSettingsTest, EachAddressHasItsDesktopEntries)
{
    EXPECT_EQ(LinuxSystemSettings::entriesFor(timeMachine), QStringList{"org.gnome.DejaDup.desktop"});
    EXPECT_EQ(LinuxSystemSettings::entriesFor(oldTimeMachine), QStringList{"org.gnome.DejaDup.desktop"});
    EXPECT_EQ(LinuxSystemSettings::entriesFor(softwareUpdate),
              (QStringList{"org.gnome.Software.desktop", "org.kde.discover.desktop"}));
    // Just the preferred entry is pinned for this address and the next, so later candidates may
    // change freely.
    EXPECT_EQ(LinuxSystemSettings::entriesFor(battery).first(), "gnome-power-panel.desktop");
    EXPECT_EQ(LinuxSystemSettings::entriesFor(display).first(), "gnome-universal-access-panel.desktop");
    // Another scheme and an unknown pane both give an empty list, so such an address starts
    // nothing.
    EXPECT_TRUE(LinuxSystemSettings::entriesFor("file:///etc/passwd").isEmpty());
    EXPECT_TRUE(LinuxSystemSettings::entriesFor("x-apple.systempreferences:com.apple.Unknown").isEmpty());
}

TEST(LinuxSystemSettingsTest, OnlyInstalledEntriesOpenTheFirstOneWinning)
{
    QTemporaryDir dir;
    const QString user = dir.filePath("user/applications");
    const QString system = dir.filePath("system/applications");
    // One address has just its second choice installed, and the power panel exists in both
    // folders.
    entry(system, "org.kde.discover.desktop");
    entry(system, "gnome-power-panel.desktop");
    entry(user, "gnome-power-panel.desktop");
    LinuxSystemSettings settings({user, system});
    EXPECT_FALSE(settings.canOpen(battery)); // nothing known before the first look
    QFuture<void> look = settings.rescan();
    ASSERT_TRUE(waitUntil([&] { return look.isFinished(); }));
    EXPECT_TRUE(settings.canOpen(battery));
    EXPECT_TRUE(settings.canOpen(softwareUpdate)); // the second choice is there
    EXPECT_FALSE(settings.canOpen(timeMachine));
    EXPECT_FALSE(settings.canOpen(display));

    // With no installed entry the refusal is already decided when open returns, so the future is
    // checked without waiting.
    QFuture<bool> refused = settings.open(timeMachine);
    ASSERT_TRUE(refused.isFinished());
    EXPECT_FALSE(refused.result());

    // The entry starts through GIO ("true" ends at once).
    QFuture<bool> opened = settings.open(battery);
    ASSERT_TRUE(waitUntil([&] { return opened.isFinished(); }));
    EXPECT_TRUE(opened.result());

    // An entry that went since the last look cannot start.
    QFile::remove(user + "/gnome-power-panel.desktop");
    QFile::remove(system + "/gnome-power-panel.desktop");
    QFuture<bool> gone = settings.open(battery);
    ASSERT_TRUE(waitUntil([&] { return gone.isFinished(); }));
    EXPECT_FALSE(gone.result());
    // The failed start also corrects what canOpen knows, without a rescan by the caller. That may
    // come a little after the future has finished, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return !settings.canOpen(battery); }));
}
