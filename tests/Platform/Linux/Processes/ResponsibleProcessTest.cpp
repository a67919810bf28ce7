#include "TestPaths.h"
#include "Platform/Linux/Processes/ResponsibleProcess.h"
#include "Platform/Linux/Processes/SystemdCgroup.h"

#include "FixtureCopy.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

const QString tree = QStringLiteral(SORVEL_FIXTURES "/linux-procs/");
const QByteArray userApps = "/user.slice/user-1000.slice/user@1000.service/app.slice/";

// The owners on a tree, one walk a round; appMains plays the apps layer's match of each walk.
class OnTree {
public:
    explicit OnTree(const QString& root)
        : m_walk(root + "proc")
        , m_responsible(root + "sys/fs/cgroup")
    {
        m_walk.setAppMatcher([this](const ProcessWalk::Round&) { return appMains; });
    }

    std::vector<ProcessKey> appMains;

    void beginRound() { m_responsible.beginRound(m_walk.walk()); }
    std::optional<int32_t> responsibleFor(int32_t pid) { return m_responsible.responsibleFor(pid); }

private:
    ProcessWalk m_walk;
    ResponsibleProcess m_responsible;
};

// A process under the terminal's shell: the same control group, status and program as the shell's
// command, with another parent and start time.
void addProcess(const FixtureCopy& copy, int pid, int ppid, int start)
{
    const QString dir = QStringLiteral("proc/%1/").arg(pid);
    copy.write(dir + "stat", statLine(pid, "tool", ppid, 1500, 1, 1, start));
    QFile::copy(copy.path("proc/1600/status"), copy.path(dir + "status"));
    QFile::copy(copy.path("proc/1600/cgroup"), copy.path(dir + "cgroup"));
}

} // namespace

TEST(ResponsibleProcessTest, OwnersInTheCapturedTree)
{
    struct Row {
        const char* what;
        int32_t pid;
        std::optional<int32_t> owner;
    };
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
    OnTree responsible(tree);
    responsible.beginRound();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(responsible.responsibleFor(row.pid), row.owner);
    }
}

TEST(ResponsibleProcessTest, ReusedPidAndDeadOwnerAreNeverServedFromTheCache)
{
    FixtureCopy copy("linux-procs");
    OnTree responsible(copy.path());
    responsible.beginRound();
    ASSERT_EQ(responsible.responsibleFor(1250), 1200);
    ASSERT_EQ(responsible.responsibleFor(1600), 1400);

    // pid 1250 now belongs to a new process in the remote login; 1200's scope loses it.
    copy.write("proc/1250/stat", statLine(1250, "less", 2120, 2120, 0, 0, 30000));
    copy.write("proc/1250/cgroup", "0::/user.slice/user-1000.slice/session-4.scope\n");
    // The terminal server ended: its tab's processes went up to the user's manager.
    copy.remove("proc/1400");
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
    OnTree responsible(copy.path());
    responsible.beginRound();
    ASSERT_EQ(responsible.responsibleFor(310), 4100);

    copy.remove("proc/4100");
    copy.write(unit, "310\n");
    responsible.beginRound();
    EXPECT_EQ(responsible.responsibleFor(310), std::nullopt);
}

TEST(ResponsibleProcessTest, AnswersAreKeptPerPidAndStart)
{
    FixtureCopy copy("linux-procs");
    OnTree responsible(copy.path());
    responsible.beginRound();
    ASSERT_EQ(responsible.responsibleFor(1250), 1200);

    // Same process next round: its control group is not read again.
    copy.remove("proc/1250/cgroup");
    responsible.beginRound();
    EXPECT_EQ(responsible.responsibleFor(1250), 1200);
}

// Outside an app unit (an app started from a terminal, by a launcher that makes no unit, or on a
// desktop that makes none), the nearest app main among the ancestors owns a process.
TEST(ResponsibleProcessTest, ChildrenOfAnAppOutsideAnyUnitBelongToTheApp)
{
    FixtureCopy copy("linux-procs");
    addProcess(copy, 7000, 1500, 7000); // an app started from the terminal's shell
    addProcess(copy, 7010, 7000, 7010); // its two children
    addProcess(copy, 7020, 7000, 7020);
    addProcess(copy, 7030, 7010, 7030); // a grandchild
    addProcess(copy, 7100, 7000, 7100); // another app, started by the first
    addProcess(copy, 7110, 7100, 7110); // the second app's child
    addProcess(copy, 7200, 1500, 7200); // an app that will quit
    addProcess(copy, 7210, 7200, 7210); // and its child
    OnTree responsible(copy.path());
    responsible.appMains = {{7000, 7000}, {7100, 7100}, {7200, 7200}};
    responsible.beginRound();

    struct Row {
        const char* what;
        int32_t pid;
        std::optional<int32_t> owner;
    };
    const Row rows[] = {
        {"the app itself", 7000, std::nullopt},
        {"a child", 7010, 7000},
        {"the other child", 7020, 7000},
        {"a grandchild", 7030, 7000},
        {"an app started by an app keeps its own row", 7100, std::nullopt},
        {"that app's child", 7110, 7100},
        {"the terminal's own command, of no app", 1600, 1400},
        {"the shell", 1500, 1400},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(responsible.responsibleFor(row.pid), row.owner);
    }
    EXPECT_EQ(responsible.responsibleFor(7210), 7200);

    // The app quits; the user's manager takes its child in: an orphan owns itself, as any process
    // the system names no owner for.
    copy.remove("proc/7200");
    copy.write("proc/7210/stat", statLine(7210, "tool", 900, 1500, 1, 1, 7210));
    responsible.appMains = {{7000, 7000}, {7100, 7100}};
    responsible.beginRound();
    EXPECT_EQ(responsible.responsibleFor(7210), std::nullopt);
    EXPECT_EQ(responsible.responsibleFor(7030), 7000);

    // A pid the kernel gave to a new process is not the app it once was.
    copy.write("proc/7000/stat", statLine(7000, "tool", 1500, 1500, 1, 1, 9000));
    responsible.beginRound();
    EXPECT_EQ(responsible.responsibleFor(7010), 1400) << "the app is gone: the session rule";
}

TEST(ResponsibleProcessTest, CgroupTexts)
{
    struct Row {
        const char* text;
        std::optional<std::string_view> path;
        bool legacy;
    };
    const Row rows[] = {
        {"0::/user.slice/user-1000.slice/session-2.scope\n", "/user.slice/user-1000.slice/session-2.scope", false},
        {"12:pids:/user.slice\n1:name=systemd:/user.slice/app-x-1.scope\n0::/user.slice/app-x-1.scope\n",
         "/user.slice/app-x-1.scope", true},
        {"4:memory:/docker/abc\n", std::nullopt, false},
        {"", std::nullopt, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const auto cgroup = SystemdCgroup::in(row.text);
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
