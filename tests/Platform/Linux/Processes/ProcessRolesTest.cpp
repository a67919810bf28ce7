/*
 * Checks how a Linux process gets the role and the name under which the user sees it. The control
 * group gives a place (app, user service, desktop, system or kernel), a table of known programs
 * gives familiar names, and systemd's managers give unit descriptions. The first tests take these
 * pieces one by one; a captured GNOME session then goes through the process table and
 * ProcessAttribution down to the final rows. The last two work on private message buses and on a
 * real test desktop.
 */
#include "TestPaths.h"
#include "Platform/Linux/Processes/DesktopComponents.h"
#include "Platform/Linux/Processes/LinuxProcessTable.h"
#include "Platform/Linux/Processes/ProcessRoles.h"
#include "System/ProcessAttribution.h"

#include "FakeSystemdManager.h"
#include "PrivateBus.h"
#include "PrivateDesktop.h"
#include "WaitUntil.h"

#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using Kind = ProcessRoles::Place::Kind;
const std::string user = "/user.slice/user-1000.slice/user@1000.service";

} // namespace

// A place holds its kind, the unit's name and whether the unit belongs to the user's own manager.
// The name is filled in for services outside the app kind; scopes and apps leave it empty.
TEST(ProcessRolesTest, PlacesFromTheControlGroup)
{
    struct Row {
        const char* what;
        std::string cgroup;
        int32_t pid;
        int32_t ppid;
        std::optional<uint32_t> uid;
        ProcessRoles::Place place;
    };
    // The default place at the end of the table means that the group decides nothing. In the root
    // group "/" only kthreadd (pid 2) and a child of pid 2 count as kernel; pid 14, whose parent
    // is 1, stays undecided. A slice of user 1001 is a system place when the process also runs as
    // 1001, but undecided when its uid is 1000.
    const Row rows[] = {
        {"an app scope", user + "/app.slice/app-gnome-firefox\\x2desr-1200.scope", 1200, 900, 1000, {Kind::app, {}, true}},
        {"an app service", user + "/app.slice/app-org.gnome.Evolution-alarm-notify@autostart.service", 5, 900, 1000,
         {Kind::app, {}, true}},
        {"a shell in a terminal's slice", user + "/app.slice/app-org.gnome.Terminal.slice/vte-spawn-5f2c.scope", 6, 5,
         1000, {Kind::app, {}, true}},
        {"a snap", user + "/app.slice/snap.firefox.firefox-9f2c.scope", 7, 900, 1000, {Kind::app, {}, true}},
        {"a user service", user + "/app.slice/gvfs-daemon.service", 8, 900, 1000,
         {Kind::userService, "gvfs-daemon.service", true}},
        {"the user's manager", user + "/init.scope", 900, 1, 1000, {Kind::userService, {}, true}},
        {"the desktop's slice", user + "/session.slice/org.gnome.Shell@wayland.service", 9, 900, 1000,
         {Kind::desktop, "org.gnome.Shell@wayland.service", true}},
        {"the login session", "/user.slice/user-1000.slice/session-2.scope", 10, 1, 1000, {Kind::desktop, {}, false}},
        {"a system service", "/system.slice/system-getty.slice/getty@tty1.service", 11, 1, 0,
         {Kind::system, "getty@tty1.service", false}},
        {"the system's manager", "/init.scope", 1, 0, 0, {Kind::system, {}, false}},
        {"our own process in the system's units", "/system.slice/cron.service", 12, 1, 1000,
         {Kind::system, "cron.service", false}},
        {"another user's app", "/user.slice/user-1001.slice/user@1001.service/app.slice/app-x.scope", 13, 1, 1001,
         {Kind::system, {}, false}},
        {"kthreadd", "/", 2, 0, 0, {Kind::kernel, {}, false}},
        {"a kernel thread", "/", 40, 2, 0, {Kind::kernel, {}, false}},
        {"the root group of a container", "/", 14, 1, 1000, {}},
        {"no control group", "", 15, 1, 1000, {}},
        {"another user's slice seen as ours", "/user.slice/user-1001.slice/session-5.scope", 16, 1, 1000, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The last argument is the uid from whose side the places are judged, which is why
        // user-1001's app comes out as system and not as app.
        EXPECT_EQ(ProcessRoles::place(row.cgroup, row.pid, row.ppid, row.uid, 1000), row.place);
    }
}

TEST(ProcessRolesTest, ComponentsByProgramOrCutName)
{
    using Component = DesktopComponents::Component;
    EXPECT_EQ(DesktopComponents::find("Xwayland"), (Component{"Serveur d'affichage", ProcessRole::Kind::systemItem}));
    EXPECT_EQ(DesktopComponents::find("localsearch-3"),
              (Component{"Indexation des fichiers", ProcessRole::Kind::backgroundTask}));
    // The program has a name but no kind of its own, so a caller must be ready for an empty kind.
    EXPECT_EQ(DesktopComponents::find("dbus-daemon"), (Component{"Bus de messages", std::nullopt}));
    // Linux keeps 15 characters of a process name, and "tracker-miner-f" is exactly 15 long. The
    // flag says that the text is such a name, so it may match a longer program name by its
    // beginning; "Xway", with 4 characters, cannot have been cut.
    EXPECT_EQ(DesktopComponents::find("tracker-miner-f", true)->name, "Indexation des fichiers");
    EXPECT_FALSE(DesktopComponents::find("tracker-miner-f")) << "a program of that very name is another";
    EXPECT_FALSE(DesktopComponents::find("Xway", true)) << "only a name cut at the kernel's length is a cut";
    EXPECT_FALSE(DesktopComponents::find({}));
}

// A GNOME session captured as one user sees it: the desktop in session.slice and the login scope,
// services of the user's manager, an app with a helper, a terminal's shell, the system's services
// (whose programs the user cannot read), the kernel's threads and another user's shell.
TEST(ProcessRolesTest, AGnomeSessionMakesItsRows)
{
    // The table gets the walk from outside here, with its own proc root, and only the sys root as
    // a path. The null third argument goes with the bare names expected below for units such as
    // accounts-daemon.
    auto walk = std::make_shared<ProcessWalk>(QStringLiteral(SORVEL_FIXTURES "/gnome-session/proc"));
    LinuxProcessTable table(walk, QStringLiteral(SORVEL_FIXTURES "/gnome-session/sys"), nullptr, 1000);

    std::vector<ProcessSample> samples;
    std::map<int32_t, std::optional<ProcessRole>> roles;
    for (const ProcessRecord& record : table.read()) {
        ProcessSample sample;
        sample.pid = record.pid;
        // A record without an owner answers for itself, so the sample gets its own pid here.
        sample.responsiblePID = record.responsible.value_or(record.pid);
        sample.path = record.executablePath;
        sample.role = record.role;
        sample.cpu = 1;
        sample.memory = record.footprint;
        sample.startTime = record.start;
        // Kept by pid as well, so that a wrong role shows up before attribution merges processes
        // into rows.
        roles[record.pid] = sample.role;
        samples.push_back(sample);
    }
    using R = ProcessRole;
    const R::Kind task = R::Kind::backgroundTask;
    const R::Kind item = R::Kind::systemItem;
    // An empty role marks the processes left to the running apps: 1200 and 1250, and the
    // terminal's 1300 and 1310. The other user's shell, 1400, is a system item and not an app.
    const std::map<int32_t, std::optional<ProcessRole>> expected{
        {1, R{item, "Gestionnaire de services"}},
        {2, R{item, "Noyau"}},
        {40, R{item, "Noyau"}},
        {41, R{item, "Noyau"}},
        {300, R{item, "Journal du système"}},
        {310, R{item, "Réseau"}},
        {320, R{item, "accounts-daemon"}},
        {400, R{item, "Bus de messages"}},
        {900, R{task, "Gestionnaire de services"}},
        {950, R{item, "gdm-wayland-session"}},
        {960, R{item, "Session"}},
        {1000, R{item, "Bureau"}},
        {1010, R{item, "Serveur d'affichage"}},
        {1100, R{task, "Son"}},
        {1110, R{task, "Son"}},
        {1120, R{task, "Indexation des fichiers"}},
        {1130, R{item, "Bus de messages"}},
        {1140, R{task, "gvfsd"}},
        {1200, std::nullopt},
        {1250, std::nullopt},
        {1300, std::nullopt},
        {1310, std::nullopt},
        {1400, R{item, "bash"}},
    };
    EXPECT_EQ(roles, expected);

    ProcessAttribution::Context ctx;
    // A pid that is not in the captured tree, so no sample is taken for the application itself.
    ctx.ownPID = 99999;
    // Firefox is the only running app given. Pid 1250 joins its row through its owner, 1200, while
    // 1300 and 1310 have neither a role nor an app to go to.
    RunningApplication firefox;
    firefox.pid = 1200;
    firefox.bundleID = QStringLiteral("firefox-esr");
    firefox.localizedName = QStringLiteral("Firefox");
    ctx.runningApps = {firefox};
    const std::vector<AppUsage> rows = ProcessAttribution::attribute(samples, 16ull << 30, QDateTime::currentDateTimeUtc(),
                                                                     {}, ctx);
    // A set makes the order of the rows irrelevant, but the pids inside a row are a vector and
    // must come in ascending order.
    std::set<std::tuple<QString, AppUsage::Kind, std::vector<int32_t>>> found;
    for (const AppUsage& row : rows)
        found.insert({row.name, row.kind, row.pids});
    using K = AppUsage::Kind;
    // System and background rows are merged by name and kind together. The two "Gestionnaire de
    // services" stay apart because pid 1 is a system item and 900 a background task, while the
    // message buses 400 and 1130 agree in both and share a row. Of the 23 processes, 21 end up in
    // a row.
    const std::set<std::tuple<QString, AppUsage::Kind, std::vector<int32_t>>> wanted{
        {"Firefox", K::app, {1200, 1250}},
        {"Gestionnaire de services", K::system, {1}},
        {"Gestionnaire de services", K::background, {900}},
        {"Noyau", K::system, {2, 40, 41}},
        {"Journal du système", K::system, {300}},
        {"Réseau", K::system, {310}},
        {"accounts-daemon", K::system, {320}},
        {"Bus de messages", K::system, {400, 1130}},
        {"gdm-wayland-session", K::system, {950}},
        {"Session", K::system, {960}},
        {"Bureau", K::system, {1000}},
        {"Serveur d'affichage", K::system, {1010}},
        {"Son", K::background, {1100, 1110}},
        {"Indexation des fichiers", K::background, {1120}},
        {"gvfsd", K::background, {1140}},
        {"bash", K::system, {1400}},
    };
    EXPECT_EQ(found, wanted) << "the terminal and its shell belong to no running app here, so they make no row";
}

// The unit descriptions come from the managers' own answers, asked once per unit and from a worker,
// as the sampler asks them; the user's units from the user's manager, the system's from the system's.
TEST(ProcessRolesTest, UnitsDescribedByTheirManagers)
{
    QTemporaryDir dir;
    // Both managers register the same service name, which can have only one owner on a bus, so
    // each needs a bus of its own.
    PrivateBus userBus;
    PrivateBus systemBus;
    ASSERT_FALSE(userBus.address().isEmpty() || systemBus.address().isEmpty()) << "dbus-daemon could not be started";
    const QString service = QStringLiteral("org.freedesktop.systemd1");
    FakeSystemdManager user(service, dir.filePath("user"), userBus.address());
    FakeSystemdManager system(service, dir.filePath("system"), systemBus.address(), "-system");
    ASSERT_TRUE(user.isRegistered() && system.isRegistered());
    user.add("gvfs-daemon.service", "1", "/gvfs");
    user.units["gvfs-daemon.service"].description = "Virtual filesystem service";
    user.add("plain.service", "2", "/plain");
    user.units["plain.service"].description = "plain.service"; // no Description: the manager gives the name
    system.add("accounts-daemon.service", "3", "/accounts");
    system.units["accounts-daemon.service"].description = "Accounts Service";

    // Qt tells bus connections apart by name, so the two must differ.
    UnitDescriptions descriptions(userBus.connect("sorvel-descriptions-user"), systemBus.connect("sorvel-descriptions-system"));
    // Runs describe on a pool thread while this one waits. The reference to descriptions is sound
    // because ask does not return before the worker is done: if the wait times out the failure is
    // recorded, and result() still blocks until there is an answer.
    const auto ask = [&](const QString& unit, bool userUnit) {
        QFuture<std::optional<QString>> answer = QtConcurrent::run([&descriptions, unit, userUnit] {
            return descriptions.describe(unit, userUnit);
        });
        EXPECT_TRUE(waitUntil([&] { return answer.isFinished(); }));
        return answer.result();
    };
    EXPECT_EQ(ask("gvfs-daemon.service", true), "Virtual filesystem service");
    EXPECT_EQ(ask("gvfs-daemon.service", true), "Virtual filesystem service");
    EXPECT_EQ(ask("accounts-daemon.service", false), "Accounts Service");
    EXPECT_EQ(ask("accounts-daemon.service", true), std::nullopt) << "the user's manager has no such unit";
    // A description equal to the unit's own name says nothing new and counts as none.
    EXPECT_EQ(ask("plain.service", true), std::nullopt);
    EXPECT_EQ(ask("gone.service", true), std::nullopt);
    // Asked a second time on purpose: a missing answer has to be remembered as well, or the count
    // below would be 5.
    EXPECT_EQ(ask("gone.service", true), std::nullopt);
    const auto asked = [](const FakeSystemdManager& manager) {
        return std::count(manager.calls.begin(), manager.calls.end(), QStringLiteral("Get Description"));
    };
    // Six questions went to the user's manager about four units: gvfs-daemon, accounts-daemon,
    // plain and gone. Accounts-daemon counts once at each manager, so an answer from one is not
    // reused for the other.
    EXPECT_EQ(asked(user), 4) << "each unit once, an answer or its absence";
    EXPECT_EQ(asked(system), 1);
    // In systemd's object paths a character other than a letter or digit becomes an underscore and
    // its hexadecimal code, so "." turns into _2e and "@" into _40.
    EXPECT_EQ(UnitDescriptions::objectPath("org.gnome.Shell@wayland.service"),
              "/org/freedesktop/systemd1/unit/org_2egnome_2eShell_40wayland_2eservice");
}

// The desktop a test starts for itself, as this machine runs it (no systemd session around it): its X
// server, window manager and message bus are system items named as the user knows them.
TEST(ProcessRolesTest, TheTestDesktopsOwnProcessesAreSystemItems)
{
    // Desktop and bus are started before the table is read, since the single walk below must
    // already contain all three processes.
    PrivateDesktop desktop(QSize(640, 480), false);
    ASSERT_TRUE(desktop.isReady()) << desktop.failure().toStdString();
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    LinuxProcessTable table;
    const std::vector<ProcessRecord> walk = table.read();
    // A pid missing from the walk and a process without a role both give an empty result; either
    // one fails the comparison below, where a role is expected.
    const auto roleOf = [&walk](qint64 pid) -> std::optional<ProcessRole> {
        for (const ProcessRecord& record : walk)
            if (record.pid == pid)
                return record.role;
        return std::nullopt;
    };
    using R = ProcessRole;
    const struct {
        const char* what;
        qint64 pid;
        ProcessRole role;
    } rows[] = {
        {"Xvfb", desktop.serverPid(), R{R::Kind::systemItem, "Serveur d'affichage"}},
        {"openbox", desktop.windowManagerPid(), R{R::Kind::systemItem, "Bureau"}},
        {"dbus-daemon", bus.pid(), R{R::Kind::systemItem, "Bus de messages"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(roleOf(row.pid), std::optional(row.role));
    }
}
