/*
 * Tests stopping, resuming and ending processes through LinuxProcessControl, mostly on real
 * sleeping children. Child starts one, finds its key (pid and start time) in the process table,
 * and reports what the kernel says happened to it, so the tests check the effect of a signal and
 * not just the return value. The parameterised cases run once for each way of delivering signals.
 * The last two cover the parsing of a stat line and a pause that outlives the BackgroundPauser
 * that made it.
 */
#include "Platform/Linux/Processes/LinuxProcessControl.h"

#include "Stores/BackgroundPauser.h"
#include "Stores/HistoryStore.h"
#include "FakeTimers.h"
#include "MemoryDefaults.h"
#include "Platform/Linux/Processes/LinuxProcessTable.h"
#include "Platform/Linux/Processes/ProcessWalk.h"
#include "TempAppFiles.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Delivery = LinuxProcessControl::Delivery;

// A sleeping child of the test, killed and reaped at the end whatever happened.
class Child {
public:
    // The start time is set when the process is created, so it can be looked up right after the
    // spawn. If the spawn or the lookup fails, the key keeps its default value, so tests that rely
    // on it check for a start above 0.
    Child()
    {
        const char* argv[] = {"/bin/sleep", "600", nullptr};
        if (posix_spawn(&m_pid, "/bin/sleep", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            m_pid = 0;
        LinuxProcessTable table;
        for (const ProcessRecord& record : table.read())
            if (record.pid == m_pid)
                m_key = {m_pid, record.start};
    }
    // SIGKILL also ends a stopped child. SIGTERM would stay pending on it, and the wait would
    // never return.
    ~Child() { reap(SIGKILL); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    [[nodiscard]] const ProcessKey& key() const { return m_key; }
    // The next change the kernel reports for the child: "stopped", "continued", "killed" (by SIGKILL)
    // or "terminated" (by SIGTERM).
    [[nodiscard]] std::string nextChange(int options = 0)
    {
        int status = 0;
        // Blocks until something changes, unless WNOHANG is passed; then waitpid returns 0 when
        // there is nothing to report, which gives "none".
        if (::waitpid(m_pid, &status, WUNTRACED | WCONTINUED | options) != m_pid)
            return "none";
        if (WIFSTOPPED(status))
            return "stopped";
        if (WIFCONTINUED(status))
            return "continued";
        // The child has ended and is reaped, so its number may be given to another process. Zero
        // keeps the destructor from signalling it.
        m_pid = 0;
        if (WIFSIGNALED(status))
            return WTERMSIG(status) == SIGKILL ? "killed" : WTERMSIG(status) == SIGTERM ? "terminated" : "signalled";
        return "exited";
    }
    // The state letter of /proc/<pid>/stat.
    [[nodiscard]] char state() const
    {
        FILE* f = std::fopen(("/proc/" + std::to_string(m_key.pid) + "/stat").c_str(), "r");
        if (!f)
            return '?';
        char buffer[512] = {};
        const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
        std::fclose(f);
        const std::string_view text(buffer, n);
        // The command name stands in parentheses and may contain some itself, so the last one
        // closes it. The state letter follows after one space, hence close + 2.
        const size_t close = text.rfind(')');
        return close == std::string_view::npos || close + 2 >= n ? '?' : text[close + 2];
    }
    void reap(int signal)
    {
        // Pid 0 would address the test's own process group.
        if (m_pid > 0) {
            ::kill(m_pid, signal);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = 0;
        }
    }
    // Lets the child end without reaping it: it stays a zombie.
    void killLeavingZombie()
    {
        ::kill(m_pid, SIGKILL);
        // WNOWAIT waits for the end but leaves the child unreaped, so it is certainly a zombie on
        // return. m_pid stays set and the destructor reaps it later.
        siginfo_t info {};
        ::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOWAIT);
    }

private:
    pid_t m_pid = 0;
    ProcessKey m_key;
};

class LinuxProcessControlTest : public ::testing::TestWithParam<Delivery> { };

} // namespace

TEST_P(LinuxProcessControlTest, StopsResumesAndEndsARealChild)
{
    Child child;
    ASSERT_GT(child.key().start, 0u);
    LinuxProcessControl control(QStringLiteral("/proc"), GetParam());

    EXPECT_FALSE(control.hasEnded(child.key()));
    ASSERT_TRUE(control.stop(child.key()));
    // Waits for the kernel to report the stop, so that the state read next is not a race with the
    // signal.
    EXPECT_EQ(child.nextChange(), "stopped");
    EXPECT_EQ(child.state(), 'T');
    EXPECT_FALSE(control.hasEnded(child.key())) << "a stopped process still runs";

    ASSERT_TRUE(control.resume(child.key()));
    EXPECT_EQ(child.nextChange(), "continued");
    // A resumed child may be running or already asleep again, so only the stopped state is ruled
    // out.
    EXPECT_NE(child.state(), 'T');

    ASSERT_TRUE(control.terminate(child.key()));
    EXPECT_EQ(child.nextChange(), "terminated");
    EXPECT_TRUE(control.hasEnded(child.key()));
    EXPECT_FALSE(control.kill(child.key())) << "a reaped child is never signalled";
}

TEST_P(LinuxProcessControlTest, KillLeavesAZombieThatCountsAsEnded)
{
    Child child;
    LinuxProcessControl control(QStringLiteral("/proc"), GetParam());
    ASSERT_TRUE(control.kill(child.key()));
    EXPECT_EQ(child.nextChange(), "killed");

    Child zombie;
    zombie.killLeavingZombie();
    EXPECT_EQ(zombie.state(), 'Z');
    // The zombie still has its pid and its /proc entry, so the state has to be looked at, not just
    // whether the process exists.
    EXPECT_TRUE(control.hasEnded(zombie.key()));
    EXPECT_FALSE(control.stop(zombie.key()));
}

TEST_P(LinuxProcessControlTest, AnotherStartTimeIsAnotherProcess)
{
    Child child;
    LinuxProcessControl control(QStringLiteral("/proc"), GetParam());
    // The same pid with a start one tick earlier, as a key would look that was kept from a
    // previous owner of the number.
    const ProcessKey earlier {child.key().pid, child.key().start - ProcessWalk::nsPerTick()};
    EXPECT_TRUE(control.hasEnded(earlier));
    EXPECT_FALSE(control.stop(earlier));
    EXPECT_FALSE(control.kill(earlier));
    EXPECT_FALSE(control.terminate({0, 0}));
    // For kill(), pid -1 means all processes the caller may signal, and 0 its own group, so
    // neither may get through as a key.
    EXPECT_FALSE(control.stop({-1, 0})) << "never a process group";
    // WNOHANG, because no change is expected and a plain wait would hang.
    EXPECT_EQ(child.nextChange(WNOHANG), "none") << "the child was left alone";
    EXPECT_NE(child.state(), 'T');
}

INSTANTIATE_TEST_SUITE_P(Deliveries, LinuxProcessControlTest, ::testing::Values(Delivery::pidfd, Delivery::plainKill),
                         [](const auto& info) { return info.param == Delivery::pidfd ? "Pidfd" : "PlainKill"; });

TEST(LinuxProcessControlStatTest, TellsALiveProcessFromAnEndedOne)
{
    // Ticks of 10 ms in nanoseconds, given to isAlive so that the rows do not depend on the
    // machine: 5000 ticks are 50 seconds.
    const uint64_t tick = 10'000'000;
    struct Row {
        const char* stat;
        uint64_t start;
        bool alive;
    } rows[] = {
        {"42 (sleep) S 1 42 42 0 -1 0 0 0 0 0 1 2 0 0 20 0 1 0 5000 0 0", 5000 * tick, true},
        {"42 (sleep) T 1 42 42 0 -1 0 0 0 0 0 1 2 0 0 20 0 1 0 5000 0 0", 5000 * tick, true},
        {"42 (sleep) Z 1 42 42 0 -1 0 0 0 0 0 1 2 0 0 20 0 1 0 5000 0 0", 5000 * tick, false},
        {"42 (sleep) S 1 42 42 0 -1 0 0 0 0 0 1 2 0 0 20 0 1 0 5001 0 0", 5000 * tick, false},
        {"42 (a) Z (b) R 1 42 42 0 -1 0 0 0 0 0 1 2 0 0 20 0 1 0 5000 0 0", 5000 * tick, true},
        {"42 (sleep) S 1", 5000 * tick, false},
        {"", 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stat);
        EXPECT_EQ(LinuxProcessControl::isAlive(row.stat, row.start, tick), row.alive);
    }
}

TEST(LinuxProcessControlPauseTest, ARealTaskPausedThenContinuedAfterACrash)
{
    Child child;
    ASSERT_GT(child.key().start, 0u);
    FakeClock clock;
    FakeTimers timers(clock);
    MemoryDefaults defaults;
    TempAppFiles files;
    HistoryStore history(files, clock, false);
    LinuxProcessControl control;

    AppUsage row;
    row.kind = AppUsage::Kind::background;
    row.name = QStringLiteral("Indexation des fichiers");
    row.id = child.key().pid;
    row.pids = {child.key().pid};
    // Goes with pids entry by entry: the start time tells the task from a later process with the
    // same number.
    row.starts = {child.key().start};
    SystemSnapshot snapshot;
    snapshot.apps = {row};
    {
        // The first pauser lives only in this block, while defaults lives on and carries the
        // record to the next one.
        BackgroundPauser crashed(defaults, history, control, clock, timers);
        crashed.observe(snapshot);
        ASSERT_TRUE(answered(crashed.pause(row.name, clock.now().addSecs(3600), false)));
        EXPECT_EQ(child.nextChange(), "stopped");
        // Gone without resuming, as in a crash: the record stays behind.
    }
    ASSERT_TRUE(defaults.contains(BackgroundPauser::pausesKey));
    // Constructing it is enough to resume the task; no snapshot is given to it. The fake clock has
    // not moved, so the pause of one hour has not run out either.
    BackgroundPauser relaunched(defaults, history, control, clock, timers);
    EXPECT_EQ(child.nextChange(), "continued");
    // The record is gone once the task runs again, so another launch would find nothing to resume.
    EXPECT_FALSE(defaults.contains(BackgroundPauser::pausesKey));
}
