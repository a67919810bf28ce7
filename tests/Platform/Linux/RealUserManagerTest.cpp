// The slowing and the startup switches against a real systemd user manager of a test user (started by
// tests/support/user-manager), through the app's own classes. Where the machine can't run one, each
// test says why in one line and is skipped: none passes without having talked to the real manager.
#include "Stores/AppThrottler.h"
#include "Stores/BackgroundPauser.h"
#include "Stores/HistoryStore.h"
#include "Stores/StartupStore.h"
#include "Stores/ToastCenter.h"
#include "FakeActivity.h"
#include "FakeCallApps.h"
#include "FakeProcessControl.h"
#include "MonitorRig.h"
#include "Platform/Linux/Services/LinuxStartupItems.h"
#include "Platform/Linux/Processes/ProcessWalk.h"
#include "Platform/Linux/Processes/SystemdSlowing.h"
#include "RealUserManager.h"
#include "System/AudioActivity.h"
#include "System/CameraWatcher.h"
#include "System/LoginItem.h"
#include "TempAppFiles.h"
#include "TestPaths.h"
#include "WaitUntil.h"
#include "WeightCalls.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Outcome = Slowing::Outcome;
const QString systemd1 = QStringLiteral("org.freedesktop.systemd1");

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(text);
}

// A process as the app keys it: its pid and its start time, from the real /proc.
std::optional<ProcessKey> keyOf(int pid)
{
    const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    bool ok = false;
    const uint64_t ticks = fields.value(19).toULongLong(&ok); // field 22, counted from the state (3)
    return ok ? std::optional<ProcessKey>(ProcessKey{pid, ticks * ProcessWalk::nsPerTick()}) : std::nullopt;
}

// A busy scope of the test user, named as the desktop names the scope of an app it launches.
struct Scope {
    QString unit;
    QString group;
    QString invocation;
    int pid = 0;
};

class RealUserManagerTest : public ::testing::Test {
protected:
    std::unique_ptr<RealUserManager> manager;
    QTemporaryDir kernel; // the kernel's files as the app's classes read them, where the machine can't show them

    void SetUp() override
    {
        manager = std::make_unique<RealUserManager>(QStringLiteral(SORVEL_SOURCE_DIR "/tests/support/user-manager"));
        if (!manager->isRunning())
            GTEST_SKIP() << "no real systemd user manager here: " << manager->unavailable().toStdString();
    }
    void TearDown() override
    {
        if (manager) {
            QString left;
            EXPECT_TRUE(manager->stop(&left)) << left.toStdString();
        }
    }

    QString cgroupRoot() const { return manager->value(QStringLiteral("CGROUP_ROOT")); }

    std::optional<Scope> startBusyScope(const QString& unit)
    {
        manager->spawn({"systemd-run", "--user", "--scope", "--quiet", "--unit=" + unit, "sh", "-c", "while :; do :; done"});
        Scope scope{unit, {}, {}, 0};
        const bool up = waitUntil([&] {
            scope.invocation = manager->property(unit, QStringLiteral("InvocationID"));
            scope.group = manager->property(unit, QStringLiteral("ControlGroup"));
            const QList<QByteArray> pids = readFile(cgroupRoot() + scope.group + "/cgroup.procs").split('\n');
            scope.pid = pids.value(0).toInt();
            return !scope.invocation.isEmpty() && !scope.group.isEmpty() && scope.pid > 0;
        }, 20000);
        return up ? std::optional(scope) : std::nullopt;
    }
    void setWeight(const QString& unit, std::optional<uint64_t> weight)
    {
        const QString value = weight ? QString::number(*weight) : QStringLiteral("");
        ASSERT_EQ(manager->run({"systemctl", "--user", "set-property", "--runtime", unit, "CPUWeight=" + value}).code, 0);
    }
    static QString shown(std::optional<uint64_t> weight) { return weight ? QString::number(*weight) : QStringLiteral("[not set]"); }

    // What the kernel shows of the scope to the app's classes. Where the unified hierarchy has the cpu
    // controller delegated, the real files. Otherwise (a hybrid machine keeps cpu on cgroup v1, and the
    // real files say "unavailable") a copy in which the scope's process sits on the unified hierarchy
    // alone, with cpu delegated, and cpu.weight reads as the kernel would once the weight is in force;
    // `applies` false: a kernel that never applies the weight.
    SystemdSlowing::Roots kernelView(const Scope& scope, bool applies)
    {
        const bool delegated = QFile::exists(cgroupRoot() + scope.group + "/cpu.weight");
        if (applies && delegated)
            return {QStringLiteral("/proc"), cgroupRoot()};
        const QString proc = kernel.filePath(QStringLiteral("proc/%1/").arg(scope.pid));
        writeFile(proc + "stat", readFile(QStringLiteral("/proc/%1/stat").arg(scope.pid)));
        writeFile(proc + "cgroup", "0::" + scope.group.toUtf8() + "\n");
        const QString cgroup = kernel.filePath(QStringLiteral("cgroup"));
        writeFile(cgroup + manager->value(QStringLiteral("GROUP")) + "/cgroup.controllers", "cpu memory pids\n");
        QFile::remove(cgroup + scope.group + "/cpu.weight");
        if (applies)
            writeFile(cgroup + scope.group + "/cpu.weight", QByteArray::number(SystemdSlowing::slowWeight) + "\n");
        return {kernel.filePath(QStringLiteral("proc")), cgroup};
    }

    QObject context;
    std::pair<std::optional<Slowing::Record>, Outcome> prepare(SystemdSlowing& slowing, const ProcessKey& key)
    {
        std::optional<std::pair<std::optional<Slowing::Record>, Outcome>> answer;
        slowing.prepare(key, &context, [&](std::optional<Slowing::Record> r, Outcome o) { answer.emplace(r, o); });
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }));
        return answer.value_or(std::pair{std::nullopt, Outcome::failed});
    }
    template <typename Call>
    Outcome answerOf(Call call)
    {
        std::optional<Outcome> answer;
        call([&](Outcome o) { answer = o; });
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }));
        return answer.value_or(Outcome::unavailable);
    }
};

} // namespace

TEST_F(RealUserManagerTest, ThreeStartsAndStopsLeaveNothingBehind)
{
    // The mounts the manager's namespace makes, had they leaked here.
    const auto managerMounts = [] {
        QList<QByteArray> lines;
        for (const QByteArray& line : readFile(QStringLiteral("/proc/self/mountinfo")).split('\n'))
            if (line.contains("sorvel-user-manager") || line.contains(" /run/systemd ") || line.contains(" /etc/systemd/user ")
                || line.contains(" /etc/dbus-1/session.d "))
                lines.append(line);
        return lines;
    };
    const QList<QByteArray> mountsBefore = managerMounts();
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        if (cycle > 0) {
            ASSERT_TRUE(manager->start()) << manager->unavailable().toStdString();
        }
        const int pid = manager->value(QStringLiteral("PID")).toInt();
        const uint uid = manager->value(QStringLiteral("UID")).toUInt();
        const QString slice = cgroupRoot() + QStringLiteral("/user.slice/user-%1.slice").arg(uid);
        const QString runtime = manager->value(QStringLiteral("RUNTIME"));

        // It answers on its bus, and runs a scope of the user's.
        QDBusMessage version = QDBusMessage::createMethodCall(systemd1, "/org/freedesktop/systemd1",
                                                              "org.freedesktop.DBus.Properties", "Get");
        version << QStringLiteral("org.freedesktop.systemd1.Manager") << QStringLiteral("Version");
        const QDBusMessage reply = manager->bus().call(version, QDBus::Block, 5000);
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        EXPECT_FALSE(qvariant_cast<QDBusVariant>(reply.arguments().value(0)).variant().toString().isEmpty());
        const auto scope = startBusyScope(QStringLiteral("app-sorvel-cycle.scope"));
        ASSERT_TRUE(scope);
        EXPECT_TRUE(QDir(slice).exists());

        QString left;
        EXPECT_TRUE(manager->stop(&left)) << left.toStdString();
        EXPECT_NE(::kill(pid, 0), 0) << "the manager ended";
        EXPECT_NE(::kill(scope->pid, 0), 0) << "the scope's process ended";
        EXPECT_FALSE(QDir(slice).exists()) << "its control groups are gone";
        EXPECT_FALSE(QDir(runtime).exists()) << "its run-time folder is gone";
        EXPECT_EQ(managerMounts(), mountsBefore) << "nothing mounted here";
        for (const QString& name : QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs)) {
            struct stat info {};
            if (::stat(QStringLiteral("/proc/%1").arg(name).toLocal8Bit().constData(), &info) == 0) {
                EXPECT_NE(info.st_uid, uid) << "a process of the test user is left: " << name.toStdString();
            }
        }
    }
}

// The slowing's manager side, for real: the weight set at run time through SetUnitProperties and the
// one read before given back exactly ("[not set]" is none). A kernel that does not apply the weight
// gets the weight read before back at once (the slow fails), as on this kind of hybrid machine.
TEST_F(RealUserManagerTest, SlowingSetsTheWeightAtRunTimeAndGivesBackTheOneReadBefore)
{
    const auto scope = startBusyScope(QStringLiteral("app-sorvel-busy.scope"));
    ASSERT_TRUE(scope);
    const auto key = keyOf(scope->pid);
    ASSERT_TRUE(key);

    const struct {
        std::optional<uint64_t> before;
        bool kernelApplies;
    } rows[] = {{std::nullopt, true}, {5, true}, {std::nullopt, false}, {5, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(shown(row.before).toStdString() + (row.kernelApplies ? ", applied" : ", not applied"));
        setWeight(scope->unit, row.before);
        SystemdSlowing slowing(manager->bus(), systemd1, kernelView(*scope, row.kernelApplies));
        const auto [record, prepared] = prepare(slowing, *key);
        ASSERT_EQ(prepared, Outcome::done);
        ASSERT_TRUE(record);
        EXPECT_EQ(*record, (Slowing::Record{scope->unit, scope->invocation, row.before}));

        const Outcome slowed = answerOf([&](auto done) { slowing.slow(*record, &context, done); });
        if (!row.kernelApplies) {
            EXPECT_EQ(slowed, Outcome::failed);
            EXPECT_EQ(manager->property(scope->unit, "CPUWeight"), shown(row.before)) << "put back at once";
            continue;
        }
        EXPECT_EQ(slowed, Outcome::done);
        EXPECT_EQ(manager->property(scope->unit, "CPUWeight"), "1");
        // At run time: the manager keeps it beneath its run-time folder, nothing in the user's home.
        const QString dropIn = "/systemd/" + QStringLiteral("%1/") + scope->unit + ".d/50-CPUWeight.conf";
        const QString runtime = manager->value("RUNTIME");
        EXPECT_TRUE(QFile::exists(runtime + dropIn.arg("transient")) || QFile::exists(runtime + dropIn.arg("user.control")));
        EXPECT_FALSE(QFile::exists(manager->value("HOME") + "/.config" + dropIn.arg("user.control")));

        EXPECT_EQ(answerOf([&](auto done) { slowing.giveBack(*record, &context, done); }), Outcome::done);
        EXPECT_EQ(manager->property(scope->unit, "CPUWeight"), shown(row.before));
    }

    // On the real files of a hybrid machine the app's classes see no unified cpu controller: nothing to
    // slow, and nothing asked of the manager.
    if (!QFile::exists(cgroupRoot() + scope->group + "/cpu.weight")) {
        SystemdSlowing real(manager->bus(), systemd1, {QStringLiteral("/proc"), cgroupRoot()});
        EXPECT_EQ(prepare(real, *key).second, Outcome::unavailable);
    }

    // The scope started again under the same name is another run: the old record changes nothing.
    SystemdSlowing slowing(manager->bus(), systemd1, kernelView(*scope, true));
    setWeight(scope->unit, 5);
    const auto [record, prepared] = prepare(slowing, *key);
    ASSERT_TRUE(record);
    ASSERT_EQ(answerOf([&](auto done) { slowing.slow(*record, &context, done); }), Outcome::done);
    ASSERT_EQ(manager->run({"systemctl", "--user", "stop", scope->unit}).code, 0);
    const auto again = startBusyScope(scope->unit);
    ASSERT_TRUE(again);
    ASSERT_NE(again->invocation, scope->invocation);
    setWeight(again->unit, 7);
    EXPECT_EQ(answerOf([&](auto done) { slowing.giveBack(*record, &context, done); }), Outcome::done);
    EXPECT_EQ(manager->property(again->unit, "CPUWeight"), "7");
}

// The app slows a busy background app through the manager, then ends the way a kill does: nothing
// runs on the way out. The next launch finds what it stored and gives the weight read before back.
TEST_F(RealUserManagerTest, ARunKilledWhileSlowingIsRepairedAtTheNextLaunch)
{
    const auto scope = startBusyScope(QStringLiteral("app-sorvel-app.scope"));
    ASSERT_TRUE(scope);
    const auto key = keyOf(scope->pid);
    ASSERT_TRUE(key);
    setWeight(scope->unit, 5);
    SystemdSlowing slowing(manager->bus(), systemd1, kernelView(*scope, true));

    FakeClock clock;
    FakeTimers timers{clock};
    MonitorRig rig{clock};
    TempAppFiles files;
    HistoryStore history{files, clock, false};
    FakeActivity activity;
    AudioActivity audio{activity};
    CameraWatcher camera{activity};
    FakeProcessControl processes;
    BackgroundPauser pauser{rig.defaults, history, processes, clock, timers};
    FakeCallApps callApps;
    const auto launch = [&] {
        auto throttler = std::make_unique<AppThrottler>(
            AppThrottler::Services{rig.defaults, history, slowing, audio, camera, pauser, rig.apps, callApps, clock, timers});
        throttler->watch(rig.monitor, rig.preferences);
        return throttler;
    };

    auto throttler = launch();
    AppUsage busy;
    busy.id = key->pid;
    busy.startTime = key->start;
    busy.name = QStringLiteral("Busy");
    busy.bundleID = QStringLiteral("org.example.Busy");
    busy.cpu = 90;
    busy.pids = {key->pid};
    busy.starts = {key->start};
    RunningApplication running;
    running.pid = key->pid;
    running.startTime = key->start;
    running.bundleID = busy.bundleID;
    busy.runningApp = running;
    for (int i = 0; i < 2; ++i) {
        SystemSnapshot snapshot;
        snapshot.date = clock.now();
        snapshot.state = MachineState::loaded;
        snapshot.apps = {busy};
        throttler->observe(snapshot);
        clock.advance(1);
    }
    ASSERT_TRUE(waitUntil([&] { return throttler->throttled().contains(key->pid); }, 20000));
    EXPECT_EQ(manager->property(scope->unit, "CPUWeight"), "1");

    throttler.reset();
    EXPECT_EQ(manager->property(scope->unit, "CPUWeight"), "1") << "nothing given back on the way out";
    throttler = launch();
    EXPECT_TRUE(waitUntil([&] { return manager->property(scope->unit, "CPUWeight") == "5"; }, 20000));
    EXPECT_TRUE(throttler->throttled().empty());
    EXPECT_FALSE(rig.defaults.contains(AppThrottler::throttledKey));
}

// What the manager takes as a weight, row by row, is what the stand-in takes (its own test runs the
// same rows).
TEST_F(RealUserManagerTest, TakesTheWeightOnlyAsAnUnsigned64BitNumber)
{
    const auto scope = startBusyScope(QStringLiteral("app-sorvel-types.scope"));
    ASSERT_TRUE(scope);
    for (const WeightTypeRow& row : weightTypeRows) {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(setWeightAs(manager->bus(), systemd1, scope->unit, row.weight), QString::fromLatin1(row.error));
    }
}

// A unit of the user's own and one the administrator enables for everyone, switched off from the
// startup list and back on by the journal's undo: `systemctl --user is-enabled` agrees at each step.
TEST_F(RealUserManagerTest, StartupSwitchesAgreeWithTheManagerAndComeBackByUndo)
{
    const QString home = manager->value("HOME");
    const QString configDirs = manager->value("CONFIG_DIRS");
    const QByteArray unitText = "[Unit]\nDescription=Outil de test\n\n[Service]\nExecStart=/bin/true\n\n"
                                "[Install]\nWantedBy=default.target\n";
    writeFile(home + "/.config/systemd/user/sorvel-mine.service", unitText);
    ASSERT_EQ(manager->root({"chown", "-R", manager->value("UID") + ":" + manager->value("GID"), home + "/.config"}).code, 0);
    ASSERT_EQ(manager->run({"systemctl", "--user", "enable", "sorvel-mine.service"}).code, 0);
    // The administrator's: the unit in the configuration folders, its link in /etc/systemd/user.
    const QString adminUnit = configDirs + "/systemd/user/sorvel-admin.service";
    writeFile(adminUnit, unitText);
    QDir().mkpath(manager->value("ADMIN_UNITS") + "/default.target.wants");
    ASSERT_TRUE(QFile::link(adminUnit, manager->value("ADMIN_UNITS") + "/default.target.wants/sorvel-admin.service"));
    ASSERT_EQ(manager->run({"systemctl", "--user", "daemon-reload"}).code, 0);
    const auto isEnabled = [&](const QString& unit) {
        return QString::fromUtf8(manager->run({"systemctl", "--user", "is-enabled", unit}).out).trimmed();
    };
    ASSERT_EQ(isEnabled("sorvel-mine.service"), "enabled");
    ASSERT_EQ(isEnabled("sorvel-admin.service"), "enabled");

    LinuxStartupItems::Roots roots;
    roots.configHome = home + "/.config";
    roots.configDirs = {configDirs};
    roots.dataHome = home + "/.local/share";
    roots.dataDirs = {roots.dataHome};
    roots.executable = QCoreApplication::applicationFilePath();
    roots.distributionUnitDirs = {"/usr/lib/systemd/user", "/usr/share/systemd/user", "/lib/systemd/user"};
    roots.runtimeUnitDirs = {"/run", manager->value("RUNTIME")};
    roots.units.emplace(manager->bus(), systemd1, 5000);
    LinuxStartupItems items(roots);
    LoginItem loginItem(items);
    FakeClock clock;
    FakeTimers timers{clock};
    MonitorRig rig{clock};
    TempAppFiles files;
    HistoryStore history{files, clock, false};
    StartupStore store({items, loginItem, rig.monitor, rig.protection, rig.apps, rig.defaults, history, clock});
    history.setUndoHandler(store);
    const auto idle = [&] { return waitUntil([&] { return !store.isLoading() && store.busy().isEmpty(); }, 30000); };
    const auto entryOf = [&](const QString& unit) -> std::optional<StartupEntry> {
        for (const StartupEntry& e : store.entries())
            if (e.id.contains(unit))
                return e;
        return std::nullopt;
    };

    store.load();
    ASSERT_TRUE(idle());
    const struct {
        const char* unit;
        const char* off;
    } rows[] = {{"sorvel-mine.service", "disabled"}, {"sorvel-admin.service", "masked"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.unit);
        const auto entry = entryOf(row.unit);
        ASSERT_TRUE(entry);
        EXPECT_TRUE(entry->enabled);
        store.setEnabled(*entry, false);
        ASSERT_TRUE(idle());
        EXPECT_EQ(isEnabled(row.unit), row.off);
        ASSERT_FALSE(history.entries().empty());
        ASSERT_TRUE(history.entries().front().undo);

        ToastCenter toasts{timers};
        history.undo(history.entries().front(), &toasts);
        ASSERT_TRUE(waitUntil([&] { return history.entries().front().undone; }, 30000));
        ASSERT_TRUE(idle());
        EXPECT_EQ(isEnabled(row.unit), "enabled");
        EXPECT_FALSE(QFileInfo(home + "/.config/systemd/user/" + row.unit).symLinkTarget() == "/dev/null") << "unmasked";
    }
}
