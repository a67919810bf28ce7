/*
 * Checks how process samples are grouped into one row per application or system task, and which
 * facts a row carries. A sample is given to a running application by its pid, its responsible
 * process or the outermost bundle in its path, or to a named task by the daemon it stands for; a
 * sample with no owner is dropped. The fixture holds the shared context: own identity, protected
 * identifiers, last activity and the monitor's start. Tests set the running applications in that
 * context first, then call attribute with the samples.
 */
#include "System/ProcessAttribution.h"

#include <gtest/gtest.h>

namespace {

using Policy = RunningApplication::ActivationPolicy;

// A null identifier or name leaves the field unset, which is not the same as an empty text: the
// nameless application in these tests depends on it.
RunningApplication running(int32_t pid, const char* bundleID, const char* name, const char* path = "",
                           Policy policy = Policy::regular)
{
    RunningApplication app;
    app.pid = pid;
    if (bundleID)
        app.bundleID = QString(bundleID);
    if (name)
        app.localizedName = QString(name);
    app.bundlePath = path;
    app.activationPolicy = policy;
    return app;
}

ProcessSample process(int32_t pid, const char* path, double cpu, uint64_t memory, int32_t responsible = 0)
{
    ProcessSample p;
    p.pid = pid;
    // 0 means that the process answers for itself, so callers name a responsible process only for
    // helpers.
    p.responsiblePID = responsible ? responsible : pid;
    p.path = path;
    p.name = QString(path).section('/', -1);
    p.cpu = cpu;
    p.memory = memory;
    return p;
}

// A process the system says does the work of the named macOS background process.
ProcessSample standingFor(ProcessSample p, const char* daemon)
{
    p.standsFor = QString(daemon);
    return p;
}

class AttributionTest : public ::testing::Test {
protected:
    ProcessAttribution::Context ctx;
    // The context keeps a pointer to this map, so entries a test adds after SetUp are still seen
    // by attribute.
    std::unordered_map<ProcessKey, QDateTime, ProcessKey::Hash> lastActive;
    QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC);
    // One hour after the start, so 3600 s is the longest idle time the monitor can have observed.
    QDateTime now = start.addSecs(3600);

    void SetUp() override
    {
        ctx.ownPID = 1;
        ctx.ownBundleID = QString("app.sorvel");
        ctx.lastActive = &lastActive;
        ctx.startDate = start;
        ctx.isProtected = [](const QString& id) { return id == "com.apple.mail"; };
    }

    // A total of 1000 bytes keeps memory shares easy to read: 250 bytes are a quarter of the
    // memory.
    std::vector<AppUsage> attribute(const std::vector<ProcessSample>& samples, uint64_t total = 1000,
                                    QSet<int32_t> preventers = {})
    {
        return ProcessAttribution::attribute(samples, total, now, preventers, ctx);
    }

    // Returns a pointer into the caller's vector, or null when no row has the name. The vector
    // must outlive the pointer, so keep the rows in a variable and do not pass a temporary.
    static const AppUsage* row(const std::vector<AppUsage>& rows, const char* name)
    {
        for (const AppUsage& r : rows)
            if (r.name == name)
                return &r;
        return nullptr;
    }
};

TEST_F(AttributionTest, OwnersByPidResponsibleAndOutermostBundle)
{
    ctx.runningApps = {running(100, "com.example.browser", "Browser", "/Applications/Browser.app"),
                       running(200, "com.example.x", "X", "/Applications/X.app")};
    // Process 101 reaches Browser through its responsible process 100, and 300 reaches X because
    // X.app is the outermost bundle in its path, not Y.app. Process 400 is the heaviest but has no
    // owner, so it gives no row.
    const auto rows = attribute({
        process(100, "/Applications/Browser.app/Contents/MacOS/Browser", 10, 100),
        process(101, "/usr/libexec/webcontent", 20, 200, 100),
        process(300, "/Applications/X.app/Contents/Frameworks/Y.app/Contents/MacOS/Y", 5, 50),
        process(200, "/Applications/X.app/Contents/MacOS/X", 1, 10),
        process(400, "/usr/sbin/unknownd", 50, 500),
    }, 1000, {101});
    ASSERT_EQ(rows.size(), 2u);
    const AppUsage* browser = row(rows, "Browser");
    EXPECT_DOUBLE_EQ(browser->cpu, 30);
    EXPECT_EQ(browser->memory, 300u);
    EXPECT_EQ(browser->pids, (std::vector<int32_t>{100, 101}));
    // The sleep blocker is the helper 101, not the main process: one blocking process is enough to
    // mark the whole row.
    EXPECT_TRUE(browser->preventsSleep);
    const AppUsage* x = row(rows, "X");
    EXPECT_EQ(x->pids, (std::vector<int32_t>{300, 200})) << "sample order, nested bundle folded into X";
    EXPECT_FALSE(x->preventsSleep);
}

TEST_F(AttributionTest, CandidatesLeaveOutSelfDockAndFacelessApps)
{
    // In turn: our own pid, another copy with our own identifier, the Dock, an application without
    // a user interface, and one with neither identifier nor name. Only the last may get a row.
    ctx.runningApps = {running(1, "app.sorvel", "Sorvel"), running(2, "app.sorvel", "Sorvel copy"),
                       running(3, "com.apple.dock", "Dock"), running(4, "org.faceless", "Faceless", "", Policy::prohibited),
                       running(5, nullptr, nullptr)};
    const auto rows = attribute({process(1, "/a", 1, 1), process(2, "/b", 1, 1), process(3, "/c", 1, 1),
                                 process(4, "/d", 1, 1), process(5, "/e", 1, 1)});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "Application") << "an app without a name still gets a row";
    EXPECT_FALSE(rows[0].bundleID.has_value());

    ctx.ownBundleID.reset(); // an app without an id is left out only when we have none either
    EXPECT_TRUE(attribute({process(5, "/e", 1, 1)}).empty());
}

TEST_F(AttributionTest, BackgroundTasksAreSummedUnderTheirName)
{
    // The first three stand for different daemons that share one label, so they become a single
    // row. The last two merely have a daemon's file name and stand for nothing, so their 90 % must
    // not appear anywhere.
    const auto rows = attribute({standingFor(process(10, "/System/mds_stores", 5, 100), "mds_stores"),
                                 standingFor(process(11, "/x/indexer", 7, 20), "mdworker_shared"),
                                 standingFor(process(12, "/y/corespotlightd", 1, 1), "corespotlightd"),
                                 standingFor(process(13, "/z/sync", 80, 0), "bird"),
                                 process(14, "/usr/sbin/bird", 90, 0), process(15, "/usr/bin/mds_stores", 90, 0)});
    ASSERT_EQ(rows.size(), 2u) << "a process only named like a le système daemon is not that daemon";
    const AppUsage* spotlight = row(rows, "Indexation Spotlight");
    ASSERT_NE(spotlight, nullptr);
    // The row takes the pid of the first process summed, although process 11 uses more processor
    // time.
    EXPECT_EQ(spotlight->id, 10);
    EXPECT_DOUBLE_EQ(spotlight->cpu, 13);
    EXPECT_EQ(spotlight->memory, 121u);
    EXPECT_EQ(spotlight->systemNote, "Indexe vos fichiers (système)");
    EXPECT_EQ(spotlight->kind, AppUsage::Kind::background);
    // A task row lists no pids even though three processes were added up in it.
    EXPECT_TRUE(spotlight->pids.empty());
    // iCloud weighs 0.8 from the processor alone; Spotlight weighs 0.13 plus 121 / 1000 of memory,
    // about 0.25.
    EXPECT_EQ(rows[0].name, "Synchronisation iCloud Drive") << "heaviest first";
}

TEST_F(AttributionTest, KindsNotesAndProtection)
{
    // Finder has a note of its own. The Wi-Fi agent gets the general system note: an accessory
    // with a com.apple identifier is a system part, while the accessory from another maker is a
    // menu bar application.
    ctx.runningApps = {running(10, "com.apple.finder", "Finder"),
                       running(11, "com.apple.wifi.agent", "Wi-Fi", "", Policy::accessory),
                       running(12, "org.thirdparty.menu", "Menu", "", Policy::accessory),
                       running(13, "com.apple.mail", "Mail")};
    const auto rows = attribute({process(10, "/f", 1, 1), process(11, "/g", 1, 1), process(12, "/h", 1, 1),
                                 process(13, "/i", 1, 1)});
    EXPECT_EQ(row(rows, "Finder")->kind, AppUsage::Kind::system);
    EXPECT_EQ(row(rows, "Finder")->systemNote, "Fenêtres et fichiers (système)");
    EXPECT_EQ(row(rows, "Wi-Fi")->kind, AppUsage::Kind::system);
    EXPECT_EQ(row(rows, "Wi-Fi")->systemNote, "Service du système");
    EXPECT_EQ(row(rows, "Menu")->kind, AppUsage::Kind::app);
    EXPECT_TRUE(row(rows, "Menu")->isMenuBarApp);
    EXPECT_TRUE(row(rows, "Mail")->isProtected);
    EXPECT_FALSE(row(rows, "Finder")->isProtected);
}

TEST_F(AttributionTest, IdleTimesAndCaps)
{
    RunningApplication front = running(10, "org.front", "Front");
    front.isActive = true;
    RunningApplication old = running(11, "org.old", "Old");
    // Launched two hours before the monitor, which cannot know about that time: idleness counts
    // from the later of launch and monitor start. For Late that is the launch, 3600 - 600 = 3000
    // s.
    old.launchDate = start.addSecs(-7200);
    RunningApplication late = running(12, "org.late", "Late");
    late.launchDate = start.addSecs(600);
    RunningApplication used = running(13, "org.used", "Used");
    lastActive.emplace(ProcessKey{13, 0}, now.addSecs(-42));
    lastActive.emplace(ProcessKey{12, 777}, now.addSecs(-1)); // an earlier process on Late's pid
    ctx.runningApps = {front, old, late, used};
    // Process 10 is given twice to reach 140 %, which the row must cap at 100.
    const auto rows = attribute({process(10, "/a", 70, 0), process(10, "/a", 70, 0), process(11, "/b", 0, 0),
                                 process(12, "/c", 0, 0), process(13, "/d", 0, 0)});
    EXPECT_FALSE(row(rows, "Front")->idleFor.has_value());
    EXPECT_EQ(row(rows, "Front")->cpu, 100) << "capped";
    EXPECT_EQ(row(rows, "Old")->idleFor, 3600) << "idle since the monitor started";
    EXPECT_EQ(row(rows, "Late")->idleFor, 3000);
    EXPECT_EQ(row(rows, "Used")->idleFor, 42);
}

TEST_F(AttributionTest, RowsSortByWeightStably)
{
    ctx.runningApps = {running(10, "org.a", "A"), running(11, "org.b", "B"), running(12, "org.c", "C")};
    // The weight is the processor share plus the memory share: B has 50 / 100 + 250 / 1000 = 0.75
    // and passes A and C, which use more processor time but no memory.
    const auto rows = attribute({process(10, "/a", 70, 0), process(11, "/b", 50, 250), process(12, "/c", 70, 0)}, 1000);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "B"); // 0.75
    EXPECT_EQ(rows[1].name, "A"); // 0.7, before C by list order
    EXPECT_EQ(rows[2].name, "C");
}

} // namespace

// Later actions must reach the very processes a row was built from, so each row carries start times.
TEST_F(AttributionTest, RowsCarryTheStartTimesOfTheirProcesses)
{
    RunningApplication browser = running(100, "com.example.browser", "Browser");
    browser.startTime = 7000;
    ctx.runningApps = {browser};
    auto started = [](ProcessSample p, uint64_t start) {
        p.startTime = start;
        return p;
    };
    // The last sample has a daemon's file name but does not stand for one, so its start time 600
    // must not end up in the task row.
    const auto rows = attribute({started(process(100, "/opt/browser", 1, 10), 7000),
                                 started(process(101, "/opt/helper", 1, 10, 100), 7100),
                                 started(standingFor(process(10, "/System/mds_stores", 1, 10), "mds_stores"), 500),
                                 started(process(11, "/x/mdworker_shared", 1, 10), 600)});
    const AppUsage* app = row(rows, "Browser");
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->identity(), (ProcessKey{100, 7000}));
    EXPECT_EQ(app->pids, (std::vector<int32_t>{100, 101}));
    // Runs parallel to pids: the start time at an index belongs to the pid at the same index. A
    // pid alone may be reused by a later process; the pair tells them apart.
    EXPECT_EQ(app->starts, (std::vector<uint64_t>{7000, 7100}));
    const AppUsage* task = row(rows, "Indexation Spotlight");
    ASSERT_NE(task, nullptr);
    // Task rows have no pids list, but their identity still pairs the pid and start time of the
    // process they were built from.
    EXPECT_EQ(task->identity(), (ProcessKey{10, 500}));
}
