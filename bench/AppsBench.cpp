// What listing the running apps costs: one steady pass (every process's stat read, static facts
// cached, the entries' folders checked), the first pass of a new reader (every entry parsed and every
// process's facts read), on this machine and on a generated tree of 2,000 processes in 50 app units.
#include "Platform/Linux/Apps/LinuxApps.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <unistd.h>

namespace {

// The first call writes the whole tree, and later calls return the same path, so the benchmarks
// that ask for it share one set of files. The folder is a static, so it lasts until the process
// exits and is removed then.
QString generatedRoot()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        made = true;
        const QString root = dir.path();
        // The path without its last section is the folder, made first because opening a file for
        // writing does not create its parents.
        auto write = [](const QString& path, const QByteArray& text) {
            QDir().mkpath(path.section('/', 0, -2));
            QFile f(path);
            if (f.open(QIODevice::WriteOnly))
                f.write(text);
        };
        write(root + "/proc/stat", "cpu  100000 0 50000 800000 0 0 0 0 0 0\nbtime 1700000000\n");
        const QByteArray uid = QByteArray::number(getuid());
        const QString user = "/user.slice/user-1000.slice/user@1000.service/app.slice/";
        for (int app = 0; app < 50; ++app) {
            write(root + QStringLiteral("/share/applications/org.example.Gen%1.desktop").arg(app),
                  QStringLiteral("[Desktop Entry]\nType=Application\nName=Gen %1\nName[fr]=Gén %1\nExec=/opt/gen%1/run %U\n"
                                 "Icon=gen%1\n").arg(app).toUtf8());
        }
        for (int pid = 100; pid < 2100; ++pid) {
            // Whole division groups the pids: 100 to 139 give app 0 and 2060 to 2099 give app 49.
            // Pid 145 gives app 1, whose main process is 100 + 40 = 140.
            const int app = (pid - 100) / 40; // every 40 processes share an app unit
            const int main = 100 + app * 40;
            const QString p = root + "/proc/" + QString::number(pid) + '/';
            // The main process has parent 90, which has no folder in this tree, and the other 39
            // of its unit have the main one as parent. The start time is 1000 + pid, so no two
            // processes share one.
            write(p + "stat", QStringLiteral("%1 (proc %1) S %2 %1 %1 0 -1 4194560 120 0 0 0 7 3 0 0 20 0 4 0 %3 "
                                             "123456789 900 18446744073709551615 1 1 0 0 0 0 0 0 0 0 0 0 17 3 0 0 0 0 0\n")
                                  .arg(pid).arg(pid == main ? 90 : main).arg(1000 + pid).toLatin1());
            write(p + "status", "Name:\tproc\nUmask:\t0022\nState:\tS (sleeping)\nUid:\t" + uid + '\t' + uid + '\t' + uid
                                    + '\t' + uid + "\nRssAnon:\t 88000 kB\n");
            // The length is given because the text holds NUL separators: 16 bytes for the first
            // entry and 17 for the second, each with its NUL. Without it the array would end after
            // HOME.
            write(p + "environ", QByteArray("HOME=/home/user\0LANG=fr_FR.UTF-8\0", 33));
            write(p + "cgroup", "0::" + (user + QStringLiteral("app-gnome-org.example.Gen%1-%2.scope").arg(app).arg(main)).toLatin1() + '\n');
            // The links point at paths this tree never creates, which a symbolic link allows. Only
            // the main process's target matches the Exec path of its desktop entry.
            QFile::link(QStringLiteral("/opt/gen%1/%2").arg(app).arg(pid == main ? "run" : "helper"), p + "exe");
        }
    }
    return dir.path();
}

LinuxApps::Roots rootsFor(bool generated)
{
    // Fields not replaced below keep the values taken from the environment, in the generated case
    // too.
    LinuxApps::Roots roots = LinuxApps::Roots::fromEnvironment();
    if (generated) {
        const QString root = generatedRoot();
        roots.proc = root + "/proc";
        roots.dataHome = root + "/home";
        roots.dataDirs = {root + "/share"};
        roots.varLib = root + "/var";
        roots.readWindows = false;
    }
    return roots;
}

void BM_RunningApplications(benchmark::State& state)
{
    // One reader serves the whole benchmark, and the call before the loop takes the costly first
    // pass, so the loop times only passes that find its caches filled.
    LinuxApps apps(rootsFor(state.range(0)));
    size_t found = apps.runningApplications().size();
    for (auto _ : state)
        found = apps.runningApplications().size();
    state.counters["apps"] = double(found);
}
BENCHMARK(BM_RunningApplications)->ArgName("generated")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_RunningApplicationsFirstPass(benchmark::State& state)
{
    const LinuxApps::Roots roots = rootsFor(state.range(0));
    for (auto _ : state) {
        // A new reader in each iteration starts with nothing cached. Its construction and
        // destruction are timed with the pass, while the roots, and the tree behind them, are made
        // before the loop.
        LinuxApps apps(roots);
        benchmark::DoNotOptimize(apps.runningApplications());
    }
}
BENCHMARK(BM_RunningApplicationsFirstPass)->ArgName("generated")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
