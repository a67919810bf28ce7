/*
 * Times the app's folder-size walk against du and gdu on one generated tree, then the merge of a
 * rescan with the selection against a bare read of the same paths. The three walkers take turns
 * within each iteration, so a change in the machine's load touches them all, and their costs are
 * summed before the ratios are taken. The merge and its floor are likewise timed one after the
 * other in each iteration, with the benchmark's own timer paused for the floor.
 */
#include "Platform/Linux/Files/LinuxUserFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <semaphore>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Both fields are -1 when the program could not be started, which the gdu ratios test for.
struct Cost {
    double wall = 0; // seconds
    double cpu = 0;  // user + system seconds
};

double seconds(const timeval& t)
{
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

// A tree of about 100,000 small files in about 3,000 folders, three levels deep, made once.
const QString& benchTree()
{
    // Declared before the root, so the folder exists when the lambda fills it, and removed with
    // its contents at exit.
    static QTemporaryDir dir;
    static const QString root = [] {
        const QString base = dir.path() + "/tree";
        for (int a = 0; a < 15; ++a)
            for (int b = 0; b < 200; ++b) {
                const QString folder = QStringLiteral("%1/a%2/b%3").arg(base).arg(a).arg(b);
                QDir().mkpath(folder);
                // 15 × 200 folders of 34 files make 102,000 files.
                for (int f = 0; f < 34; ++f) {
                    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/f%1").arg(f));
                    // Sizes run from 1 to 10 bytes: file 13 gets 1 + 13 % 10 = 4, the text "0123".
                    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
                    (void)!::write(fd, "0123456789", size_t(1 + f % 10));
                    ::close(fd);
                }
            }
        return base;
    }();
    return root;
}

Cost runChild(const std::vector<std::string>& args)
{
    // The pointers borrow the strings in `args`, which outlive the spawn, and the list must end
    // with a null pointer.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both outputs go to /dev/null, so printing to a terminal is not part of the time measured.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    QElapsedTimer wall;
    wall.start();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return {-1, -1};
    }
    int status = 0;
    // wait4 fills in the usage of this one child, so the processor time of children run earlier is
    // not mixed in.
    rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    posix_spawn_file_actions_destroy(&actions);
    return {double(wall.nsecsElapsed()) / 1e9, seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

// Turns the asynchronous measure into a blocking call. The callback has to run on another thread,
// or before measure returns, because this thread then sleeps in acquire. That wait also keeps the
// locals captured by reference alive until the callback has released the semaphore.
Cost runOurs(LinuxUserFiles& files, const QString& root, int64_t& size)
{
    rusage before {};
    rusage after {};
    ::getrusage(RUSAGE_SELF, &before);
    QElapsedTimer wall;
    wall.start();
    std::binary_semaphore done(0);
    files.measure(root, [] { return false; }, [&](UserFiles::SizeWalk walk) {
        size = walk.size;
        done.release();
    });
    done.acquire();
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    ::getrusage(RUSAGE_SELF, &after);
    // The usage is that of the whole process, so the time of worker threads counts, as does
    // anything else the process does in between.
    return {elapsed, seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_stime)};
}

// Ours against du and gdu on the same warm tree, each in turn in every iteration.
void BM_DiskMeasureVsDu(benchmark::State& state)
{
    const QString root = benchTree();
    LinuxUserFiles files(UserFolders::forThisUser());
    const std::string tree = root.toStdString();
    int64_t size = 0;
    runOurs(files, root, size); // warm the caches
    runChild({"du", "-s", "--block-size=1", tree});
    Cost ours, du, gdu;
    for (auto _ : state) {
        const Cost o = runOurs(files, root, size);
        const Cost d = runChild({"du", "-s", "--block-size=1", tree});
        const Cost g = runChild({"gdu", "-n", "-s", "-p", "--no-prefix", tree});
        ours.wall += o.wall;
        ours.cpu += o.cpu;
        du.wall += d.wall;
        du.cpu += d.cpu;
        gdu.wall += g.wall;
        gdu.cpu += g.cpu;
        // Only our walk is reported as the iteration's time; du and gdu show up in the counters
        // alone.
        state.SetIterationTime(o.wall);
    }
    state.counters["du_wall_ratio"] = ours.wall / du.wall;
    // Below 1 means ours was faster. If gdu can't be started, five iterations sum to -5 and the
    // counter shows -1 in place of a ratio.
    state.counters["gdu_wall_ratio"] = gdu.wall > 0 ? ours.wall / gdu.wall : -1;
    state.counters["gdu_cpu_ratio"] = gdu.cpu > 0 ? ours.cpu / gdu.cpu : -1;
    state.counters["bytes"] = double(size);
}
BENCHMARK(BM_DiskMeasureVsDu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

#include "Stores/DiskStore.h"

namespace {

DiskReport reportOf(int items)
{
    DiskReport report;
    report.categories.resize(6);
    for (int i = 0; i < items; ++i) {
        CleanItem item;
        item.url = QStringLiteral("/home/user/Downloads/file-%1.bin").arg(i);
        item.size = i;
        item.preselected = i % 3 == 0;
        // Items are dealt in turn to six categories, so item 8 goes to category 2. Preselected
        // items are the multiples of 3, which all land in categories 0 and 3.
        report.categories[size_t(i % 6)].items.push_back(item);
    }
    return report;
}

// A rescan's merge with the selection, 10,000 against 100,000 items, beside the least any merge does
// on the same reports in the same case: read every path of both reports once, in step, and look each
// up once in the selection. Past the processor's caches every path is a trip to memory, which both
// pay: `floor_ratio`, the merge's time over the floor's, is what the merge itself adds, and should not
// grow with the items.
void BM_DiskStoreMerge(benchmark::State& state)
{
    const int items = int(state.range(0));
    const DiskReport previous = reportOf(items);
    // Built separately, so each report has its own copy of every path and comparing them reads
    // both from memory.
    const DiskReport next = reportOf(items);
    const QSet<QString> selection = DiskStore::mergedSelection(nullptr, previous, {});
    const auto floor = [&] {
        int64_t kept = 0;
        for (size_t c = 0; c < next.categories.size(); ++c) {
            const std::vector<CleanItem>& before = previous.categories[c].items;
            const std::vector<CleanItem>& after = next.categories[c].items;
            // The lookup follows only when the paths are equal, which holds for every pair here as
            // both reports are built alike.
            for (size_t i = 0; i < after.size() && i < before.size(); ++i)
                kept += before[i].url == after[i].url && selection.contains(after[i].url);
        }
        benchmark::DoNotOptimize(kept);
    };
    double mergeNs = 0;
    double floorNs = 0;
    for (auto _ : state) {
        // A timer of its own gives the merge's time apart from the floor's, which the ratio needs.
        // It includes destroying the returned selection, a temporary that ends with the statement.
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(DiskStore::mergedSelection(&previous, next, selection));
        mergeNs += double(timer.nsecsElapsed());
        state.PauseTiming();
        timer.restart();
        floor();
        floorNs += double(timer.nsecsElapsed());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * items);
    state.counters["floor_ratio"] = floorNs > 0 ? mergeNs / floorNs : 0;
}
BENCHMARK(BM_DiskStoreMerge)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

} // namespace
