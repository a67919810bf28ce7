/*
 * Checks which process answers for another, as ResponsibleProcess works it out from a recorded
 * /proc and cgroup tree. Tests that change the tree do so on a FixtureCopy, which leaves the
 * shared fixture as it was. A round is opened with beginRound before responsibleFor is asked, and
 * note can hand over a process's stat first; answers may be kept from one round to the next. The
 * last test needs no tree: it checks the text helpers that find a cgroup path and the app unit
 * within it.
 */
#include "Platform/Linux/ResponsibleProcess.h"

#include "FixtureCopy.h"

#include <gtest/gtest.h>

namespace {

const QString tree = QStringLiteral(SORVEL_FIXTURES "/linux-procs/");
const QByteArray userApps = "/user.slice/user-1000.slice/user@1000.service/app.slice/";

// The root must end in a slash, because "proc" and "sys/fs/cgroup" are appended to it directly.
ResponsibleProcess onTree(const QString& root)
{
    return ResponsibleProcess(root + "proc", root + "sys/fs/cgroup");
}

} // namespace

TEST(ResponsibleProcessTest, OwnersInTheCapturedTree)
{
    struct Row {
        const char* what;
        int32_t pid;
        std::optional<int32_t> owner;
    };
    // An empty owner stands for two cases alike: a process that answers for itself, such as 1200,
    // and one that cannot be read, such as 9999. The search also stops below the user's manager:
    // the shell 1500 leads to the terminal 1400, not on to 900.
    const Row rows[] = {
        {"a content process of an app scope", 1250, 1200},
        {"the main process of its own scope", 1200, std::nullopt},
        {"the oldest of an app service, though its pid is higher", 310, 4100},
        {"that main process", 4100, std::nullopt},
        {"a command in a terminal tab", 1600, 1400},
        {"the shell of a terminal tab", 1500, 1400},
        {"the terminal, just below the user's manager", 1400, std::nullopt},
        {"the user's manager", 900, std::nullopt},
        {"a command in a remote login", 2130, 2120},
        {"the login's session leader", 2120, std::nullopt},
        {"a daemon's helper in the daemon's session", 2110, 2100},
        {"a system daemon's job", 2200, 600},
        {"a system daemon", 600, std::nullopt},
        {"a kernel thread", 40, std::nullopt},
        {"pid 1", 1, std::nullopt},
        {"a process gone mid-read", 3100, std::nullopt},
        {"no such process", 9999, std::nullopt},
    };
    ResponsibleProcess responsible = onTree(tree);
    responsible.beginRound();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(responsible.responsibleFor(row.pid), row.owner);
    }
}

TEST(ResponsibleProcessTest, ReusedPidAndDeadOwnerAreNeverServedFromTheCache)
{
    FixtureCopy copy("linux-procs");
    ResponsibleProcess responsible = onTree(copy.path());
    responsible.beginRound();
    // These two answers fill the cache, so the second round has something outdated to reject.
    ASSERT_EQ(responsible.responsibleFor(1250), 1200);
    ASSERT_EQ(responsible.responsibleFor(1600), 1400);

    // pid 1250 now belongs to a new process in the remote login; 1200's scope loses it.
    copy.write("proc/1250/stat", statLine(1250, "less", 2120, 2120, 0, 0, 30000));
    copy.write("proc/1250/cgroup", "0::/user.slice/user-1000.slice/session-4.scope\n");
    // The terminal server ended: its tab's processes went up to the user's manager.
    copy.remove("proc/1400");
    // Nothing of 1600 itself changes here, so its cached answer has to be dropped because its
    // owner 1400 is gone. The new search ends at 1500, which now sits directly below the manager
    // 900.
    copy.write("proc/1500/stat", statLine(1500, "bash", 900, 1500, 20, 10, 3100));
    responsible.beginRound();
    EXPECT_EQ(responsible.responsibleFor(1250), 2120);
    EXPECT_EQ(responsible.responsibleFor(1600), 1500);
}

TEST(ResponsibleProcessTest, AppMainEndingHandsTheUnitToItsOldestSurvivor)
{
    FixtureCopy copy("linux-procs");
    const QString unit = "sys/fs/cgroup" + userApps + "app-org.example.Notes@autostart.service/cgroup.procs";
    copy.write(unit, "310\n4100\n500001\n"); // a pid listed but already gone is skipped
    ResponsibleProcess responsible = onTree(copy.path());
    responsible.beginRound();
    // Age decides, not the pid: 4100 started before 310 although its number is higher.
    ASSERT_EQ(responsible.responsibleFor(310), 4100);

    copy.remove("proc/4100");
    copy.write(unit, "310\n");
    responsible.beginRound();
    // 310 is now the oldest in the unit, and a process is not reported as its own owner, so the
    // answer is empty.
    EXPECT_EQ(responsible.responsibleFor(310), std::nullopt);
}

TEST(ResponsibleProcessTest, AnswersAreKeptPerPidAndStart)
{
    FixtureCopy copy("linux-procs");
    ResponsibleProcess responsible = onTree(copy.path());
    LinuxText::ProcessStat webContent;
    webContent.comm = "Web Content";
    webContent.ppid = 1200;
    webContent.session = 1200;
    // The start time is the same in both rounds. Pid 1250 together with start 5100 is what ties
    // the kept answer to this process.
    webContent.starttime = 5100;
    responsible.beginRound();
    responsible.note(1250, webContent);
    ASSERT_EQ(responsible.responsibleFor(1250), 1200);

    // Same process next round: the answer comes from the cache, its cgroup and stat are not read again.
    copy.remove("proc/1250/cgroup");
    copy.remove("proc/1250/stat");
    responsible.beginRound();
    responsible.note(1250, webContent);
    EXPECT_EQ(responsible.responsibleFor(1250), 1200);
}

TEST(ResponsibleProcessTest, CgroupTexts)
{
    struct Row {
        const char* text;
        std::optional<std::string_view> path;
        bool legacy;
    };
    // In the second text both usable lines give the same path, so it is the legacy flag that shows
    // the name=systemd line was chosen over the "0::" one. A text with neither line, such as the
    // memory controller alone, gives no path.
    const Row rows[] = {
        {"0::/user.slice/user-1000.slice/session-2.scope\n", "/user.slice/user-1000.slice/session-2.scope", false},
        {"12:pids:/user.slice\n1:name=systemd:/user.slice/app-x-1.scope\n0::/user.slice/app-x-1.scope\n",
         "/user.slice/app-x-1.scope", true},
        {"4:memory:/docker/abc\n", std::nullopt, false},
        {"", std::nullopt, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const auto cgroup = ResponsibleProcess::systemdCgroup(row.text);
        // A mismatch must end the test here, since row.path is dereferenced below whenever a
        // cgroup was found.
        ASSERT_EQ(cgroup.has_value(), row.path.has_value());
        if (cgroup) {
            EXPECT_EQ(cgroup->path, *row.path);
            EXPECT_EQ(cgroup->legacy, row.legacy);
        }
    }

    struct UnitRow {
        const char* path;
        std::optional<std::string_view> unit;
    };
    // The unit is the path up to and including an "app-" scope or service, so "/renderer" below a
    // scope is cut off. An "app-" slice does not count, nor does the vte-spawn scope inside one,
    // which is why terminal tabs have no app unit.
    const UnitRow units[] = {
        {"/user.slice/user-1000.slice/user@1000.service/app.slice/app-gnome-firefox-1200.scope",
         "/user.slice/user-1000.slice/user@1000.service/app.slice/app-gnome-firefox-1200.scope"},
        {"/u/app.slice/app-flatpak-org.Chat-77.scope/renderer", "/u/app.slice/app-flatpak-org.Chat-77.scope"},
        {"/u/app.slice/app-org.example.Notes@autostart.service", "/u/app.slice/app-org.example.Notes@autostart.service"},
        {"/u/app.slice/app-org.gnome.Terminal.slice/vte-spawn-5d2c.scope", std::nullopt},
        {"/u/app.slice", std::nullopt},
        {"/", std::nullopt},
    };
    for (const UnitRow& row : units) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(ResponsibleProcess::appUnit(row.path), row.unit);
    }
}
