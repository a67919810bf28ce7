/*
 * Tests the onboarding from its pure parts up to the whole model. The findings tests feed
 * hand-made snapshots, startup entries and disk reports to static functions and compare the
 * resulting texts and tones. The AnalysisRun tests drive the timeline alone, with flags in place
 * of stores, and the model tests then run it on stores backed by fake files and a fake platform.
 * Fake timers move only on advance, whereas notification answers and disk scans arrive on their
 * own and are awaited with waitUntil or processEvents.
 */
#include "Stores/OnboardingModel.h"

#include "Core/Format.h"
#include "FakeApps.h"
#include "OnboardingRig.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

namespace {

using Finding = OnboardingModel::Finding;
using Step = OnboardingModel::Step;
using State = OnboardingModel::StepState;
using Phase = OnboardingModel::GuidePhase;

// Numbers and units are joined by a non-breaking space; an ordinary space in an expected text
// would make the comparison fail.
const QString nb = Format::nbsp;

// Builds a machine with 6 GiB in use, the given total and the given app rows. The tone is set
// directly on the memory meter, not worked out from the figures, so a case may pair any tone with
// any total.
SystemSnapshot snapshotWith(Tone memoryTone, std::vector<std::pair<QString, uint64_t>> apps, uint64_t total,
                            ThermalLevel thermal = ThermalLevel::nominal)
{
    SystemSnapshot s;
    s.memoryUsed = 6ULL << 30;
    s.memoryTotal = total;
    s.thermal = thermal;
    Meter memory;
    memory.kind = Meter::Kind::memory;
    memory.tone = memoryTone;
    s.meters.push_back(memory);
    for (const auto& [name, bytes] : apps) {
        AppUsage app;
        app.name = name;
        app.memory = bytes;
        s.apps.push_back(app);
    }
    // A background task heavier than every app in these tests: at 9 GiB it would be named as the
    // heaviest if the finding did not leave tasks out.
    AppUsage task;
    task.name = QStringLiteral("Spotlight");
    task.kind = AppUsage::Kind::background;
    task.memory = 9ULL << 30;
    s.apps.push_back(task);
    return s;
}

// The first of the enabled entries, as many as suggested, get a high impact and the others a low
// one: entries(3, 1) gives high, low, low. The off entries come last, disabled and orphaned. A
// suggested count above enabled has no further effect.
std::vector<StartupEntry> entries(int enabled, int suggested, int off = 0)
{
    std::vector<StartupEntry> list;
    for (int i = 0; i < enabled; ++i) {
        StartupEntry e;
        e.id = QStringLiteral("login:%1").arg(i);
        e.impact = i < suggested ? StartupEntry::Impact::high : StartupEntry::Impact::low;
        list.push_back(e);
    }
    for (int i = 0; i < off; ++i) {
        StartupEntry e;
        e.enabled = false;
        e.orphan = true;
        list.push_back(e);
    }
    return list;
}

// One category with one item, so the report's total is exactly the given number of bytes.
std::optional<DiskReport> reportOf(int64_t bytes)
{
    DiskReport report;
    CleanCategory category;
    CleanItem item;
    item.size = bytes;
    category.items.push_back(item);
    report.categories.push_back(category);
    return report;
}

// The pointer leads into the given vector and is valid only while that vector lives. Callers that
// pass a temporary therefore copy the finding within the same statement.
const Finding* find(const std::vector<Finding>& findings, const QString& id)
{
    for (const Finding& f : findings)
        if (f.id == id)
            return &f;
    return nullptr;
}

TEST(OnboardingFindingsTest, MemoryTellsThePressureTheTotalAndTheHeaviestApp)
{
    struct Case {
        const char* name;
        std::optional<SystemSnapshot> snapshot;
        std::optional<Finding> memory;
    };
    // Memory is counted in units of 1 << 30 although the text says Go: 6 GiB in use reads 6,0. The
    // total is shown without decimals.
    const uint64_t gib = 1ULL << 30;
    const Case cases[] = {
        {"pressed", snapshotWith(Tone::warn, {{"Safari", 2 * gib}, {"Mail", 3 * gib}}, 16 * gib),
         Finding{"memory", "memorychip", "Mémoire presque pleine", "6,0" + nb + "Go utilisés sur 16" + nb + "Go, surtout par Mail",
                 "À alléger", Tone::warn}},
        {"comfortable, a tie goes to the first", snapshotWith(Tone::ok, {{"Notes", gib}, {"Photos", gib}}, 8 * gib),
         Finding{"memory", "memorychip", "Mémoire confortable", "6,0" + nb + "Go utilisés sur 8" + nb + "Go, surtout par Notes",
                 "Tout va bien", Tone::ok}},
        {"no app row: nothing after Go; 15.5 GiB rounds up",
         snapshotWith(Tone::ok, {}, uint64_t(15.5 * double(gib))),
         Finding{"memory", "memorychip", "Mémoire confortable", "6,0" + nb + "Go utilisés sur 16" + nb + "Go", "Tout va bien",
                 Tone::ok}},
        {"no snapshot", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Finding> findings = OnboardingModel::findings(c.snapshot, {}, std::nullopt);
        const Finding* memory = find(findings, "memory");
        // Stops the case when only one side has a memory finding, so that both may be dereferenced
        // below.
        ASSERT_EQ(memory != nullptr, c.memory.has_value());
        if (memory) {
            EXPECT_EQ(*memory, *c.memory);
        }
        // Only the memory finding needs a snapshot. Startup, disk and heat are there even without
        // data, and heat comes last either way.
        EXPECT_EQ(findings.size(), c.memory ? 4u : 3u);
        EXPECT_EQ(findings.back().id, "heat");
    }
}

TEST(OnboardingFindingsTest, StartupCountsTheEnabledAndTheSuggested)
{
    struct Case {
        int enabled;
        int suggested;
        QString title;
        QString detail;
        Tone tone;
    };
    // The enabled count picks the title's wording (none, one, several) and the suggested count
    // that of the detail. A single suggested entry is enough to turn the tone to warn.
    const Case cases[] = {
        {0, 0, "Aucune app ne s'ouvre au démarrage", "Votre ordinateur démarre sans rien ouvrir de plus", Tone::ok},
        {1, 0, "1 app s'ouvre au démarrage", "Elle semble utile", Tone::ok},
        {3, 0, "3 apps s'ouvrent au démarrage", "Elles semblent toutes utiles", Tone::ok},
        {3, 1, "3 apps s'ouvrent au démarrage", "1 d'entre elles n'est pas nécessaire tout de suite", Tone::warn},
        {3, 2, "3 apps s'ouvrent au démarrage", "2 d'entre elles ne sont pas nécessaires tout de suite", Tone::warn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString() + " / " + std::to_string(c.suggested));
        // A switched-off leftover counts for nothing.
        const Finding startup = *find(OnboardingModel::findings(std::nullopt, entries(c.enabled, c.suggested, 1), std::nullopt),
                                      "startup");
        EXPECT_EQ(startup.title, c.title);
        EXPECT_EQ(startup.detail, c.detail);
        EXPECT_EQ(startup.tone, c.tone);
        EXPECT_EQ(startup.chip, c.tone == Tone::warn ? "À alléger" : "Tout va bien");
        EXPECT_EQ(startup.symbol, "power");
    }
}

TEST(OnboardingFindingsTest, DiskProposesFreeingFromHalfAGigabyteAndHeatWarnsWhenHot)
{
    struct DiskCase {
        std::optional<DiskReport> report;
        QString title;
        Tone tone;
    };
    // The limit of 500,000,000 bytes is inclusive: one byte less reads as a clean disk, and so
    // does a missing report. Sizes here are decimal, unlike memory, so 12,400,000,000 bytes is
    // shown as 12 Go.
    const DiskCase disks[] = {
        {std::nullopt, "Disque déjà propre", Tone::ok},
        {reportOf(499'999'999), "Disque déjà propre", Tone::ok},
        {reportOf(500'000'000), "500" + nb + "Mo de fichiers inutiles", Tone::warn},
        {reportOf(12'400'000'000), "12" + nb + "Go de fichiers inutiles", Tone::warn},
    };
    for (const DiskCase& c : disks) {
        SCOPED_TRACE(c.title.toStdString());
        const Finding disk = *find(OnboardingModel::findings(std::nullopt, {}, c.report), "disk");
        EXPECT_EQ(disk.title, c.title);
        EXPECT_EQ(disk.tone, c.tone);
        EXPECT_EQ(disk.chip, c.tone == Tone::warn ? "À libérer" : "Tout va bien");
    }

    struct HeatCase {
        std::optional<ThermalLevel> level;
        bool hot;
    };
    const HeatCase heats[] = {{std::nullopt, false},
                              {ThermalLevel::nominal, false},
                              {ThermalLevel::fair, false},
                              {ThermalLevel::serious, true},
                              {ThermalLevel::critical, true}};
    for (const HeatCase& c : heats) {
        // Stays empty when the case has no level: an unknown temperature must read as normal, not
        // as a warning.
        std::optional<SystemSnapshot> snapshot;
        if (c.level)
            snapshot = snapshotWith(Tone::ok, {}, 8ULL << 30, *c.level);
        const Finding heat = *find(OnboardingModel::findings(snapshot, {}, std::nullopt), "heat");
        EXPECT_EQ(heat.title, c.hot ? "L'ordinateur chauffe" : "Température normale");
        EXPECT_EQ(heat.chip, c.hot ? "À surveiller" : "Tout va bien");
    }
}

TEST(OnboardingFindingsTest, OnlyWarningsCountAsImprovable)
{
    const uint64_t gib = 1ULL << 30;
    // Pressed memory and a hot processor with a clean disk: two.
    EXPECT_EQ(OnboardingModel::improvableCount(OnboardingModel::findings(
                  snapshotWith(Tone::warn, {}, 8 * gib, ThermalLevel::critical), entries(2, 0), reportOf(10))),
              2);
    EXPECT_EQ(OnboardingModel::improvableCount(OnboardingModel::findings(std::nullopt, {}, std::nullopt)), 0);
    // All four warn: the memory tone, one suggested startup entry out of three, a disk report
    // above the limit, and serious heat.
    EXPECT_EQ(OnboardingModel::improvableCount(OnboardingModel::findings(
                  snapshotWith(Tone::warn, {}, 8 * gib, ThermalLevel::serious), entries(3, 1), reportOf(1'000'000'000))),
              4);
}

// The timeline of the analysis on lambdas: what the stores would answer is the test's to set.
class AnalysisRunTest : public ::testing::Test {
protected:
    FakeClock clock;
    FakeTimers timers{clock};
    // Read again at each poll through the callbacks, so a test can change an answer in the middle
    // of a line.
    std::array<bool, 4> ready{true, true, true, true};
    std::vector<double> progress;
    std::vector<QString> events;
    int starts = 0;

    // The callbacks capture the fixture, so the run must not outlive it; the tests hold it in a
    // local.
    std::unique_ptr<AnalysisRun> make()
    {
        // Each phase has an optional start action, an optional ready test, a minimum and a maximum
        // in seconds. A line ends once its minimum has passed and its ready test agrees, or at its
        // maximum whatever the test says. Without a ready test, as in the last phase, the minimum
        // alone decides.
        std::vector<AnalysisRun::Phase> phases{
            {{}, [this] { return ready[0]; }, 1.6, 6},
            {[this] { ++starts; }, [this] { return ready[1]; }, 1.6, 12},
            {[this] { ++starts; }, [this] { return ready[2]; }, 2.2, 30},
            {{}, {}, 1.2, 2},
        };
        AnalysisRun::Listener listener;
        listener.phase = [this](int i, bool running) { events.push_back(QStringLiteral("%1 %2").arg(i).arg(running ? "running" : "done")); };
        listener.progress = [this](double p) { progress.push_back(p); };
        listener.finished = [this] { events.push_back("finished"); };
        return std::make_unique<AnalysisRun>(std::move(phases), timers, clock, std::move(listener));
    }
};

TEST_F(AnalysisRunTest, EachLineLastsItsMinimumAndAQuarterFillsUpToItsCap)
{
    auto run = make();
    run->start();
    EXPECT_EQ(events, std::vector<QString>{"0 running"});
    EXPECT_DOUBLE_EQ(progress.back(), 0);
    timers.advance(0.8);
    // A quarter fills over 1.6 times the line's minimum, here 1.6 * 1.6 = 2.56 s. At 0.8 s that is
    // 0.3125 of the quarter, about 0.078 of the whole bar.
    EXPECT_DOUBLE_EQ(progress.back(), 0.8 / 2.56 * 0.25);
    timers.advance(0.8); // 1.6 s: a snapshot that was there all along still holds the line this long
    EXPECT_EQ(events.back(), "1 running");
    // By time alone the quarter would be at 1.6 / 2.56 = 0.625; the end of the line fills the rest
    // at once.
    EXPECT_DOUBLE_EQ(progress.back(), 0.25);
    timers.advance(1.6);
    EXPECT_EQ(events.back(), "2 running");
    EXPECT_EQ(starts, 2) << "the startup and disk scans start as their lines begin";

    ready[2] = false; // the scan goes on
    timers.advance(0.8);
    // This line fills over 2.2 * 1.6 = 3.52 s. The tolerance allows for rounding in the elapsed
    // time.
    EXPECT_NEAR(progress.back(), (2 + 0.8 / 3.52) * 0.25, 1e-12);
    // The cap of 0.95 is reached at 0.95 * 3.52 = 3.344 s. 0.8 s have already gone by, and one
    // more poll of 0.08 s makes sure the cap has been applied.
    timers.advance(3.344 - 0.8 + 0.08);
    EXPECT_DOUBLE_EQ(progress.back(), (2 + 0.95) * 0.25);
    timers.advance(10);
    EXPECT_DOUBLE_EQ(progress.back(), (2 + 0.95) * 0.25) << "held at the cap while the scan runs";
    EXPECT_EQ(events.back(), "2 running");
    ready[2] = true;
    // One poll is enough: the 2.2 s minimum is long past, so only the ready answer was holding the
    // line.
    timers.advance(0.08);
    EXPECT_EQ(events.back(), "3 running");
    EXPECT_DOUBLE_EQ(progress.back(), 0.75);
    timers.advance(1.2);
    EXPECT_EQ(events.back(), "3 done") << "the temperature line ends at its first poll from 1.2 s";
    EXPECT_DOUBLE_EQ(progress.back(), 1);
    EXPECT_TRUE(run->isWaiting()) << "the pause before the end";
    timers.advance(0.4);
    EXPECT_EQ(events.back(), "finished");
    EXPECT_FALSE(run->isWaiting());
    EXPECT_EQ(timers.pending(), 0);
}

TEST_F(AnalysisRunTest, AStoreThatNeverAnswersHoldsItsLineOnlyUntilItsMaximum)
{
    ready = {false, false, false, true};
    auto run = make();
    run->start();
    // With a poll every 80 ms, 5.92 s is the 74th and 6 s the 75th, so the line is seen on both
    // sides of its maximum.
    timers.advance(5.92);
    EXPECT_EQ(events.back(), "0 running");
    timers.advance(0.08);
    EXPECT_EQ(events.back(), "1 running") << "no snapshot: the memory line ends at 6 s";
    timers.advance(12);
    EXPECT_EQ(events.back(), "2 running") << "12 s for the startup line";
    timers.advance(30);
    EXPECT_EQ(events.back(), "3 running") << "30 s for the disk line";
    // Destroying the run is a way to stop it: its timer has to go as well, or it would call back
    // into a destroyed object.
    run.reset();
    EXPECT_EQ(timers.pending(), 0) << "the wait dies with the run";
    timers.advance(5);
    EXPECT_EQ(events.back(), "3 running");
}

// The model on its stores: a monitor rig, a disk store on fake files, the fake platform.
class OnboardingModelTest : public ::testing::Test, protected OnboardingRig {};

TEST_F(OnboardingModelTest, StartsAtTheWelcomeAndHearsTheNotificationAnswerLater)
{
    // Must be set before make(): the answer awaited below comes without any request from the test.
    notifications.status = NotificationCenter::Authorization::allowed;
    auto model = make();
    EXPECT_EQ(model->step(), Step::welcome);
    EXPECT_FALSE(model->diskAccess());
    EXPECT_TRUE(model->showInMenuBar());
    EXPECT_TRUE(model->openAtLogin());
    EXPECT_TRUE(model->offersOpenAtLogin());
    EXPECT_FALSE(model->notificationsAllowed()) << "the answer comes on a later turn";
    EXPECT_TRUE(waitUntil([&] { return model->notificationsAllowed(); }));

    // A request answered after the model went does nothing.
    notifications.grants = false;
    model->requestNotifications();
    // The model goes while the answer is still on its way. The events processed next give that
    // answer its chance to arrive, and it must not touch the destroyed model.
    model.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(notifications.requests, 1);

    items.own = StartupItems::OwnStatus::unsupported;
    notifications.status = NotificationCenter::Authorization::denied;
    notifications.grants = true;
    model = make();
    EXPECT_FALSE(model->offersOpenAtLogin());
    // Lets the denied answer come in first; otherwise the check below would show only that nothing
    // had been answered yet.
    QCoreApplication::processEvents();
    EXPECT_FALSE(model->notificationsAllowed());
    model->requestNotifications();
    EXPECT_TRUE(waitUntil([&] { return model->notificationsAllowed(); })) << "a press asks again";
}

TEST_F(OnboardingModelTest, TheGuidePollsUntilAccessIsGrantedOrLeft)
{
    auto model = make();
    model->setStep(Step::guide);
    struct Row {
        const char* action;
        std::function<void()> run;
        Phase phase;
        bool access;
        int pending;
        Step step;
    };
    // The rows tell one story on one model, each starting from the state the row before left, so
    // they cannot be reordered. pending counts the live timers: 1 while the guide polls, 0 once
    // access is granted or the guide is left. Opening the settings again puts the phase back to
    // waiting but keeps the last known access until the next check.
    const Row rows[] = {
        {"open the pane", [&] { model->openDiskAccessSettings(); }, Phase::waiting, false, 1, Step::guide},
        {"1.5 s, still refused", [&] { timers.advance(1.5); }, Phase::waiting, false, 1, Step::guide},
        {"granted, next poll", [&] { files.readable.insert("/h/Desktop"); timers.advance(1.5); }, Phase::done, true, 0, Step::guide},
        {"open again", [&] { files.readable.clear(); model->openDiskAccessSettings(); }, Phase::waiting, true, 1, Step::guide},
        {"a check finds it refused: the phase stays", [&] { model->checkDiskAccess(); }, Phase::waiting, false, 1, Step::guide},
        {"leave", [&] { model->leaveGuide(); }, Phase::waiting, false, 0, Step::permissions},
        {"later", [&] { timers.advance(10); }, Phase::waiting, false, 0, Step::permissions},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.action);
        row.run();
        EXPECT_EQ(model->guidePhase(), row.phase);
        EXPECT_EQ(model->diskAccess(), row.access);
        EXPECT_EQ(timers.pending(), row.pending);
        EXPECT_EQ(model->step(), row.step);
    }
    EXPECT_EQ(files.settingsOpened, 2);

    // The poll dies with the model.
    model->openDiskAccessSettings();
    EXPECT_EQ(timers.pending(), 1);
    model.reset();
    EXPECT_EQ(timers.pending(), 0);
}

TEST_F(OnboardingModelTest, TheAnalysisRunsOnTheStoresAndEndsOnTheSummary)
{
    auto model = make();
    // Starts the guide's poll, so that the timer count below can show that the analysis puts an
    // end to it.
    model->openDiskAccessSettings();
    model->startAnalysis();
    EXPECT_EQ(model->step(), Step::analyzing);
    EXPECT_EQ(model->analysisStates(), (std::array<State, 4>{State::running, State::pending, State::pending, State::pending}));
    EXPECT_EQ(timers.pending(), 1) << "the guide's poll stopped; one analysis wait";
    // A snapshot has to be in before 1.6 s, or the memory line would not end at its minimum.
    ASSERT_TRUE(rig.sample());
    timers.advance(1.6);
    EXPECT_EQ(model->analysisStates()[0], State::done);
    EXPECT_EQ(model->analysisStates()[1], State::running);
    EXPECT_DOUBLE_EQ(model->progress(), 0.25);
    timers.advance(1.6); // no startup store: its line counts nothing and ends at its minimum
    EXPECT_EQ(model->analysisStates()[2], State::running);
    ASSERT_TRUE(waitUntil([&] { return !disk.isScanning() && disk.report(); })) << "the disk scan started with its line";
    timers.advance(2.3); // polled every 80 ms: the line ends at the first poll from 2.2 s
    // The disk line ended at its 28th poll, at 2.24 s, so 0.06 s of the 2.3 s already belong to
    // the temperature line. That line ends within this advance, and the 0.4 s pause has only
    // begun.
    timers.advance(1.2);
    EXPECT_DOUBLE_EQ(model->progress(), 1);
    EXPECT_EQ(model->step(), Step::analyzing);
    timers.advance(0.4);
    EXPECT_EQ(model->step(), Step::summary);
    const std::vector<Finding> findings = model->findings();
    ASSERT_EQ(findings.size(), 4u);
    EXPECT_EQ(findings[1].title, "Aucune app ne s'ouvre au démarrage");
    EXPECT_EQ(findings[2].title, "Disque déjà propre");

    // A second start resets and drops the earlier wait.
    model->startAnalysis();
    model->startAnalysis();
    // Had the first run been left alive, two waits would be pending here.
    EXPECT_EQ(timers.pending(), 1);
    EXPECT_DOUBLE_EQ(model->progress(), 0);
    model.reset();
    EXPECT_EQ(timers.pending(), 0) << "closed mid-analysis: the waits stop";
}

TEST_F(OnboardingModelTest, FinishStoresTheChoicesThenCallsItsAction)
{
    struct Case {
        bool menuBar;
        bool login;
        QStringList calls;
    };
    // Accepting the opening at login records one call on the startup items; declining it records
    // none.
    const Case cases[] = {{true, true, {"own on"}}, {false, false, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.login);
        // New for each case, so that nothing stored by the first case can satisfy the second.
        MemoryDefaults fresh;
        Preferences prefs{fresh, rig.apps};
        FakeStartupItems own;
        LoginItem login{own};
        // Built last and so destroyed first, before the stores and the login item it is handed.
        // The null pointer stands where a startup store would go.
        OnboardingModel model(OnboardingModel::Services{rig.monitor, nullptr, disk, prefs, notifications,
                                                        FullDiskAccess(files), &login, fresh, rig.apps, MachineInfo{}, timers,
                                                        clock});
        model.setShowInMenuBar(c.menuBar);
        model.setOpenAtLogin(c.login);
        QStringList seen;
        // The checks sit inside the callback to prove the order: when it is called, the choices
        // have been stored and the done key is already true.
        model.setOnFinish([&] {
            seen << QStringLiteral("finish");
            EXPECT_EQ(prefs.showMenuBarIcon(), c.menuBar);
            EXPECT_EQ(own.calls(), c.calls);
            EXPECT_TRUE(fresh.boolValue(OnboardingModel::doneKey));
        });
        EXPECT_FALSE(fresh.isStored(OnboardingModel::doneKey));
        model.finish();
        // Shows that the callback ran, and only once. Without this, a callback that was never
        // called would skip the checks inside it unnoticed.
        EXPECT_EQ(seen, QStringList{"finish"});
    }
}

TEST(OnboardingStepTest, StepsAreBuiltFromTheirRawValuesOnly)
{
    // The raw values 0 to 5 are the six steps; their neighbours -1 and 6 give nullopt rather than
    // a step out of range.
    EXPECT_EQ(OnboardingModel::stepFromRaw(0), Step::welcome);
    EXPECT_EQ(OnboardingModel::stepFromRaw(5), Step::summary);
    EXPECT_EQ(OnboardingModel::stepFromRaw(6), std::nullopt);
    EXPECT_EQ(OnboardingModel::stepFromRaw(-1), std::nullopt);
    // The labels follow the order of the analysis lines, so an index into analysisStates() also
    // names its label.
    EXPECT_EQ(OnboardingModel::analysisLabels(),
              (QStringList{"Mémoire et processeur", "Apps au démarrage", "Espace disque", "Température"}));
}

} // namespace
