/*
 * Checks how addresses of macOS settings panes are mapped to Linux desktop entries, and how these
 * are found and started. The tests write small entries into temporary folders and let rescan()
 * finish before they ask canOpen() or open(), which depend on what that look found. Opening
 * returns a future, because a start or a bus call may take time. For software updates, a fake
 * GNOME Software on a private bus records the action it receives; while it is absent, the desktop
 * entry is started instead.
 */
#include "Platform/Linux/Settings/LinuxSystemSettings.h"

#include "PrivateBus.h"
#include "WaitUntil.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVirtualObject>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString backupAddress = QStringLiteral("x-apple.systempreferences:com.apple.Time-Machine-Settings.extension");
const QString oldBackupAddress = QStringLiteral("x-apple.systempreferences:com.apple.prefs.backup");
const QString softwareUpdate = QStringLiteral("x-apple.systempreferences:com.apple.Software-Update-Settings.extension");
const QString battery = QStringLiteral("x-apple.systempreferences:com.apple.Battery-Settings.extension");
const QString display = QStringLiteral("x-apple.systempreferences:com.apple.preference.universalaccess?Seeing_Display");

// Writes a minimal entry, making its folder first. The default command exits at once with success,
// so a start leaves no program running. A failed assertion leaves only this helper, not the test
// that called it.
void entry(const QString& folder, const QString& name, const QByteArray& exec = "true")
{
    QDir().mkpath(folder);
    QFile file(folder + "/" + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nExec=" + exec + "\n");
}

// GNOME Software on the session bus, keeping the actions it is asked for.
class FakeSoftware final : public QDBusVirtualObject {
public:
    QStringList actions;

    explicit FakeSoftware(QDBusConnection bus)
        : m_bus(std::move(bus))
    {
        // The object is registered before the name is taken, so a caller that sees the name on the
        // bus also finds the object. If the first step fails, the name is not requested and
        // isRegistered() stays false.
        m_registered = m_bus.registerVirtualObject(QStringLiteral("/org/gnome/Software"), this)
            && m_bus.registerService(QStringLiteral("org.gnome.Software"));
    }
    [[nodiscard]] bool isRegistered() const { return m_registered; }
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // Any other member is reported to Qt as not handled, and no action is recorded for it.
        if (message.member() != QLatin1String("ActivateAction"))
            return false;
        const QList<QVariant> args = message.arguments();
        QVariantList parameters;
        // The second argument is an array of variants, which Qt delivers as a QDBusArgument that
        // has to be streamed out.
        args.value(1).value<QDBusArgument>() >> parameters;
        // The action and its first parameter become one string: set-mode with the parameter
        // updates is kept as "set-mode updates". It is noted before the reply goes out, so a
        // caller that waited for the reply finds it in the list.
        actions << args.value(0).toString() + " " + parameters.value(0).toString();
        connection.send(message.createReply());
        return true;
    }

private:
    QDBusConnection m_bus;
    bool m_registered = false;
};

} // namespace

TEST(LinuxSystemSettingsTest, SoftwareUpdatesAreAskedOfGnomeSoftwareElseItsEntryStarts)
{
    // On a bus of its own the service name stays free until the fake takes it, whatever runs in
    // the user's session.
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    QTemporaryDir dir;
    const QString folder = dir.filePath("applications");
    entry(folder, "org.gnome.Software.desktop");
    LinuxSystemSettings settings({folder}, nullptr, {}, bus.connect(QStringLiteral("settings")));
    QFuture<void> look = settings.rescan();
    ASSERT_TRUE(waitUntil([&] { return look.isFinished(); }));

    // Not on the bus (and not startable there): the entry starts instead.
    QFuture<bool> started = settings.open(softwareUpdate);
    ASSERT_TRUE(waitUntil([&] { return started.isFinished(); }));
    EXPECT_TRUE(started.result());

    // The fake has a connection of its own, so the request crosses the bus as it would between two
    // programs.
    FakeSoftware software(bus.connect(QStringLiteral("software")));
    ASSERT_TRUE(software.isRegistered());
    QFuture<bool> shown = settings.open(softwareUpdate);
    ASSERT_TRUE(waitUntil([&] { return shown.isFinished(); }));
    EXPECT_TRUE(shown.result());
    // Exactly one action proves that the service was asked once, and with the updates mode.
    EXPECT_EQ(software.actions, QStringList{"set-mode updates"});
}

TEST(LinuxSystemSettingsTest, EachAddressHasItsDesktopEntries)
{
    EXPECT_EQ(LinuxSystemSettings::entriesFor(backupAddress), QStringList{"org.gnome.DejaDup.desktop"});
    EXPECT_EQ(LinuxSystemSettings::entriesFor(oldBackupAddress), QStringList{"org.gnome.DejaDup.desktop"});
    // The order is the order of preference: GNOME Software comes before Discover.
    EXPECT_EQ(LinuxSystemSettings::entriesFor(softwareUpdate),
              (QStringList{"org.gnome.Software.desktop", "org.kde.discover.desktop"}));
    // Only the first choice is fixed here and for the display; other entries may follow it.
    EXPECT_EQ(LinuxSystemSettings::entriesFor(battery).first(), "gnome-power-panel.desktop");
    EXPECT_EQ(LinuxSystemSettings::entriesFor(display).first(), "gnome-universal-access-panel.desktop");
    // A foreign scheme and an unknown pane both give an empty list, so neither leads to an entry.
    EXPECT_TRUE(LinuxSystemSettings::entriesFor("file:///etc/passwd").isEmpty());
    EXPECT_TRUE(LinuxSystemSettings::entriesFor("x-apple.systempreferences:com.apple.Unknown").isEmpty());
}

TEST(LinuxSystemSettingsTest, OnlyInstalledEntriesOpenTheFirstOneWinning)
{
    QTemporaryDir dir;
    const QString user = dir.filePath("user/applications");
    const QString system = dir.filePath("system/applications");
    // GNOME Software is left out on purpose, so software updates must fall through to Discover.
    // The battery panel is put in both folders.
    entry(system, "org.kde.discover.desktop");
    entry(system, "gnome-power-panel.desktop");
    entry(user, "gnome-power-panel.desktop");
    LinuxSystemSettings settings({user, system});
    QFuture<void> look = settings.rescan();
    ASSERT_TRUE(waitUntil([&] { return look.isFinished(); }));
    EXPECT_TRUE(settings.canOpen(battery));
    EXPECT_TRUE(settings.canOpen(softwareUpdate)); // the second choice is there
    EXPECT_FALSE(settings.canOpen(backupAddress));
    EXPECT_FALSE(settings.canOpen(display));

    // With no entry installed the refusal is immediate: the future is already finished when open()
    // returns, so nothing is waited for.
    QFuture<bool> refused = settings.open(backupAddress);
    ASSERT_TRUE(refused.isFinished());
    EXPECT_FALSE(refused.result());

    // The entry starts through GIO ("true" ends at once).
    QFuture<bool> opened = settings.open(battery);
    ASSERT_TRUE(waitUntil([&] { return opened.isFinished(); }));
    EXPECT_TRUE(opened.result());

    // An entry that went since the last look cannot start.
    QFile::remove(user + "/gnome-power-panel.desktop");
    // Both copies have to go, since either folder could supply the entry.
    QFile::remove(system + "/gnome-power-panel.desktop");
    QFuture<bool> gone = settings.open(battery);
    ASSERT_TRUE(waitUntil([&] { return gone.isFinished(); }));
    EXPECT_FALSE(gone.result());
    // The failed start also corrects what canOpen() says, with no rescan() called here. That may
    // happen after the future has finished, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return !settings.canOpen(battery); }));
}
