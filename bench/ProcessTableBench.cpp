// What one sampling pass over the processes costs, against the floor of merely opening and reading
// the files it needs, on this machine and on a generated tree of 2,000 processes.
#include "Platform/Linux/LinuxProcessTable.h"
#include "Platform/Linux/LinuxText.h"
#include "Platform/Linux/ProcFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A /proc-like tree of 2,000 processes in app units, terminal tabs and system services.
QString generatedRoot()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        made = true;
        const QString root = dir.path();
        auto write = [](const QString& path, const QByteArray& text) {
            QDir().mkpath(path.section('/', 0, -2));
            QFile f(path);
            if (f.open(QIODevice::WriteOnly))
                f.write(text);
        };
        write(root + "/proc/stat", "cpu  100000 0 50000 800000 0 0 0 0 0 0\n");
        const QString user = "/user.slice/user-1000.slice/user@1000.service/app.slice/";
        QByteArray status;
        for (int i = 0; i < 50; ++i)
            status += "Field" + QByteArray::number(i) + ":\t0\n";
        for (int pid = 100; pid < 2100; ++pid) {
            const int app = 100 + (pid - 100) / 40 * 40; // every 40 processes share an app unit
            const int ppid = pid == app ? 90 : app;
            const QString p = root + "/proc/" + QString::number(pid) + '/';
            write(p + "stat", QStringLiteral("%1 (proc %1) S %2 %1 %3 0 -1 4194560 120 0 0 0 %4 %5 0 0 20 0 4 0 %6 "
                                             "123456789 900 18446744073709551615 1 1 0 0 0 0 0 0 0 0 0 0 17 3 0 0 0 0 0\n")
                                  .arg(pid).arg(ppid).arg(app).arg(pid * 7).arg(pid * 3).arg(1000 + pid).toLatin1());
            write(p + "statm", "250000 30000 8000 100 0 40000 0\n");
            write(p + "status", "Name:\tproc\n" + status + "VmRSS:\t 120000 kB\nRssAnon:\t 88000 kB\nRssFile:\t 30000 kB\n"
                                "RssShmem:\t 2000 kB\nVmSwap:\t 0 kB\n" + status);
            const QString unit = user + QStringLiteral("app-gen-%1.scope").arg(app);
            write(p + "cgroup", "0::" + unit.toLatin1() + '\n');
            QFile::link("/usr/bin/true", p + "exe");
            QFile procs(root + "/sys/fs/cgroup" + unit + "/cgroup.procs");
            QDir().mkpath(procs.fileName().section('/', 0, -2));
            if (procs.open(QIODevice::Append))
                procs.write(QByteArray::number(pid) + '\n');
        }
        write(root + "/proc/90/stat", "90 (systemd) S 1 90 90 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 50 0 0\n");
    }
    return dir.path();
}

QString rootFor(bool generated)
{
    return generated ? generatedRoot() : QString();
}

void perProcess(benchmark::State& state, size_t processes)
{
    state.counters["processes"] = double(processes);
    state.counters["per_process"] = benchmark::Counter(double(processes),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A steady sampling pass: list, then usage and the responsible process of each (paths are read once
// per process, so they are not part of a steady pass).
void BM_TablePass(benchmark::State& state)
{
    const QString root = rootFor(state.range(0));
    LinuxProcessTable table(root.isEmpty() ? "/proc" : root + "/proc", root.isEmpty() ? "/sys" : root + "/sys");
    size_t processes = 0;
    for (auto _ : state) {
        const std::vector<int32_t> pids = table.listPids();
        processes = 0;
        for (const int32_t pid : pids) {
            if (const auto usage = table.usage(pid)) {
                benchmark::DoNotOptimize(*usage);
                benchmark::DoNotOptimize(table.responsibleFor(pid));
                ++processes;
            }
        }
    }
    perProcess(state, processes);
}
BENCHMARK(BM_TablePass)->ArgName("generated")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The first pass of a new table: every path and every responsible process is looked up.
void BM_TableFirstPass(benchmark::State& state)
{
    const QString root = rootFor(state.range(0));
    size_t processes = 0;
    for (auto _ : state) {
        LinuxProcessTable table(root.isEmpty() ? "/proc" : root + "/proc", root.isEmpty() ? "/sys" : root + "/sys");
        processes = 0;
        for (const int32_t pid : table.listPids()) {
            if (const auto usage = table.usage(pid)) {
                benchmark::DoNotOptimize(table.executablePath(pid));
                benchmark::DoNotOptimize(table.responsibleFor(pid));
                ++processes;
            }
        }
    }
    perProcess(state, processes);
}
BENCHMARK(BM_TableFirstPass)->ArgName("generated")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The floor: list the directory, then only open, read and close the given files of each process.
void rawFloor(benchmark::State& state, std::vector<const char*> files, bool parse)
{
    const QString root = rootFor(state.range(0));
    const std::string proc = root.isEmpty() ? "/proc" : QFile::encodeName(root + "/proc").toStdString();
    std::vector<int32_t> pids;
    for (const QString& name : QDir(QString::fromStdString(proc)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const int pid = name.toInt(&ok);
        if (ok)
            pids.push_back(pid);
    }
    std::string buffer(65536, '\0');
    std::string path;
    uint64_t sink = 0;
    for (auto _ : state) {
        for (const int32_t pid : pids) {
            for (const char* file : files) {
                path = proc + '/' + std::to_string(pid) + '/' + file;
                const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
                if (fd < 0)
                    continue;
                const ssize_t n = ::read(fd, buffer.data(), buffer.size());
                ::close(fd);
                if (n <= 0 || !parse)
                    continue;
                const std::string_view text(buffer.data(), size_t(n));
                if (std::string_view(file) == "statm")
                    sink += LinuxText::statmAnonymousPages(text).value_or(0);
                else if (std::string_view(file) == "status")
                    sink += LinuxText::statusOwnResident(text).value_or(0);
                else if (std::string_view(file) == "smaps_rollup")
                    sink += LinuxText::smapsRollupAnonymous(text).value_or(0);
            }
        }
        benchmark::DoNotOptimize(sink);
    }
    perProcess(state, pids.size());
}

void BM_RawFloor(benchmark::State& state) { rawFloor(state, {"stat", "status"}, false); }
BENCHMARK(BM_RawFloor)->ArgName("generated")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The footprint sources side by side, each read and parsed.
void BM_FootprintStatm(benchmark::State& state) { rawFloor(state, {"statm"}, true); }
void BM_FootprintStatus(benchmark::State& state) { rawFloor(state, {"status"}, true); }
void BM_FootprintSmapsRollup(benchmark::State& state) { rawFloor(state, {"smaps_rollup"}, true); }
BENCHMARK(BM_FootprintStatm)->ArgName("generated")->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FootprintStatus)->ArgName("generated")->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FootprintSmapsRollup)->ArgName("generated")->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
