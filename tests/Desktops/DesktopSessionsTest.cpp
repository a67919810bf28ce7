#include "HeadlessDesktop.h"
#include "TestPaths.h"
#include "WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Kind = HeadlessDesktop::Kind;

// What each desktop offers the app, and so what it must do there.
struct Desktop {
    Kind kind;
    // The app runs on Qt's Wayland platform: no X display is given to it.
    bool waylandPlatform = false;
    // A tray host runs (a StatusNotifierWatcher): the app's icon is read back from it.
    bool tray = false;
    // Wayland-native apps run there, whose windows X11 does not show.
    bool wayland = true;
    // The desktop tells which window is in front, and closes a Wayland app's windows when asked.
    bool windowsTold = false;
    // The GTK app's quit is seen through: on GNOME Shell and KWin on Wayland the editor ends, but the
    // answer of its quit action is at times lost and the quit reported refused.
    bool quitAnswered = true;
};

std::ostream& operator<<(std::ostream& out, const Desktop& desktop)
{
    return out << HeadlessDesktop::nameOf(desktop.kind).toStdString();
}

// Every window of the compositor's tree, as sway's IPC gives it.
void collect(const QJsonObject& node, QList<QJsonObject>& into)
{
    if (node.contains(QStringLiteral("pid")))
        into.append(node);
    for (const char* children : {"nodes", "floating_nodes"})
        for (const QJsonValue& child : node.value(QLatin1String(children)).toArray())
            collect(child.toObject(), into);
}

// The app in real desktop sessions, as a user of each would run it.
class DesktopSessionsTest : public ::testing::TestWithParam<Desktop> {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "the desktop sessions need root: a user of their own, a private mount namespace";
        desktop = std::make_unique<HeadlessDesktop>(GetParam().kind);
        ASSERT_TRUE(desktop->isReady()) << desktop->failure().toStdString();
    }

    void TearDown() override
    {
        for (QProcess* process : {&app, &editor, &waylandApp}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
        desktop.reset();
    }

    // Whether a window of that process is shown: in the compositor's own tree on sway's Wayland, in
    // the X server's (Xwayland's) otherwise.
    bool mapped(qint64 pid) const
    {
        if (GetParam().waylandPlatform) {
            const std::optional<QString> tree = desktop->run(QStringLiteral("swaymsg"), {"-r", "-t", "get_tree"});
            if (!tree)
                return false;
            QList<QJsonObject> windows;
            collect(QJsonDocument::fromJson(tree->toUtf8()).object(), windows);
            for (const QJsonObject& window : windows)
                if (window.value(QStringLiteral("pid")).toInteger() == pid && window.value(QStringLiteral("visible")).toBool())
                    return true;
            return false;
        }
        const std::optional<QString> found =
            desktop->run(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--pid", QString::number(pid)});
        return found && !found->trimmed().isEmpty();
    }

    // The session bus's answer to a call, as gdbus prints it; none when the call failed.
    std::optional<QString> call(const QString& service, const QString& path, const QString& method,
                                const QStringList& args = {}) const
    {
        return desktop->run(QStringLiteral("gdbus"), QStringList{"call", "--session", "--dest", service, "--object-path",
                                                                 path, "--method", method} + args);
    }

    // The icon name the tray's item of that process carries; none when no item of it is registered.
    std::optional<QString> trayIconName(qint64 pid) const
    {
        const std::optional<QString> items = call("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                                                  "org.freedesktop.DBus.Properties.Get",
                                                  {"org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems"});
        if (!items)
            return std::nullopt;
        static const QRegularExpression item(QStringLiteral("'([^'/]+)(/[^']*)'"));
        for (auto m = item.globalMatch(*items); m.hasNext();) {
            const QRegularExpressionMatch found = m.next();
            const std::optional<QString> owner = call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus.GetConnectionUnixProcessID", {found.captured(1)});
            if (!owner || !owner->contains(QStringLiteral("uint32 %1,").arg(pid)))
                continue;
            const std::optional<QString> name = call(found.captured(1), found.captured(2), "org.freedesktop.DBus.Properties.Get",
                                                     {"org.kde.StatusNotifierItem", "IconName"});
            static const QRegularExpression quoted(QStringLiteral("'([^']*)'"));
            const QRegularExpressionMatch value = name ? quoted.match(*name) : QRegularExpressionMatch();
            return value.hasMatch() ? value.captured(1) : QString();
        }
        return std::nullopt;
    }

    // Runs the quit client in the session on the app of that desktop-file id, with the entries of
    // `dataHome` beside the system's; its lines.
    QString quitThroughTheSession(const QString& id, const QString& dataHome = {}) const
    {
        QProcess client;
        QStringList set;
        if (!dataHome.isEmpty())
            set << QStringLiteral("XDG_DATA_HOME=") + dataHome;
        desktop->start(client, QStringLiteral(SORVEL_QUIT_CLIENT), {id}, set);
        client.waitForFinished(120000);
        return QString::fromUtf8(client.readAllStandardOutput()) + QString::fromUtf8(client.readAllStandardError()).right(2000);
    }

    std::unique_ptr<HeadlessDesktop> desktop;
    QProcess app;
    QProcess editor;
    QProcess waylandApp;
};

TEST_P(DesktopSessionsTest, TheAppRunsAndReliefWorksAsFarAsTheDesktopAllows)
{
    // The tray host may come up after the desktop does; the app looks for it once, at start.
    if (GetParam().tray) {
        ASSERT_TRUE(waitUntil([&] {
            return call("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties.Get",
                        {"org.kde.StatusNotifierWatcher", "IsStatusNotifierHostRegistered"})
                .value_or(QString())
                .contains(QStringLiteral("true"));
        }, 60000)) << "no tray host\n" << desktop->log();
    }
    QStringList unset;
    if (GetParam().waylandPlatform)
        unset << QStringLiteral("DISPLAY");
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    desktop->start(app, QStringLiteral(SORVEL_APP), {}, {}, unset);
    ASSERT_TRUE(app.waitForStarted());
    const qint64 pid = app.processId();
    EXPECT_TRUE(waitUntil([&] { return app.state() == QProcess::NotRunning || mapped(pid); }, 60000))
        << "no window of " << pid << " shown: "
        << desktop->run(GetParam().waylandPlatform ? "swaymsg" : "xdotool",
                        GetParam().waylandPlatform ? QStringList{"-t", "get_tree"} : QStringList{"search", "--onlyvisible", "--name", "."})
               .value_or("(failed)")
               .toStdString()
        << "\n" << desktop->log();
    ASSERT_EQ(app.state(), QProcess::Running) << "the app ended: exit " << app.exitCode() << " status "
                                              << int(app.exitStatus()) << "\n" << desktop->log();

    // The tray shows the app's symbol by name, for the panel to draw in its own ink.
    if (GetParam().tray) {
        std::optional<QString> icon;
        EXPECT_TRUE(waitUntil([&] { return (icon = trayIconName(pid)).has_value() && !icon->isEmpty(); }, 60000))
            << "no tray item of the app\n" << desktop->log();
        EXPECT_TRUE(icon && icon->startsWith(QStringLiteral("sorvel-tray")) && icon->endsWith(QStringLiteral("-symbolic")))
            << icon.value_or(QStringLiteral("(none)")).toStdString();
        EXPECT_TRUE(QFile::exists(desktop->variable("HOME") + QStringLiteral("/.local/share/icons/hicolor/scalable/status/")
                                  + icon.value_or(QString()) + QStringLiteral(".svg")))
            << "the symbol is where the panel looks it up";
    }

    // A GTK 4 app (a GApplication) is quit by its own quit action, and starts again from its entry as
    // the journal's undo starts it. While its own Wayland window is in front, the app in front can
    // be told only where the desktop tells it.
    desktop->start(editor, QStringLiteral("gnome-text-editor"), {"--new-window"});
    ASSERT_TRUE(editor.waitForStarted());
    ASSERT_TRUE(waitUntil([&] {
        return editor.state() == QProcess::NotRunning
            || call("org.gnome.TextEditor", "/org/gnome/TextEditor", "org.gtk.Actions.List");
    }, 120000) && editor.state() == QProcess::Running) << "the editor never answered on the bus";
    const QString quit = quitThroughTheSession(QStringLiteral("org.gnome.TextEditor"));
    EXPECT_TRUE(quit.contains(QStringLiteral("FOUND %1\n").arg(editor.processId()))) << quit.toStdString();
    const bool told = !GetParam().wayland || GetParam().windowsTold;
    EXPECT_TRUE(quit.contains(QStringLiteral("FRONT ") + (told ? "known" : "unknown"))) << quit.toStdString();
    if (GetParam().quitAnswered) {
        EXPECT_TRUE(quit.contains(QStringLiteral("QUIT accepted\nENDED\nREOPENED "))) << quit.toStdString();
    }
    EXPECT_TRUE(editor.waitForFinished(10000));

    // A Qt app on Wayland: no quit action, windows X11 cannot see. Closed through the compositor
    // where it closes windows when asked; refused elsewhere, and never signalled.
    if (GetParam().wayland) {
        QTemporaryDir data(QStringLiteral("/tmp/sorvel-entries-XXXXXX"));
        ASSERT_TRUE(data.isValid());
        ::chmod(data.path().toLocal8Bit().constData(), 0755);
        QDir().mkpath(data.filePath("applications"));
        QFile entry(data.filePath("applications/org.sorvel.WaylandProbe.desktop"));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Sonde\nExec=env QT_QPA_PLATFORM=wayland " SORVEL_TEST_CLIENT
                    " SorvelProbe Sonde\nStartupWMClass=sorvel_test_client\n");
        entry.close();
        QFile::setPermissions(data.filePath("applications"), QFileDevice::ReadOwner | QFileDevice::ExeOwner
                              | QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::WriteOwner);
        QFile::setPermissions(entry.fileName(), QFileDevice::ReadOwner | QFileDevice::ReadOther | QFileDevice::WriteOwner);
        desktop->start(waylandApp, QStringLiteral(SORVEL_TEST_CLIENT), {"SorvelProbe", "Sonde"},
                       {"QT_QPA_PLATFORM=wayland"}, {"DISPLAY"});
        ASSERT_TRUE(waylandApp.waitForStarted());
        QByteArray line;
        ASSERT_TRUE(waitUntil([&] { line += waylandApp.readAllStandardOutput(); return line.contains('\n'); }, 30000))
            << "the Qt app showed no window";
        const QString asked = quitThroughTheSession(QStringLiteral("org.sorvel.WaylandProbe"), data.path());
        EXPECT_TRUE(asked.contains(QStringLiteral("FOUND %1\n").arg(waylandApp.processId()))) << asked.toStdString();
        if (GetParam().windowsTold) {
            EXPECT_TRUE(asked.contains(QStringLiteral("QUIT accepted\nENDED\nREOPENED "))) << asked.toStdString();
            EXPECT_TRUE(waylandApp.waitForFinished(10000));
            EXPECT_EQ(waylandApp.exitStatus(), QProcess::NormalExit) << "its window closed, as by its close button";
        } else {
            EXPECT_TRUE(asked.contains(QStringLiteral("QUIT refused"))) << asked.toStdString();
            EXPECT_EQ(waylandApp.state(), QProcess::Running) << "no signal reached it";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, DesktopSessionsTest,
                         ::testing::Values(Desktop{Kind::gnomeWayland, false, false, true, false, false},
                                           Desktop{Kind::kwin, false, false, true, false, false},
                                           Desktop{Kind::sway, true, true, true, true}),
                         [](const auto& info) {
                             QString name = HeadlessDesktop::nameOf(info.param.kind);
                             return name.remove(u'-').toStdString();
                         });

} // namespace
