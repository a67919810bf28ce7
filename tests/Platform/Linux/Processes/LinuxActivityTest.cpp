/*
 * Tests LinuxActivity as the source behind the camera watcher, the audio check, the process finder
 * and the hang detector. Most cases build a small /proc and /dev with ProcFixture, so odd names,
 * vanished processes and foreign owners can be set up at will. Two cases read the real /proc and
 * start real children, where results arrive with a delay and are polled with waitUntil. The roots
 * given to LinuxActivity decide which of the two worlds a test sees.
 */
#include "TestPaths.h"
#include "DrainWorkers.h"
#include "FakeClock.h"
#include "Platform/Linux/Processes/LinuxActivity.h"
#include "ProcFixture.h"
#include "System/AudioActivity.h"
#include "System/CameraWatcher.h"
#include "System/HangDetector.h"
#include "System/ProcessFinder.h"
#include "WaitUntil.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <time.h>
#include <unistd.h>

namespace {

// The display :987 is one where no X server is expected, so the result does not depend on the
// desktop the tests run on.
LinuxActivity::Roots fixtureRoots(const ProcFixture& fixture)
{
    return {fixture.proc(), fixture.dev(), QStringLiteral(SORVEL_FIXTURES "/activity/asound"), ":987", nullptr};
}

// Process start times in /proc count from boot, so this clock can be compared with them directly;
// wall time could not.
uint64_t bootTimeNs()
{
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return uint64_t(ts.tv_sec) * 1'000'000'000u + uint64_t(ts.tv_nsec);
}

TEST(LinuxActivity, CamerasAreVideoNodesRunningWhileSomeProcessHoldsThemOpen)
{
    ProcFixture fixture;
    // Only "video" followed by a plain decimal number is a camera. A missing number, trailing
    // letters, a leading zero and another prefix are passed over, which leaves 0, 1 and 12.
    for (const char* name : {"video0", "video1", "video12", "video", "videoX", "video1a", "video01", "vbi0"})
        fixture.addDevice(name);
    fixture.addProcess(100, "zoom", 1000, 10);
    fixture.addOpenFile(100, 0, "/dev/null");
    fixture.addOpenFile(100, 27, fixture.dev() + "/video1");
    fixture.addProcess(101, "bash", 1000, 11);
    fixture.addOpenFile(101, 3, fixture.dev() + "/video12-old"); // a longer path, not the camera
    fixture.addProcess(102, "gone", 1000, 12);
    QDir(fixture.proc() + "/102/fd").removeRecursively(); // its files cannot be listed

    FakeClock clock;
    LinuxActivity activity(clock, fixtureRoots(fixture));
    EXPECT_EQ(activity.cameraDevices(), (std::vector<uint32_t>{0, 1, 12}));

    // Device 7 does not exist and gives no answer, which is different from a camera that exists
    // and is idle.
    const struct {
        uint32_t device;
        std::optional<bool> running;
    } rows[] = {{0, false}, {1, true}, {12, false}, {7, std::nullopt}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.device);
        EXPECT_EQ(activity.cameraIsRunning(row.device), row.running);
    }
}

// The real /proc with a device folder of our own: the watcher follows a child process that holds the
// camera, and keeps following a camera that was unplugged and plugged in again.
TEST(LinuxActivity, CameraWatchFollowsARealProcessAndACameraThatCameBack)
{
    ProcFixture fixture;
    fixture.addDevice("video0");
    const QString camera = fixture.dev() + "/video0";
    FakeClock clock;
    LinuxActivity activity(clock, {"/proc", fixture.dev(), {}, ":987", nullptr});
    // Declared between activity and watcher, so it is destroyed after the watcher but while
    // activity still exists. Keep this order.
    const DrainedWorkers drained;
    CameraWatcher watcher(activity);
    watcher.start();
    ASSERT_FALSE(watcher.isOn());

    // The child gets the fake device as its standard input, so the file appears among its open
    // files in the real /proc without any camera hardware.
    auto holdCamera = [&](QProcess& child) {
        child.setStandardInputFile(camera);
        child.start(QStandardPaths::findExecutable("sleep"), {"60"});
        return child.waitForStarted();
    };

    {
        QProcess child;
        ASSERT_TRUE(holdCamera(child));
        EXPECT_TRUE(waitUntil([&] { return watcher.isOn(); }));
        child.kill();
        // Waiting reaps the child, so its /proc entry is gone and the camera has no holder left.
        child.waitForFinished();
        EXPECT_TRUE(waitUntil([&] { return !watcher.isOn(); }));
    }

    ASSERT_TRUE(QFile::remove(camera));
    // The removal has to be noticed before the file is put back; a quick swap could pass unseen
    // and the test would prove nothing.
    EXPECT_TRUE(waitUntil([&] { return watcher.watched().empty(); }));
    fixture.addDevice("video0");
    EXPECT_TRUE(waitUntil([&] { return watcher.watched() == std::set<uint32_t>{0}; }));

    QProcess child;
    ASSERT_TRUE(holdCamera(child));
    EXPECT_TRUE(waitUntil([&] { return watcher.isOn(); })) << "the camera that came back is watched again";
    child.kill();
    child.waitForFinished();
    EXPECT_TRUE(waitUntil([&] { return !watcher.isOn(); }));
}

TEST(LinuxActivity, SoundComesFromRunningAlsaSubstreams)
{
    ProcFixture fixture;
    FakeClock clock;
    LinuxActivity activity(clock, fixtureRoots(fixture));

    std::vector<Activity::AudioClient> clients = activity.audioClients();
    // Sorted by pid so that the comparison does not depend on the order in which the substreams
    // are read.
    std::sort(clients.begin(), clients.end(), [](const auto& a, const auto& b) { return a.pid < b.pid; });
    // Prepared, paused, overrun and closed substreams are not playing; the card's alias is not read twice.
    const std::vector<Activity::AudioClient> expected = {
        {1234, true, false}, {2345, false, true}, {4242, true, false}};
    EXPECT_EQ(clients, expected);
    // One flag of the two is enough to make a process busy, so all three pids are in the set.
    EXPECT_EQ(AudioActivity(activity).busyPIDs(), (QSet<int32_t>{1234, 2345, 4242}));
}

TEST(LinuxActivity, NoSoundSystemGivesNoProcess)
{
    ProcFixture fixture;
    FakeClock clock;
    // The sound folder does not exist here, which has to give an empty list and no failure.
    LinuxActivity activity(clock, {fixture.proc(), fixture.dev(), fixture.dir.filePath("none"), ":987", nullptr});
    EXPECT_TRUE(activity.audioClients().empty());
}

TEST(LinuxActivity, ProcessesCarryOwnerNameAndStartTime)
{
    ProcFixture fixture;
    const uint32_t me = getuid();
    fixture.addProcess(40, "backupd", me, 500);
    fixture.addProcess(41, "backupd", me + 1, 510);
    fixture.addProcess(42, "Backupd", me, 520);
    fixture.addProcess(43, "a) b (c", me, 530); // parentheses in the name itself
    QDir().mkpath(fixture.proc() + "/44");        // vanished while listed
    fixture.addProcess(45, "backupd", me, 540);

    FakeClock clock;
    LinuxActivity activity(clock, fixtureRoots(fixture));
    // Start times in the fixture are in clock ticks. At 100 ticks a second one tick is 10000000
    // ns, so 500 becomes 5 seconds after boot.
    const uint64_t tick = 1'000'000'000ull / uint64_t(sysconf(_SC_CLK_TCK));
    // Pid 41 has the right name but another owner, and 42 differs in case, so only 40 and 45
    // match.
    const std::vector<ProcessFinder::Match> expected = {{40, 500 * tick}, {45, 540 * tick}};
    EXPECT_EQ(ProcessFinder(activity).pids({"backupd"}), expected);
    EXPECT_EQ(ProcessFinder(activity).pids({"a) b (c"}), (std::vector<ProcessFinder::Match>{{43, 530 * tick}}));

    const std::vector<Activity::ProcessEntry> all = activity.processes();
    // Five of the six folders: 44 is empty and dropped, while 41 is listed although the finder
    // leaves it out.
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[1], (Activity::ProcessEntry{41, me + 1, "backupd", 510 * tick}));
}

// Real processes started under a name of our own: the user's is found with its start time; one run
// by another user (possible only when the tests run as root) is listed but never found.
TEST(LinuxActivity, FindsARealProcessByNameButNotAnotherUsersOne)
{
    QTemporaryDir bin;
    // A temporary folder is open to its owner only, and the other user below has to be able to run
    // the program in it.
    ASSERT_TRUE(QFile::setPermissions(bin.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                      QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup |
                                                      QFile::ExeGroup));
    // The pid makes the name unique to this run, and it stays under the 15 characters the kernel
    // keeps of a command name.
    const QString name = "svl" + QString::number(getpid());
    const QString program = bin.filePath(name);
    ASSERT_TRUE(QFile::copy(QStandardPaths::findExecutable("sleep"), program));

    const uint64_t before = bootTimeNs();
    QProcess mine;
    mine.start(program, {"60"});
    ASSERT_TRUE(mine.waitForStarted());
    const uint64_t after = bootTimeNs();

    QProcess theirs;
    const bool root = geteuid() == 0;
    if (root) {
        theirs.setChildProcessModifier([] {
            // The group goes first, because after setuid the process may no longer change it. On
            // failure _exit ends the forked child without running the test program's exit
            // handlers.
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(127);
        });
        theirs.start(program, {"60"});
        ASSERT_TRUE(theirs.waitForStarted());
    }

    FakeClock clock;
    LinuxActivity activity(clock, {"/proc", {}, {}, ":987", nullptr});
    ProcessFinder finder(activity);
    std::vector<ProcessFinder::Match> found;
    // The new process takes its name when its program starts, a moment after the fork.
    EXPECT_TRUE(waitUntil([&] {
        found = finder.pids({name});
        return !found.empty();
    }));
    // Still one when run as root, although a second process with the same name is then running
    // under another user.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].pid, mine.processId());
    const uint64_t tick = 1'000'000'000ull / uint64_t(sysconf(_SC_CLK_TCK));
    // The kernel's value is cut to whole ticks and can lie just before the real start. With 10 ms
    // ticks, a start at 12.348 s reads 12.34, which is less than a before of 12.347; adding a tick
    // gives 12.35.
    EXPECT_GE(found[0].startTime + tick, before);
    EXPECT_LE(found[0].startTime, after);
    EXPECT_TRUE(finder.pids({name.toUpper()}).empty());

    if (root) {
        bool listed = false;
        for (const Activity::ProcessEntry& e : activity.processes())
            listed = listed || (e.pid == theirs.processId() && e.uid == 65534);
        EXPECT_TRUE(listed);
        theirs.kill();
        theirs.waitForFinished();
    }
    mine.kill();
    mine.waitForFinished();
    // Comes last because it leaves the function: the checks above have run and the child is
    // reaped.
    if (!root)
        GTEST_SKIP() << "another user's process can only be started by root; the fixture test covers it";
}

TEST(LinuxActivity, WithoutAnXServerEveryAppCountsAsResponsive)
{
    ProcFixture fixture;
    FakeClock clock;
    LinuxActivity activity(clock, fixtureRoots(fixture));
    EXPECT_EQ(activity.isAppUnresponsive(getpid()), std::nullopt);
    // No answer from the activity is taken as not hanging.
    EXPECT_FALSE(HangDetector(activity).isUnresponsive(getpid()));
}

} // namespace
