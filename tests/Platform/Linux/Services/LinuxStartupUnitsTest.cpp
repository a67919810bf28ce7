#include "Platform/Linux/Services/LinuxStartupItems.h"
#include "Platform/Linux/Services/SystemdUnitText.h"

#include "FakeSystemdManager.h"
#include "PrivateBus.h"
#include "WaitUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

namespace {

// The install part goes last and may be empty, which gives a unit without an [Install] group. The
// default service part has no Restart= line; a caller that wants one passes it after its own
// ExecStart=.
QByteArray unit(const QByteArray& install, const QByteArray& service = "ExecStart=/usr/bin/true\n")
{
    return "[Unit]\nDescription=x\n\n[Service]\n" + service + "\n" + install;
}

// A unit tree of every kind the manager lists: the user's two folders, the administrator's, the
// distribution's, a run-time one and a generator's; the stand-in manager lists them with their state.
class LinuxStartupUnitsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    PrivateBus bus;
    const QString service = QStringLiteral("org.freedesktop.systemd1");
    std::unique_ptr<FakeSystemdManager> systemd;

    QString config() const { return dir.filePath("config/systemd/user"); }
    QString data() const { return dir.filePath("data/systemd/user"); }
    QString admin() const { return dir.filePath("etc/systemd/user"); }
    QString vendor() const { return dir.filePath("usr/lib/systemd/user"); }
    QString runtime() const { return dir.filePath("run/systemd/user"); }
    QString generator() const { return dir.filePath("gen/systemd/user.generator"); }

    // The manager has to exist before the first add(), which writes into its table. A failed
    // ASSERT here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon could not be started";
        systemd = std::make_unique<FakeSystemdManager>(service, dir.filePath("cgroup"), bus.address());
        ASSERT_TRUE(systemd->isRegistered());
        // Highest precedence first, as systemd orders its search path: a file in config() hides
        // one of the same name in admin(), which is what the masked unit below relies on.
        systemd->unitPath = {config(), data(), admin(), runtime(), generator(), vendor()};
        write(dir.filePath("bin/outil"), "#!/bin/sh\n");
        QFile::setPermissions(dir.filePath("bin/outil"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The entry and mine.service name the same program, one followed by the %U field code, the
        // other behind a "-" prefix and before an argument. The list test expects the identifier
        // "outil" for mine.service, so the two must match in spite of these extras.
        write(dir.filePath("data/applications/outil.desktop"),
              "[Desktop Entry]\nType=Application\nName=Outil\nExec=" + dir.filePath("bin/outil").toUtf8() + " %U\n");

        add(config(), "mine.service", "enabled",
            unit("[Install]\nWantedBy=default.target\n", "ExecStart=-" + dir.filePath("bin/outil").toUtf8() + " --calme\n"));
        add(config(), "mineoff.service", "disabled", unit("[Install]\nWantedBy=default.target\n"));
        add(data(), "restart.service", "enabled", unit("[Install]\nWantedBy=default.target\n", "ExecStart=/usr/bin/true\nRestart=always\n"));
        // This unit and the two after it must stay out of the list, each for its own reason: no
        // [Install] group, a timer rather than a service, and a template, which cannot run without
        // an instance name after the "@".
        add(config(), "noinstall.service", "static", unit(""));
        add(config(), "timer.timer", "enabled", "[Timer]\nOnBootSec=1\n[Install]\nWantedBy=default.target\n");
        add(config(), "template@.service", "disabled", unit("[Install]\nWantedBy=default.target\n"));
        add(admin(), "admin.service", "enabled", unit("[Install]\nWantedBy=graphical-session.target\n"), true);
        link(admin() + "/graphical-session.target.wants/admin.service", admin() + "/admin.service");
        add(admin(), "masked.service", "masked", unit("[Install]\nWantedBy=default.target\n"), true);
        // A mask is a link to /dev/null placed ahead of the real file. QFile::link creates no
        // folder, so this must come after an add() into config(). The next line repoints the
        // manager's entry, which add() had set to the administrator's file.
        QFile::link("/dev/null", config() + "/masked.service");
        systemd->unitFiles["masked.service"].path = config() + "/masked.service";
        // Three distribution units tell who switched them on: vendoruser only by a link in the
        // user's folder, so it is listed; vendorall by the distribution's own link as well, so it
        // is not; vendoroff by nobody, so it is not either.
        add(vendor(), "vendoruser.service", "enabled", unit("[Install]\nWantedBy=default.target\n"));
        link(config() + "/default.target.wants/vendoruser.service", vendor() + "/vendoruser.service");
        add(vendor(), "vendorall.service", "enabled", unit("[Install]\nWantedBy=default.target\n"), true);
        link(vendor() + "/default.target.wants/vendorall.service", vendor() + "/vendorall.service");
        link(config() + "/default.target.wants/vendorall.service", vendor() + "/vendorall.service");
        add(vendor(), "vendoroff.service", "disabled", unit("[Install]\nWantedBy=default.target\n"));
        add(runtime(), "runtime.service", "enabled-runtime", unit("[Install]\nWantedBy=default.target\n"));
        add(generator(), "gen.service", "generated", unit("[Install]\nWantedBy=default.target\n"));
    }

    // The file is flushed and closed as f goes out of scope, before the unit is entered in the
    // manager's table. A failed ASSERT leaves this helper alone and marks the test as failed.
    void write(const QString& path, const QByteArray& text)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    // The link's place comes first and its target second, the reverse of QFile::link. That
    // function does not overwrite, so a place can be linked once only.
    void link(const QString& at, const QString& target)
    {
        QDir().mkpath(QFileInfo(at).path());
        ASSERT_TRUE(QFile::link(target, at));
    }
    // A name added twice would keep both files but only the last entry, since the manager's table
    // is keyed by name alone.
    void add(const QString& folder, const QString& name, const QString& state, const QByteArray& text,
             bool administratorLinked = false)
    {
        write(folder + "/" + name, text);
        systemd->unitFiles[name] = {folder + "/" + name, state, administratorLinked};
    }

    // Every root lies in the temporary folder, so the units of the machine running the tests play
    // no part. The time-out bounds the manager calls; the silent case passes a short one.
    LinuxStartupItems items(int timeoutMs = 5000)
    {
        LinuxStartupItems::Roots roots;
        roots.configHome = dir.filePath("config");
        roots.dataHome = dir.filePath("data");
        roots.dataDirs = {dir.filePath("data")};
        roots.distributionUnitDirs = {vendor()};
        roots.runtimeUnitDirs = {dir.filePath("run")};
        roots.units.emplace(bus.connect(QStringLiteral("sorvel-units-client")), service, timeoutMs);
        return LinuxStartupItems(std::move(roots));
    }

    // The manager answers on this thread: the blocking calls are made from a worker meanwhile.
    template <typename F>
    auto offMain(F work)
    {
        // The work may capture locals by reference because this function does not return before
        // the worker has finished. EXPECT is used since ASSERT needs a function that returns void.
        auto future = QtConcurrent::run(std::move(work));
        EXPECT_TRUE(waitUntil([&] { return future.isFinished(); }));
        return future.result();
    }

    // The calls that change or read one unit's state, in order.
    QStringList switchCalls() const
    {
        QStringList list;
        // Listing the units and reading the search path are left out, so that the comparisons hold
        // only what concerns a single unit.
        for (const QString& call : systemd->calls)
            if (call != "ListUnitFiles" && call != "Get UnitPath")
                list << call;
        return list;
    }
};

// Of the thirteen units SetUp adds, six come out. The seven others are noinstall, timer,
// template@, vendorall, vendoroff, runtime and gen.
TEST_F(LinuxStartupUnitsTest, ListsTheUnitsTheSessionStartsForThisUserAlone)
{
    LinuxStartupItems i = items();
    const auto records = offMain([&] { return i.agentRecords(); });
    QStringList labels;
    for (const auto& r : records)
        labels << r.label;
    // The user's first, by name, then the machine's: never the distribution's own, a run-time or
    // generated unit, a template, a unit without [Install] or another kind of unit.
    EXPECT_EQ(labels, (QStringList{"mine.service", "mineoff.service", "restart.service", "admin.service",
                                   "masked.service", "vendoruser.service"}));

    // The label must be among the records, as the iterator is dereferenced without a test for the
    // end.
    const auto find = [&](const QString& label) {
        return *std::find_if(records.begin(), records.end(), [&](const auto& r) { return r.label == label; });
    };
    const auto mine = find("mine.service");
    EXPECT_EQ(mine.file, config() + "/mine.service");
    EXPECT_EQ(mine.runAtLoad, true);
    EXPECT_EQ(mine.keepAlive, false);
    EXPECT_EQ(mine.program, dir.filePath("bin/outil")) << "the prefix goes";
    EXPECT_EQ(mine.associatedIdentifiers, QStringList{"outil"});
    EXPECT_EQ(offMain([&] { return i.applicationFor("outil"); }), dir.filePath("data/applications/outil.desktop"));
    EXPECT_EQ(find("restart.service").keepAlive, true);
    // The manager gives the path of the mask in config(), so the real file has to be looked for in
    // the folders after it.
    EXPECT_EQ(find("masked.service").file, admin() + "/masked.service") << "read past the user's mask";

    // Both states count as off: "disabled" for mineoff.service and "masked" for masked.service.
    const QSet<QString> disabled = offMain([&] { return i.disabledLabels(); });
    EXPECT_TRUE(disabled.contains("mineoff.service"));
    EXPECT_TRUE(disabled.contains("masked.service"));
    EXPECT_FALSE(disabled.contains("mine.service"));
    EXPECT_FALSE(disabled.contains("admin.service"));
}

// A switch reads the state, makes its change, reloads the manager and reads the state again to
// learn whether the change took. For admin.service the second reading still says "enabled", so a
// mask and a third reading follow. For vendorall.service it says the same, but the switch stops
// there and answers false. The first "false" after a name is systemd's runtime flag, so changes
// last; the second, for enabling and masking, is its force flag.
TEST_F(LinuxStartupUnitsTest, EachSwitchMakesExactlyTheManagerCallsItNeeds)
{
    const struct {
        const char* label;
        bool enabled;
        bool answer;
        const char* state;
        QStringList calls;
    } rows[] = {
        {"mine.service", false, true, "disabled",
         {"GetUnitFileState mine.service", "DisableUnitFiles mine.service false", "Reload", "GetUnitFileState mine.service"}},
        {"mineoff.service", true, true, "enabled",
         {"GetUnitFileState mineoff.service", "EnableUnitFiles mineoff.service false false", "Reload",
          "GetUnitFileState mineoff.service"}},
        // The administrator's links keep it on: masked for this user.
        {"admin.service", false, true, "masked",
         {"GetUnitFileState admin.service", "DisableUnitFiles admin.service false", "Reload",
          "GetUnitFileState admin.service", "MaskUnitFiles admin.service false false", "Reload",
          "GetUnitFileState admin.service"}},
        // The user's mask goes; the administrator's links then enable it.
        {"masked.service", true, true, "enabled",
         {"GetUnitFileState masked.service", "UnmaskUnitFiles masked.service false", "Reload",
          "GetUnitFileState masked.service"}},
        // A distribution unit enabled for everyone is never masked.
        {"vendorall.service", false, false, "enabled",
         {"GetUnitFileState vendorall.service", "DisableUnitFiles vendorall.service false", "Reload",
          "GetUnitFileState vendorall.service"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        systemd->calls.clear();
        LinuxStartupItems i = items();
        EXPECT_EQ(offMain([&] { return i.setLabelEnabled(row.label, row.enabled); }), row.answer);
        // The whole list is compared, so a call too many, such as one that starts or stops the
        // unit, fails the row as surely as a missing one.
        EXPECT_EQ(switchCalls(), row.calls);
        EXPECT_EQ(systemd->unitFiles[row.label].state, row.state);
    }
}

TEST_F(LinuxStartupUnitsTest, ALabelThatIsNotAPlainListedUnitNameTouchesNothing)
{
    // Some of these come close to a good name: timer.timer is in the manager's table but is no
    // service, and "mine.service\nx" only begins with a listed name. An empty list of calls shows
    // that not even the state was asked for.
    for (const QString& label : QStringList{"../../etc/passwd", "/etc/passwd", dir.filePath("usr/lib/systemd/user/mine.service"),
                                "unknown.service", "timer.timer", "mine.service\nx", ""}) {
        SCOPED_TRACE(label.toStdString());
        systemd->calls.clear();
        LinuxStartupItems i = items();
        EXPECT_FALSE(offMain([&] { return i.setLabelEnabled(label, true); }));
        EXPECT_TRUE(switchCalls().isEmpty()) << switchCalls().join(" | ").toStdString();
    }
}

// Without the manager's list no label can be checked, so even mine.service, which exists, cannot
// be switched.
TEST_F(LinuxStartupUnitsTest, AManagerThatRefusesOrNeverAnswersGivesNoAgents)
{
    systemd->refuseUnitFiles = true;
    {
        LinuxStartupItems i = items();
        EXPECT_TRUE(offMain([&] { return i.agentRecords(); }).empty());
        EXPECT_FALSE(offMain([&] { return i.setLabelEnabled("mine.service", false); }));
    }
    systemd->refuseUnitFiles = false;
    systemd->silentUnitFiles = true;
    // Each call that gets no answer lasts its full time-out, so 200 ms keeps the test short where
    // the default would hold it for 5 seconds a call.
    LinuxStartupItems i = items(200);
    EXPECT_TRUE(offMain([&] { return i.agentRecords(); }).empty()) << "the calls end at their time-out";
    EXPECT_TRUE(offMain([&] { return i.disabledLabels(); }).isEmpty());
    for (const QString& call : systemd->calls)
        EXPECT_FALSE(call.contains("StartUnit") || call.contains("StopUnit"));
}

TEST(SystemdUnitTextTest, ReadsWhatPullsAUnitInItsRestartAndItsProgram)
{
    const struct {
        const char* what;
        QByteArray text;
        bool startsAtLogin;
        bool restarts;
        std::optional<QString> program;
    } rows[] = {
        {"plain", "[Service]\nExecStart=/usr/bin/a -x\n[Install]\nWantedBy=default.target\n", true, false, "/usr/bin/a"},
        {"prefixes, two lines", "[Service]\nExecStart=@-:/usr/bin/a a\nExecStart=/usr/bin/b\nRestart=on-failure\n"
                                "[Install]\nWantedBy=foo.target\nWantedBy=graphical-session.target\n",
         true, true, "/usr/bin/a"},
        {"cleared list, CRLF", "[Install]\r\nWantedBy=default.target\r\nWantedBy=\r\n", false, false, std::nullopt},
        {"continued line, comments", "# c\n[Service]\n; c\nRestart=no\nExecStart=/bin/x \\\n  --y\n[Install]\nRequiredBy=a.target \\\n default.target\n",
         true, false, "/bin/x"},
        {"keys of other groups", "[Unit]\nWantedBy=default.target\nExecStart=/bin/z\n", false, false, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const SystemdUnitText text = SystemdUnitText::parse(row.text);
        EXPECT_EQ(text.startsAtLogin(), row.startsAtLogin);
        EXPECT_EQ(text.restarts(), row.restarts);
        EXPECT_EQ(text.program, row.program);
    }
}

} // namespace
