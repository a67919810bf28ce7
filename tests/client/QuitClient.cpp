// Quits one running app the way a relief session does, from inside a desktop session, and starts it
// again from its entry as the journal's undo does: the real apps object of the session it runs in.
// Usage: sorvel_quit_client DESKTOP_FILE_ID
// Prints "FOUND pid", then "QUIT accepted" or "QUIT refused", then "ENDED" once the app has quit
// (within 10 s), then "REOPENED pid" once it runs again; "FRONT known|unknown" as the apps object
// tells it after the first look; "DONE" last.
#include "Platform/Linux/Apps/LinuxApps.h"
#include "Platform/Linux/Processes/LinuxProcessControl.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

namespace {

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

std::optional<RunningApplication> find(LinuxApps& apps, const QString& id, int32_t other = 0)
{
    for (const RunningApplication& app : apps.runningApplications())
        if (app.bundleID == id && app.pid != other)
            return app;
    return std::nullopt;
}

bool waitFor(const std::function<bool()>& condition, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc < 2)
        return 2;
    const QString id = QString::fromLocal8Bit(argv[1]);
    LinuxProcessControl control;
    LinuxApps apps;
    apps.setProcessControl(&control);

    std::optional<RunningApplication> app;
    waitFor([&] { return (app = find(apps, id)).has_value(); }, 20000);
    if (!app) {
        say("FOUND none");
        say("DONE");
        return 1;
    }
    say(QStringLiteral("FOUND %1").arg(app->pid));
    waitFor([] { return false; }, 1500); // the first look at the front
    say(QStringLiteral("FRONT ") + (apps.canTellFront() ? "known" : "unknown"));

    std::optional<bool> accepted;
    QObject context;
    apps.terminate(*app, &context, [&](bool a) { accepted = a; });
    waitFor([&] { return accepted.has_value(); }, 20000);
    say(QStringLiteral("QUIT ") + (accepted.value_or(false) ? "accepted" : "refused"));
    if (accepted.value_or(false)) {
        if (waitFor([&] { return apps.isTerminated(*app); }, 10000)) {
            say("ENDED");
            std::optional<bool> opened;
            apps.open(app->bundlePath, {}, &context, [&](bool o) { opened = o; });
            std::optional<RunningApplication> again;
            if (waitFor([&] { return opened.has_value(); }, 10000) && *opened
                && waitFor([&] { return (again = find(apps, id, app->pid)).has_value(); }, 90000))
                say(QStringLiteral("REOPENED %1").arg(again->pid));
        }
    }
    say("DONE");
    return 0;
}
