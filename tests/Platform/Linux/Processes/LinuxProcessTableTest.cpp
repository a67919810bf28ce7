/*
 * Checks what a read() of LinuxProcessTable reports for a process: times, footprint, energy,
 * program path and owner. The tests go from a captured proc and sys tree, through writable copies
 * whose files change between reads, to a live child on the real machine. Energy and the kept
 * footprint depend on what the table saw in the read before, so those tests hold on to one table
 * and use its first read as the baseline.
 */
#include "TestPaths.h"
#include "Platform/Linux/Processes/LinuxProcessTable.h"

#include "FixtureCopy.h"

#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const QString tree = QStringLiteral(SORVEL_FIXTURES "/linux-procs/");
// Turns the ticks of the stat files into nanoseconds: at 100 ticks a second this is 10,000,000, so
// a start of 5000 ticks is 50 s.
const uint64_t nsPerTick = 1'000'000'000 / uint64_t(sysconf(_SC_CLK_TCK));

LinuxProcessTable onTree(const QString& root)
{
    // The names are appended as they are, so root must end with a slash.
    return LinuxProcessTable(root + "proc", root + "sys");
}

// The record of pid in one walk; none when the walk left it out.
std::optional<ProcessRecord> recordOf(const std::vector<ProcessRecord>& walk, int32_t pid)
{
    const auto found = std::find_if(walk.begin(), walk.end(), [pid](const ProcessRecord& r) { return r.pid == pid; });
    // The record is copied, so the result stays valid when the walk is a temporary, as in
    // recordOf(table.read(), pid).
    return found == walk.end() ? std::nullopt : std::optional(*found);
}

} // namespace

TEST(LinuxProcessTableTest, ReadsTheCapturedTree)
{
    LinuxProcessTable table = onTree(tree);
    const std::vector<ProcessRecord> walk = table.read();
    std::vector<int32_t> pids;
    for (const ProcessRecord& record : walk)
        pids.push_back(record.pid);
    EXPECT_EQ(pids, (std::vector<int32_t>{1, 2, 40, 310, 500, 600, 900, 1200, 1250, 1400, 1500, 1600,
                                          2100, 2110, 2120, 2130, 2200, 4100}))
        << "3100 went away between the listing and the read; in pid order";

    const auto firefox = recordOf(walk, 1200);
    ASSERT_TRUE(firefox);
    EXPECT_EQ(firefox->start, 5000 * nsPerTick);
    EXPECT_EQ(firefox->cpuTicks, (52000 + 8000) * nsPerTick);
    // The status file counts in kB: 420000 + 81920 = 501,920 kB, or 513,966,080 bytes.
    EXPECT_EQ(firefox->footprint, (420000u + 81920u) * 1024) << "anonymous and shared memory, no file pages";
    EXPECT_EQ(firefox->energyNj, 0u) << "no energy counters on this machine";

    // The kernel writes the name into stat unescaped, so the numeric fields start only after the
    // last closing parenthesis; a plain split on spaces would shift the times checked here.
    const auto odd = recordOf(walk, 1600);
    ASSERT_TRUE(odd) << "a name with spaces and parentheses";
    EXPECT_EQ(odd->cpuTicks, (60 + 40) * nsPerTick);
    EXPECT_EQ(odd->start, 3200 * nsPerTick);

    const auto kernelThread = recordOf(walk, 40);
    ASSERT_TRUE(kernelThread);
    EXPECT_EQ(kernelThread->footprint, 0u);

    EXPECT_EQ(firefox->executablePath, "/usr/lib/firefox-esr/firefox-esr");
    // For a program replaced on disk Linux adds " (deleted)" to the target of the exe link; the
    // path is expected without it.
    EXPECT_EQ(odd->executablePath, "/home/alice/bin/odd") << "replaced on disk while running";
    EXPECT_EQ(kernelThread->executablePath, QString());
    EXPECT_EQ(recordOf(walk, 1250)->responsible, 1200);
    EXPECT_EQ(firefox->responsible, std::nullopt);
}

TEST(LinuxProcessTableTest, EnergyFollowsProcessorShareAndPidReuse)
{
    FixtureCopy copy("linux-procs");
    copy.write("sys/class/powercap/intel-rapl:0/energy_uj", "1000000\n");
    copy.write("sys/class/powercap/intel-rapl:0/max_energy_range_uj", "262143328850\n");
    // Energy is shared out over the difference between two reads, so the first one only sets the
    // starting counters.
    LinuxProcessTable table = onTree(copy.path());
    (void)table.read();

    // One round later: the package spent 2 J while the machine was busy 1000 ticks, 250 of them
    // firefox's; pid 1250 is now another process.
    copy.write("sys/class/powercap/intel-rapl:0/energy_uj", "3000000\n");
    copy.write("proc/stat", "cpu  101000 0 50000 800000 0 0 0 0 0 0\n");
    copy.write("proc/1200/stat", statLine(1200, "firefox-esr", 900, 1200, 52200, 8050, 5000));
    // The start time of 9000 marks a new process. Its 42,000 ticks must not be charged to this
    // round, since there is no earlier reading of the same process to subtract.
    copy.write("proc/1250/stat", statLine(1250, "Web Content", 1200, 1200, 40000, 2000, 9000));
    const std::vector<ProcessRecord> walk = table.read();
    // Firefox went from 60,000 to 60,250 ticks, a quarter of the 1000 busy ones, so it gets a
    // quarter of 2 J: 0.5 J, or 500,000,000 nJ.
    EXPECT_EQ(recordOf(walk, 1200)->energyNj, 500'000'000u);
    EXPECT_EQ(recordOf(walk, 1250)->energyNj, 0u);
    EXPECT_EQ(recordOf(walk, 1600)->energyNj, 0u) << "no processor time, no energy";
}

// A process's status is read again only once its stat shows it did something: ran, faulted pages, changed
// its threads or resident pages. Until then its footprint is the one last read.
TEST(LinuxProcessTableTest, AnIdleProcessKeepsItsFootprintUntilItsStatMoves)
{
    FixtureCopy copy("linux-procs");
    LinuxProcessTable table = onTree(copy.path());
    (void)table.read();
    const uint64_t shared = 81920u * 1024;
    const QByteArray status = "Name:\tfirefox-esr\nUid:\t1000\t1000\t1000\t1000\nRssAnon:\t  %1 kB\n"
                              "RssFile:\t   20480 kB\nRssShmem:\t  81920 kB\n";
    const auto writeStatus = [&](int anonKiB) { copy.write("proc/1200/status", QString::fromLatin1(status).arg(anonKiB).toLatin1()); };
    const QByteArray idle = "1200 (firefox-esr) S 900 1200 1200 0 -1 4194560 120 0 0 0 52000 8000 0 0 20 0 1 0 5000 12345678 900\n";

    // The rows run in order on one table, each starting from the state the row before left, so
    // they cannot be reordered. In "idle again" the status says 510000 kB but the stat equals that
    // of "it ran", so the 500000 read then still stands.
    const struct {
        const char* change;
        QByteArray stat;
        int anonKiB;
        uint64_t footprint;
    } rows[] = {
        {"nothing moved: the status is not read", idle, 500000, 420000u * 1024 + shared},
        {"it ran", statLine(1200, "firefox-esr", 900, 1200, 52001, 8000, 5000), 500000, 500000u * 1024 + shared},
        {"idle again", statLine(1200, "firefox-esr", 900, 1200, 52001, 8000, 5000), 510000, 500000u * 1024 + shared},
        {"pages swapped out", "1200 (firefox-esr) S 900 1200 1200 0 -1 4194560 120 0 0 0 52001 8000 0 0 20 0 1 0 5000 12345678 700\n",
         400000, 400000u * 1024 + shared},
        {"a page fault", "1200 (firefox-esr) S 900 1200 1200 0 -1 4194560 121 0 0 0 52001 8000 0 0 20 0 1 0 5000 12345678 700\n",
         410000, 410000u * 1024 + shared},
        {"a new thread", "1200 (firefox-esr) S 900 1200 1200 0 -1 4194560 121 0 0 0 52001 8000 0 0 20 0 2 0 5000 12345678 700\n",
         420000, 420000u * 1024 + shared},
        {"a new process on the pid", statLine(1200, "firefox-esr", 900, 1200, 52001, 8000, 7000), 430000,
         430000u * 1024 + shared},
        {"a line without resident pages is always read in full",
         "1200 (firefox-esr) S 900 1200 1200 0 -1 4194560 120 0 0 0 52001 8000 0 0 20 0 1 0 7000\n", 440000,
         440000u * 1024 + shared},
        {"again", "1200 (firefox-esr) S 900 1200 1200 0 -1 4194560 120 0 0 0 52001 8000 0 0 20 0 1 0 7000\n", 450000,
         450000u * 1024 + shared},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.change);
        // Both files are in place before the read, so one walk sees the new stat together with the
        // new status.
        copy.write("proc/1200/stat", row.stat);
        writeStatus(row.anonKiB);
        const auto usage = recordOf(table.read(), 1200);
        ASSERT_TRUE(usage);
        EXPECT_EQ(usage->footprint, row.footprint);
    }
}

TEST(LinuxProcessTableTest, ASpinningChildOfThisMachine)
{
    const char* argv[] = {"/bin/sh", "-c", "while :; do :; done", nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    // The shell spins until it is killed, and a failed ASSERT returns from the test at once; the
    // destructor ends the child on those paths too.
    struct Reap {
        pid_t pid;
        ~Reap()
        {
            // A pid of 0 would make kill signal the whole process group, this test included.
            if (pid > 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
    } reap{child};

    LinuxProcessTable table;
    const std::vector<ProcessRecord> walk = table.read();
    const auto first = recordOf(walk, child);
    ASSERT_TRUE(first);
    // /bin/sh is a symbolic link on many systems, while the kernel reports the file that really
    // runs, so the expected path is resolved first.
    EXPECT_EQ(first->executablePath, QFileInfo(QStringLiteral("/bin/sh")).canonicalFilePath());
    EXPECT_GT(first->footprint, 0u);
    EXPECT_GT(first->start, 0u);
    // The child answers to whoever this process answers to, or to this process when it owns itself.
    const auto self = recordOf(walk, getpid());
    ASSERT_TRUE(self);
    EXPECT_EQ(first->responsible, self->responsible.value_or(getpid()));

    // Wait (without a time target) until the kernel has charged the spinning shell some ticks.
    std::optional<ProcessRecord> later;
    // Gives up after 200 rounds of 50 ms, about 10 s, and stops at the first round that shows
    // progress.
    for (int i = 0; i < 200; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        later = recordOf(table.read(), child);
        ASSERT_TRUE(later);
        if (later->cpuTicks > first->cpuTicks)
            break;
    }
    EXPECT_GT(later->cpuTicks, first->cpuTicks);
    EXPECT_EQ(later->start, first->start);

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // Reaping has to come before this read: a killed child that nobody waited for stays in proc as
    // a zombie.
    EXPECT_FALSE(recordOf(table.read(), child)) << "a reaped process is in no walk";
    // The pid is free for reuse from here on, so the guard must not signal it again.
    reap.pid = 0;
}
