/*
 * Drives SystemdSlowing against a fake systemd manager on a private bus, with a temporary folder
 * in place of /proc and the cgroup tree. A round goes through prepare, which turns a process into
 * a record of its unit, invocation and weight, then slow, which sets the weight to 1, then
 * giveBack, which restores the recorded weight. Answers come through callbacks, so the fixture's
 * helpers wait for each one before the test goes on. The fake logs the calls it gets, and the
 * tests compare that log to prove which requests were made and which were not.
 */
#include "Platform/Linux/Processes/SystemdSlowing.h"

#include "FakeSystemdManager.h"
#include "FixtureCopy.h"
#include "PrivateBus.h"
#include "Platform/Linux/Processes/ProcessWalk.h"
#include "WaitUntil.h"
#include "WeightCalls.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Outcome = Slowing::Outcome;
const QString manager = "/user.slice/user-1000.slice/user@1000.service";
const QString appGroup = manager + "/app.slice/app-org.example.Player-4242.scope";
const QString unit = "app-org.example.Player-4242.scope";

class SystemdSlowingTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order: slowing and the fake manager go while the bus and
    // the folder they use still exist.
    QTemporaryDir dir;
    PrivateBus bus;
    const QString service = QStringLiteral("org.freedesktop.systemd1");
    std::unique_ptr<FakeSystemdManager> systemd;
    std::unique_ptr<SystemdSlowing> slowing;
    QObject context;

    void SetUp() override
    {
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon could not be started";
        // The fake keeps cpu.weight files beneath the same cgroup folder that SystemdSlowing
        // reads, which is how a weight set over the bus becomes visible as the kernel's.
        systemd = std::make_unique<FakeSystemdManager>(service, dir.filePath("cgroup"), bus.address());
        ASSERT_TRUE(systemd->isRegistered());
        write("cgroup" + manager + "/cgroup.controllers", "cpuset cpu io memory pids\n");
        // Two processes share one unit, so a test can slow the same unit through either of them.
        process(500, 7000, appGroup);
        process(501, 7100, appGroup);
        process(600, 8000, manager + "/session.slice/org.gnome.Shell@x11.service"); // not an app unit
        // The 32 hex digits become 16 raw bytes here, while the record carries the invocation as
        // hex text.
        systemd->add(unit, QByteArray::fromHex("0123456789abcdef0123456789abcdef"), appGroup, 100);
        slowing = std::make_unique<SystemdSlowing>(bus.connect(QStringLiteral("sorvel-slowing-client")), service,
                                                   SystemdSlowing::Roots{dir.filePath("proc"), dir.filePath("cgroup")});
    }

    // Truncating lets a test replace a file set up earlier. A failed assert leaves only this
    // function, not the calling test.
    void write(const QString& relative, const QByteArray& text)
    {
        QDir().mkpath(QFileInfo(dir.filePath(relative)).path());
        QFile file(dir.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    // Writes both files that place a process: stat gives its state and start time, and the "0::"
    // line its group on the unified hierarchy. Calling it again for a pid puts a changed process
    // back.
    void process(int pid, int startTicks, const QString& cgroup)
    {
        write(QStringLiteral("proc/%1/stat").arg(pid), statLine(pid, "player", 1, 1, 10, 10, startTicks));
        write(QStringLiteral("proc/%1/cgroup").arg(pid), "0::" + cgroup.toUtf8() + "\n");
    }
    // The start time is kept in nanoseconds. At 100 ticks per second a tick is 10,000,000 ns, so
    // 7000 ticks become 70,000,000,000.
    static ProcessKey key(int pid, int startTicks) { return {pid, uint64_t(startTicks) * ProcessWalk::nsPerTick()}; }
    QByteArray weightFile() const
    {
        QFile file(dir.filePath("cgroup" + appGroup + "/cpu.weight"));
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
    }

    std::pair<std::optional<Slowing::Record>, Outcome> prepare(const ProcessKey& k)
    {
        // The outer optional tells whether the callback has run; the inner one may be empty in a
        // valid answer, when there is nothing to slow.
        std::optional<std::pair<std::optional<Slowing::Record>, Outcome>> answer;
        slowing->prepare(k, &context, [&](std::optional<Slowing::Record> r, Outcome o) { answer.emplace(r, o); });
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }));
        return answer.value_or(std::pair{std::nullopt, Outcome::failed});
    }
    Outcome slow(const Slowing::Record& r)
    {
        std::optional<Outcome> answer;
        slowing->slow(r, &context, [&](Outcome o) { answer = o; });
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }));
        // No test here expects unavailable from slow or giveBack, so a timeout can't pass for a
        // real answer.
        return answer.value_or(Outcome::unavailable);
    }
    Outcome giveBack(const Slowing::Record& r)
    {
        std::optional<Outcome> answer;
        slowing->giveBack(r, &context, [&](Outcome o) { answer = o; });
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }));
        return answer.value_or(Outcome::unavailable);
    }
};

} // namespace

TEST_F(SystemdSlowingTest, SlowsTheAppUnitAndGivesBackTheWeightReadBefore)
{
    const auto [record, outcome] = prepare(key(500, 7000));
    ASSERT_EQ(outcome, Outcome::done);
    ASSERT_TRUE(record);
    EXPECT_EQ(*record, (Slowing::Record{unit, "0123456789abcdef0123456789abcdef", 100}));
    EXPECT_EQ(systemd->calls, (std::vector<QString>{"GetUnit " + unit, "Get InvocationID", "GetAll"}));
    EXPECT_EQ(weightFile(), "100") << "reading changes nothing";

    systemd->calls.clear();
    EXPECT_EQ(slow(*record), Outcome::done);
    // slow looks up the unit and its invocation again before the Set, because the unit may have
    // been started anew since prepare.
    EXPECT_EQ(systemd->calls, (std::vector<QString>{"GetUnit " + unit, "Get InvocationID", "GetAll", "Set " + unit + " 1"}));
    EXPECT_EQ(weightFile(), "1");

    // Another process of the same unit: the first weight is kept, and no call is made.
    systemd->calls.clear();
    const auto [second, secondOutcome] = prepare(key(501, 7100));
    ASSERT_TRUE(second);
    // The unit's weight is 1 by now. A record holding that 1 would make a later give-back leave
    // the unit slowed.
    EXPECT_EQ(second->share, 100u);
    EXPECT_EQ(slow(*second), Outcome::done);
    // Only Set calls are counted, so lookups made by prepare or slow don't matter here.
    EXPECT_EQ(std::count_if(systemd->calls.begin(), systemd->calls.end(), [](const QString& c) { return c.startsWith("Set"); }), 0);

    systemd->calls.clear();
    // One give-back restores the unit although two processes were slowed: the weight belongs to
    // the unit, not to a process.
    EXPECT_EQ(giveBack(*record), Outcome::done);
    EXPECT_EQ(systemd->calls.back(), "Set " + unit + " 100");
    EXPECT_EQ(weightFile(), "100");

    // A unit that had no weight of its own gets "not set" back.
    systemd->units[unit].weight = std::numeric_limits<uint64_t>::max();
    const auto [unset, unsetOutcome] = prepare(key(500, 7000));
    ASSERT_TRUE(unset);
    // The largest 64-bit value is how systemd says "not set". It becomes an empty share in the
    // record and is sent back as that same value, not as a number such as 100.
    EXPECT_EQ(unset->share, std::nullopt);
    EXPECT_EQ(slow(*unset), Outcome::done);
    systemd->calls.clear();
    EXPECT_EQ(giveBack(*unset), Outcome::done);
    EXPECT_EQ(systemd->calls.back(), "Set " + unit + " unset");
}

TEST_F(SystemdSlowingTest, NoCallOutsideAnAppUnitOrForAnotherProcess)
{
    EXPECT_EQ(prepare(key(600, 8000)).second, Outcome::unavailable) << "not an app unit";
    // The stat file says 7000 ticks and the key 7001: the pid matches, but the start time shows it
    // is not the same process.
    EXPECT_EQ(prepare(key(500, 7001)).second, Outcome::unavailable) << "pid taken by another process";
    EXPECT_EQ(prepare(key(999, 1)).second, Outcome::unavailable) << "gone";
    // Only the state letter changes. Pid and start time still match the key, so the refusal comes
    // from the state alone.
    write("proc/500/stat", statLine(500, "player", 1, 1, 10, 10, 7000).replace(" S ", " Z "));
    EXPECT_EQ(prepare(key(500, 7000)).second, Outcome::unavailable) << "a zombie";
    // All four refusals were decided from the files, before anything was asked of the manager.
    EXPECT_TRUE(systemd->calls.empty());

    // Brings the living process back, so that each refusal below has a single cause.
    process(500, 7000, appGroup);
    write("cgroup" + manager + "/cgroup.controllers", "memory pids\n");
    EXPECT_EQ(prepare(key(500, 7000)).second, Outcome::unavailable) << "no cpu controller";
    write("cgroup" + manager + "/cgroup.controllers", "cpu memory pids\n");
    // The cpu controller is available again and the "0::" line is a valid app unit; the extra v1
    // line alone rules the process out.
    write("proc/500/cgroup", "12:cpu,cpuacct:/user.slice\n0::" + appGroup.toUtf8() + "\n");
    EXPECT_EQ(prepare(key(500, 7000)).second, Outcome::unavailable) << "cgroup v1 beside v2";
    EXPECT_TRUE(systemd->calls.empty());
}

TEST_F(SystemdSlowingTest, AUnitStartedAgainOrGoneNeedsNothingAndErrorsFail)
{
    const auto [record, outcome] = prepare(key(500, 7000));
    ASSERT_TRUE(record);
    ASSERT_EQ(slow(*record), Outcome::done);

    // Same unit name with another invocation ID: to the record, this is a different run.
    systemd->units[unit].invocation = QByteArray::fromHex("ffffffffffffffffffffffffffffffff");
    systemd->calls.clear();
    // Giving back counts as done because the recorded run is over. Sending the old weight would
    // overwrite whatever the new run has.
    EXPECT_EQ(giveBack(*record), Outcome::done);
    EXPECT_EQ(std::count_if(systemd->calls.begin(), systemd->calls.end(), [](const QString& c) { return c.startsWith("Set"); }), 0);
    EXPECT_EQ(slow(*record), Outcome::failed) << "never slows another run of the unit";

    systemd->units.erase(unit);
    EXPECT_EQ(giveBack(*record), Outcome::done) << "the unit is gone";

    // The unit returns with the recorded invocation, so the failures below can only come from the
    // refused Set.
    systemd->add(unit, QByteArray::fromHex("0123456789abcdef0123456789abcdef"), appGroup, 100);
    systemd->refuseSet = true;
    EXPECT_EQ(slow(*record), Outcome::failed);
    EXPECT_EQ(giveBack(*record), Outcome::failed);
    EXPECT_EQ(weightFile(), "100");

    // No manager on the bus at all.
    systemd.reset();
    // The files still describe a unit that could be slowed, so the answer is failed, for an error,
    // and not unavailable, for nothing to slow.
    EXPECT_EQ(prepare(key(500, 7000)).second, Outcome::failed);
}

// The manager keeps the weight but the kernel never reads it (the cpu controller is not delegated): the
// weight read before goes back at once; when that is refused too, the answer says the unit may be left
// slowed, and the record of the first slowing stays what a give-back puts back.
TEST_F(SystemdSlowingTest, ASlowNotInForcePutsTheWeightBack)
{
    systemd->kernelReadsWeight = false;
    for (const std::optional<uint64_t> before : {std::optional<uint64_t>(100), std::optional<uint64_t>()}) {
        const QString text = before ? QString::number(*before) : QStringLiteral("unset");
        SCOPED_TRACE(text.toStdString());
        systemd->units[unit].weight = before.value_or(std::numeric_limits<uint64_t>::max());
        const auto [record, outcome] = prepare(key(500, 7000));
        ASSERT_TRUE(record);
        systemd->calls.clear();
        EXPECT_EQ(slow(*record), Outcome::failed);
        EXPECT_EQ(systemd->calls, (std::vector<QString>{"GetUnit " + unit, "Get InvocationID", "GetAll", "Set " + unit + " 1",
                                                         "Set " + unit + " " + text}));
        // Checked in the manager and not in cpu.weight, since the fake kernel takes no weight in
        // this test.
        EXPECT_EQ(systemd->units[unit].weight, before.value_or(std::numeric_limits<uint64_t>::max()));
    }

    systemd->units[unit].weight = 5;
    const auto [record, outcome] = prepare(key(500, 7000));
    ASSERT_TRUE(record);
    systemd->refusedWeights = {5};
    // Setting 1 is accepted, the kernel doesn't follow, and putting 5 back is refused. The unit
    // stays at 1, which leftSlowed reports apart from a plain failure.
    EXPECT_EQ(slow(*record), Outcome::leftSlowed);
    EXPECT_EQ(systemd->units[unit].weight, 1u);
    const auto [second, secondOutcome] = prepare(key(501, 7100));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->share, 5u) << "the weight before the first slowing, not the one left";
    EXPECT_EQ(giveBack(*record), Outcome::failed);
    systemd->refusedWeights.clear();
    // A refused give-back doesn't use up the record: the same one works once the manager accepts 5
    // again.
    EXPECT_EQ(giveBack(*record), Outcome::done);
    EXPECT_EQ(systemd->units[unit].weight, 5u);

    // Refused outright: nothing was taken, nothing is put back.
    systemd->refusedWeights = {1};
    systemd->calls.clear();
    EXPECT_EQ(slow(*record), Outcome::failed);
    // The last call being the Set to 1 shows that no second Set followed to restore the weight.
    EXPECT_EQ(systemd->calls.back(), "Set " + unit + " 1");
    EXPECT_EQ(systemd->units[unit].weight, 5u);
}

// The stand-in takes only what the real manager takes (see RealUserManagerTest for the same rows
// against it), and only run-time changes, so a change of the app's call fails here first.
TEST_F(SystemdSlowingTest, TheStandInTakesTheWeightOnlyAsTheManagerDoes)
{
    QDBusConnection raw = bus.connect(QStringLiteral("sorvel-weight-calls"));
    for (const WeightTypeRow& row : weightTypeRows) {
        SCOPED_TRACE(row.type);
        // setWeightAs gives an empty text when the weight is accepted, so rows with an empty error
        // are the accepted types.
        EXPECT_EQ(setWeightAs(raw, service, unit, row.weight), QString::fromLatin1(row.error));
    }
    EXPECT_FALSE(setWeightAs(raw, service, unit, QVariant::fromValue(quint64(5)), false).isEmpty()) << "a lasting change";
    QDBusMessage wrongShape = QDBusMessage::createMethodCall(service, "/org/freedesktop/systemd1",
                                                             "org.freedesktop.systemd1.Manager", "SetUnitProperties");
    // SetUnitProperties takes a name, a run-time flag and a list of properties. A name and a bare
    // number don't match that signature.
    wrongShape << unit << quint64(5);
    QDBusPendingCall pending = raw.asyncCall(wrongShape, 5000);
    ASSERT_TRUE(waitUntil([&] { return pending.isFinished(); }));
    EXPECT_TRUE(pending.isError());
}

// Placement is worked out from the cgroup text alone. The unit is the last part of a path beneath
// app.slice, and the manager is the path before app.slice. Slices in between are passed over, so
// app-org.gnome.Terminal.slice/app-x.service gives app-x.service, and "\x2d" stays escaped because
// that is the unit's real name. Other slices, a v1 line beside the unified one and empty text give
// nothing.
TEST(SystemdSlowingPlacement, FindsTheAppUnit)
{
    using P = SystemdSlowing::Placement;
    const QString m = "/user.slice/user-1000.slice/user@1000.service";
    struct Row {
        QByteArray cgroup;
        std::optional<P> placement;
    } rows[] = {
        {"0::" + (m + "/app.slice/app-gnome-firefox\\x2desr-2345.scope").toUtf8() + "\n",
         P{"app-gnome-firefox\\x2desr-2345.scope", m}},
        {"0::" + (m + "/app.slice/app-org.gnome.Terminal.slice/app-x.service").toUtf8(), P{"app-x.service", m}},
        {"0::" + (m + "/app.slice/snap.firefox.firefox-1b2c.scope").toUtf8(), P{"snap.firefox.firefox-1b2c.scope", m}},
        {"0::" + (m + "/session.slice/org.gnome.Shell@x11.service").toUtf8(), std::nullopt},
        {"0::/user.slice/user-1000.slice/session-2.scope", std::nullopt},
        {"0::/system.slice/app-fake.service", std::nullopt},
        {"1:name=systemd:/user.slice\n0::" + (m + "/app.slice/app-x.scope").toUtf8(), std::nullopt},
        {"", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cgroup.toStdString());
        EXPECT_EQ(SystemdSlowing::placement(row.cgroup), row.placement);
    }
}
