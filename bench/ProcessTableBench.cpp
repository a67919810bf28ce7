// What one sampling pass over the processes costs, against the floor of merely opening and reading
// the files it needs, on this machine and on a generated tree of 2,000 processes.
#include "GeneratedMachine.h"
#include "Platform/Linux/Processes/LinuxProcessTable.h"
#include "Platform/Linux/Common/ProcText.h"
#include "Platform/Linux/Common/ProcFile.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString rootFor(bool generated)
{
    return generated ? GeneratedMachine::root() : QString();
}

void perProcess(benchmark::State& state, size_t processes)
{
    state.counters["processes"] = double(processes);
    state.counters["per_process"] = benchmark::Counter(double(processes),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A steady walk: every process's counters and responsible process (paths and roles are learnt once
// per process, so they are not part of a steady walk).
void BM_TablePass(benchmark::State& state)
{
    const QString root = rootFor(state.range(0));
    LinuxProcessTable table(root.isEmpty() ? "/proc" : root + "/proc", root.isEmpty() ? "/sys" : root + "/sys");
    (void)table.read();
    size_t processes = 0;
    for (auto _ : state) {
        const std::vector<ProcessRecord> walk = table.read();
        processes = walk.size();
        benchmark::DoNotOptimize(walk.data());
    }
    perProcess(state, processes);
}
BENCHMARK(BM_TablePass)->ArgName("generated")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The first walk of a new table: every path, role and responsible process is looked up.
void BM_TableFirstPass(benchmark::State& state)
{
    const QString root = rootFor(state.range(0));
    size_t processes = 0;
    for (auto _ : state) {
        LinuxProcessTable table(root.isEmpty() ? "/proc" : root + "/proc", root.isEmpty() ? "/sys" : root + "/sys");
        const std::vector<ProcessRecord> walk = table.read();
        processes = walk.size();
        benchmark::DoNotOptimize(walk.data());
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
                    sink += ProcText::statmAnonymousPages(text).value_or(0);
                else if (std::string_view(file) == "status")
                    sink += ProcText::statusOwnResident(text).value_or(0);
                else if (std::string_view(file) == "smaps_rollup")
                    sink += ProcText::smapsRollupAnonymous(text).value_or(0);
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
