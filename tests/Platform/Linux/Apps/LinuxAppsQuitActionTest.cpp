#include "PrivateBus.h"
#include "TestPaths.h"
#include "WaitUntil.h"
#include "Platform/Linux/Apps/GApplicationQuit.h"
#include "Platform/Linux/Apps/LinuxApps.h"
#include "Platform/Linux/Common/ProcText.h"
#include "Platform/Linux/Processes/LinuxProcessControl.h"
#include "Platform/Linux/Processes/ProcessWalk.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

namespace {

uint64_t startOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const auto parsed = ProcText::processStat(std::string_view(text.constData(), size_t(text.size())));
    return parsed ? parsed->starttime * ProcessWalk::nsPerTick() : 0;
}

// A GApplication of the test's own on the test's own bus; ends with the test.
struct GApp {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QString output;

    ~GApp()
    {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(3000);
        }
    }
    QString said()
    {
        output += QString::fromUtf8(process->readAllStandardOutput());
        return output;
    }
    [[nodiscard]] RunningApplication app(const QString& id) const
    {
        RunningApplication app;
        app.pid = int32_t(process->processId());
        app.startTime = startOf(app.pid);
        app.bundleID = id;
        return app;
    }
};

// The polite quit of an app that needs no window: its own quit action over the session bus, asked
// only of a connection the app's own process made. No window system here, as on a Wayland desktop
// that shows its windows to nobody: what the action cannot close is refused, never signalled.
class LinuxAppsQuitActionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon could not be started";
        ASSERT_TRUE(data.isValid());
        LinuxApps::Roots roots;
        roots.dataHome = data.filePath("share");
        roots.dataDirs = {data.filePath("none")};
        roots.varLib = data.filePath("var/lib");
        roots.uid = getuid();
        roots.readWindows = false;
        roots.windowsComplete = false;
        roots.bus = bus.address();
        apps = std::make_unique<LinuxApps>(roots);
        apps->setProcessControl(&control);
    }

    // Starts a GApplication with that id and those options, once it is on the bus.
    std::unique_ptr<GApp> start(const QString& id, const QStringList& options)
    {
        auto app = std::make_unique<GApp>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
        app->process->setProcessEnvironment(env);
        app->process->start(QStringLiteral(SORVEL_GAPPLICATION_CLIENT), QStringList{id} + options);
        EXPECT_TRUE(waitUntil([&] { return app->said().contains("ready\n") || app->process->state() == QProcess::NotRunning; }))
            << app->said().toStdString();
        return app;
    }

    std::optional<bool> terminate(const RunningApplication& app)
    {
        std::optional<bool> accepted;
        apps->terminate(app, &context, [&](bool a) { accepted = a; });
        waitUntil([&] { return accepted.has_value(); }, 20000);
        return accepted;
    }

    PrivateBus bus;
    QTemporaryDir data;
    LinuxProcessControl control;
    std::unique_ptr<LinuxApps> apps;
    QObject context;
};

TEST_F(LinuxAppsQuitActionTest, AnAppWithItsOwnQuitActionRunsItWhetherItOwnsItsNameOrNot)
{
    struct Case {
        const char* name;
        QStringList options;
    };
    for (const Case& c : {Case{"owns its id as a bus name", {}}, Case{"one copy per launch, no name", {"nonunique"}}}) {
        SCOPED_TRACE(c.name);
        const QString id = QStringLiteral("org.sorvel.QuitProbe%1").arg(getpid());
        const std::unique_ptr<GApp> gapp = start(id, c.options);
        ASSERT_EQ(gapp->process->state(), QProcess::Running);
        EXPECT_EQ(terminate(gapp->app(id)), std::optional(true));
        EXPECT_TRUE(waitUntil([&] { return gapp->process->state() == QProcess::NotRunning; }))
            << gapp->said().toStdString();
        EXPECT_TRUE(gapp->said().contains("quit\n")) << "ended by its own quit action, not by a signal";
        EXPECT_EQ(gapp->process->exitStatus(), QProcess::NormalExit);
    }
}

TEST_F(LinuxAppsQuitActionTest, WithoutAQuitActionOfItsOwnTheAppIsRefusedAndNeverSignalled)
{
    // Its windows, if any, are out of sight: a signal would end it without a word about unsaved work.
    const QString id = QStringLiteral("org.sorvel.NoQuit%1").arg(getpid());
    const std::unique_ptr<GApp> gapp = start(id, {"noquit"});
    EXPECT_EQ(terminate(gapp->app(id)), std::optional(false));
    EXPECT_FALSE(waitUntil([&] { return gapp->process->state() == QProcess::NotRunning; }, 1000));
    EXPECT_EQ(gapp->said(), QStringLiteral("ready\n"));
}

TEST_F(LinuxAppsQuitActionTest, ANameOwnedByAnotherProgramIsNeverAsked)
{
    // Another program owns the app's id (any program may take any free name): asking it would quit
    // that program instead. The app itself, of that id, has no quit action: refused, both untouched.
    const QString id = QStringLiteral("org.sorvel.Taken%1").arg(getpid());
    const std::unique_ptr<GApp> owner = start(id, {});
    const std::unique_ptr<GApp> app = start(QStringLiteral("org.sorvel.Other%1").arg(getpid()), {"noquit"});
    EXPECT_EQ(terminate(app->app(id)), std::optional(false));
    EXPECT_FALSE(waitUntil([&] { return owner->process->state() == QProcess::NotRunning; }, 1000));
    EXPECT_EQ(owner->said(), QStringLiteral("ready\n"));
    EXPECT_EQ(app->process->state(), QProcess::Running);
}

TEST(GApplicationQuitTest, TheObjectPathIsTheOneGLibDerivesFromTheID)
{
    struct Case {
        const char* id;
        const char* path;
    };
    for (const Case& c : {Case{"org.gnome.TextEditor", "/org/gnome/TextEditor"},
                          Case{"org.example.my-app", "/org/example/my_app"},
                          Case{"io.github.7zip.App", "/io/github/_7zip/App"}})
        EXPECT_EQ(GApplicationQuit::objectPath(QString::fromLatin1(c.id)), QString::fromLatin1(c.path)) << c.id;
    for (const char* notAnID : {"firefox-esr", "", ".org.example", "org..example", "org.example/x"})
        EXPECT_FALSE(GApplicationQuit::isApplicationID(QString::fromLatin1(notAnID))) << notAnID;
}

} // namespace
