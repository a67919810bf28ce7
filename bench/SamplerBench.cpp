// What one full sample of the machine costs (machine figures, battery, sleep preventers, every
// process and the running apps, as the monitor reads them), per process, on this machine and on a
// generated machine of 2,000 processes, against the floor of merely listing the processes and
// opening, reading and closing the files the sample reads.
#include "GeneratedMachine.h"
#include "Platform/Linux/Apps/LinuxApps.h"
#include "Platform/Linux/Machine/LinuxClock.h"
#include "Platform/Linux/Machine/LinuxHostLoad.h"
#include "Platform/Linux/Machine/LinuxPowerSource.h"
#include "Platform/Linux/Processes/LinuxProcessTable.h"
#include "Platform/Linux/Machine/SystemPowerBus.h"
#include "System/PowerInfo.h"
#include "System/SampleReader.h"

#include <QFile>
#include <QThreadPool>

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <memory>
#include <string>
#include <vector>

namespace {

// logind and the power profiles answering at once, so the generated machine's figures hold no bus
// round trip.
class FixedPowerBus final : public PowerBus {
public:
    std::optional<QList<Inhibitor>> inhibitors() override
    {
        return QList<Inhibitor>{{"sleep:idle", "Videos", "Playing", "block", 1000, 150}};
    }
    std::optional<QStringList> powerProfiles() override { return QStringList{"power-saver", "balanced"}; }
};

LinuxApps::Roots appRoots(const QString& root, std::shared_ptr<ProcessWalk> walk)
{
    LinuxApps::Roots roots = LinuxApps::Roots::fromEnvironment();
    if (!root.isEmpty()) {
        roots.proc = root + "/proc";
        roots.dataHome = root + "/home";
        roots.dataDirs = {root + "/share"};
        roots.varLib = root + "/var";
        roots.readWindows = false;
    }
    roots.walk = std::move(walk);
    return roots;
}

// The real platform's readers sharing one walk of the processes, and the monitor's reader, on this
// machine or on the generated one.
struct Machine {
    explicit Machine(bool generated)
        : root(generated ? GeneratedMachine::root() : QString())
        , host(root + "/proc", root + "/sys", generated ? root : QStringLiteral("/"))
        , walk(std::make_shared<ProcessWalk>(root + "/proc"))
        , processes(walk, root + "/sys")
        , apps(appRoots(root, walk))
        , powerSource(root + "/sys", generated ? std::unique_ptr<PowerBus>(std::make_unique<FixedPowerBus>())
                                               : std::make_unique<SystemPowerBus>())
    {
    }

    QString root;
    LinuxClock clock;
    LinuxHostLoad host;
    std::shared_ptr<ProcessWalk> walk;
    LinuxProcessTable processes;
    LinuxApps apps;
    LinuxPowerSource powerSource;
    QThreadPool pool; // ends before the readers the battery report job uses
    PowerInfo power{powerSource, clock, &pool};
    SampleReader reader{clock, host, processes, power, apps};
};

void perProcess(benchmark::State& state, size_t processes)
{
    state.counters["processes"] = double(processes);
    state.counters["per_process"] = benchmark::Counter(double(processes),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A steady sample with the running apps: every process was seen before, so paths and owners are
// known; the apps are matched on the sampler's own walk.
void BM_Sample(benchmark::State& state)
{
    Machine machine(state.range(0));
    (void)machine.reader.read();
    size_t processes = 0;
    size_t apps = 0;
    for (auto _ : state) {
        const SystemMonitor::Reading reading = machine.reader.read();
        processes = reading.raw.processes.size();
        apps = reading.runningApps.size();
        benchmark::DoNotOptimize(reading);
    }
    perProcess(state, processes);
    state.counters["apps"] = double(apps);
}
BENCHMARK(BM_Sample)->ArgName("generated")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The first sample of a new sampler and process table: every path and every owner is looked up.
void BM_FirstSample(benchmark::State& state)
{
    size_t processes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto machine = std::make_unique<Machine>(state.range(0));
        state.ResumeTiming();
        const SystemMonitor::Reading reading = machine->reader.read();
        state.PauseTiming();
        processes = reading.raw.processes.size();
        machine.reset();
        state.ResumeTiming();
    }
    perProcess(state, processes);
}
BENCHMARK(BM_FirstSample)->ArgName("generated")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The part of a sample that does not grow with the processes: processor, memory, pressure, volume,
// heat, speed limit, battery and sleep preventers.
void BM_MachineFigures(benchmark::State& state)
{
    Machine machine(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(machine.host.cpuTicks());
        benchmark::DoNotOptimize(machine.host.vmPages());
        benchmark::DoNotOptimize(machine.host.swapUsed());
        benchmark::DoNotOptimize(machine.host.memoryPressureLevel());
        benchmark::DoNotOptimize(machine.host.startupVolume());
        benchmark::DoNotOptimize(machine.host.physicalMemory());
        benchmark::DoNotOptimize(machine.host.thermalState());
        benchmark::DoNotOptimize(machine.host.cpuSpeedLimit());
        benchmark::DoNotOptimize(machine.power.battery());
        benchmark::DoNotOptimize(machine.power.sleepPreventingPIDs());
    }
}
BENCHMARK(BM_MachineFigures)->ArgName("generated")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The floor: list the pids, then open, read and close each process's files, and read the exe link
// where the sample reads it; no parsing, no bookkeeping.
void rawFloor(benchmark::State& state, std::vector<const char*> files, bool readLink)
{
    const QString root = state.range(0) ? GeneratedMachine::root() : QString();
    const std::string proc = QFile::encodeName(root + "/proc").toStdString();
    std::vector<char> buffer(65536);
    std::vector<int32_t> pids;
    std::string path;
    size_t processes = 0;
    for (auto _ : state) {
        pids.clear();
        if (DIR* dir = ::opendir(proc.c_str())) {
            while (const dirent* entry = ::readdir(dir)) {
                int32_t pid = 0;
                const char* end = entry->d_name + std::char_traits<char>::length(entry->d_name);
                const auto [stop, ec] = std::from_chars(entry->d_name, end, pid);
                if (ec == std::errc() && stop == end && pid > 0)
                    pids.push_back(pid);
            }
            ::closedir(dir);
        }
        processes = 0;
        for (const int32_t pid : pids) {
            const std::string dir = proc + '/' + std::to_string(pid) + '/';
            bool complete = true;
            for (const char* file : files) {
                path = dir + file;
                const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
                if (fd < 0) {
                    complete = false;
                    continue;
                }
                // One read takes a whole small file, as the readers' own short-read stop does.
                benchmark::DoNotOptimize(::read(fd, buffer.data(), buffer.size()));
                ::close(fd);
            }
            if (readLink) {
                path = dir + "exe";
                benchmark::DoNotOptimize(::readlink(path.c_str(), buffer.data(), buffer.size()));
            }
            processes += complete;
        }
        benchmark::ClobberMemory();
    }
    perProcess(state, processes);
}

// What a steady sample reads of each process.
void BM_SampleFloor(benchmark::State& state) { rawFloor(state, {"stat", "status"}, false); }
BENCHMARK(BM_SampleFloor)->ArgName("generated")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// What a first sample reads of each process: its owner comes from its cgroup, its path from the link.
void BM_FirstSampleFloor(benchmark::State& state) { rawFloor(state, {"stat", "status", "cgroup"}, true); }
BENCHMARK(BM_FirstSampleFloor)->ArgName("generated")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
