/*
 * Checks how a snapshot on battery and a few facts about the machine become an ordered list of
 * suggestions. Small builders make the rows, cases() pairs each input with the exact list
 * expected, and one loop compares ids, texts, strength and order. Idle times come in with the rows
 * and brightness with the facts, so no clock or device is needed. A second test looks at the
 * actions, which carry the data for applying a suggestion.
 */
#include "Stores/BatteryAdvice.h"

#include "System/SystemSnapshot.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The texts put a no-break space before the percent sign and the hour unit. The comparison is
// exact, so an ordinary space in an expected text would fail.
const QString nbsp = QString(QChar(0x00A0));
const QString photos = QStringLiteral("Indexation des fichiers");

// Builds an app that may be suggested for quitting: it has a running application, without which a
// row gets no advice, and a bundle id that returns in the advice id, such as quit:org.example.A.
// Idle time is in seconds and processor use in percent.
AppUsage app(const QString& name, double idle, double cpu, double energy = 0, bool preventsSleep = false)
{
    AppUsage row;
    row.name = name;
    row.bundleID = QStringLiteral("org.example.") + name;
    row.idleFor = idle;
    row.cpu = cpu;
    row.energy = energy;
    row.preventsSleep = preventsSleep;
    RunningApplication running;
    running.pid = 10;
    row.runningApp = running;
    return row;
}

// A background row has no bundle id or running application here; the advice recognises it by name.
AppUsage task(const QString& name, double cpu)
{
    AppUsage row;
    row.kind = AppUsage::Kind::background;
    row.name = name;
    row.cpu = cpu;
    return row;
}

// Running on battery is the precondition for all advice, so every case starts here, and those
// about mains or a missing battery alter the result.
SystemSnapshot onBattery(std::vector<AppUsage> apps)
{
    SystemSnapshot s;
    BatteryStatus battery;
    battery.onBattery = true;
    battery.percent = 40;
    s.battery = battery;
    s.apps = std::move(apps);
    return s;
}

// An empty title or detail is not compared, which lets a case about order or strength leave out
// the texts. The id and the strength are compared each time.
struct Expected {
    QString id;
    QString title;
    QString detail;
    bool strong;
};

// The function receives default facts and changes only what its case is about.
struct Case {
    const char* name;
    SystemSnapshot snapshot;
    std::function<void(BatteryAdvice::Facts&)> facts;
    std::vector<Expected> expected;
};

const QString dimDetail80 = QStringLiteral("De 80") + nbsp + QStringLiteral("% à 50") + nbsp
    + QStringLiteral("% · l'écran est ce qui consomme le plus");
const Expected lowPower{QStringLiteral("lowpower"), QStringLiteral("Activer le mode Économie d'énergie"),
                        QStringLiteral("Réglage du système, sur batterie seulement · le système vous demandera votre mot de passe"),
                        true};

std::vector<Case> cases()
{
    // Leaves the facts at their defaults, where neither dimming nor Low Power Mode is suggested.
    auto none = [](BatteryAdvice::Facts&) {};
    std::vector<Case> all;

    // The limit for idle time is one full hour and is included: 3599 s gives nothing, while 3600 s
    // in the next case gives advice and reads as 1 h.
    all.push_back({"idle 3599 s is too recent", onBattery({app("A", 3599, 8)}), none, {}});
    all.push_back({"idle 3600 s at 8 %", onBattery({app("A", 3600, 8)}), none,
                   {{"quit:org.example.A", "Quitter A",
                     QStringLiteral("Inutilisé depuis 1") + nbsp + QStringLiteral("h · utilise 8") + nbsp + QStringLiteral("% du processeur"), false}}});
    // Preventing sleep is reason enough at a load that would not count by itself. The text then
    // leaves the processor out, while at 12 % in the next case it names both reasons.
    all.push_back({"sleep preventer at 0.5 %", onBattery({app("A", 7200, 0.5, 100, true)}), none,
                   {{"quit:org.example.A", "Quitter A",
                     QStringLiteral("Inutilisé depuis 2") + nbsp + QStringLiteral("h · empêche votre ordinateur de se mettre en veille"), false}}});
    all.push_back({"sleep preventer at 12 %", onBattery({app("A", 7200, 12, 100, true)}), none,
                   {{"quit:org.example.A", "Quitter A",
                     QStringLiteral("Inutilisé depuis 2") + nbsp + QStringLiteral("h · utilise 12") + nbsp
                         + QStringLiteral("% du processeur et empêche la mise en veille"),
                     false}}});

    // Four candidates: the three with most energy, equal energy ordered by processor use.
    all.push_back({"three of four by energy then processor",
                   onBattery({app("Low", 4000, 9, 100), app("B", 4000, 9, 3000), app("C", 4000, 30, 3000),
                              app("Top", 4000, 9, 6000)}),
                   none,
                   {{"quit:org.example.Top", "Quitter Top", {}, true},
                    {"quit:org.example.C", "Quitter C", {}, true},
                    {"quit:org.example.B", "Quitter B", {}, false}}});

    // These five rows share an idle time and a load that would justify quitting, so a row can only
    // be left out because of the one property changed on it.
    AppUsage protectedApp = app("P", 4000, 30);
    protectedApp.isProtected = true;
    AppUsage handleless = app("H", 4000, 30);
    handleless.runningApp.reset();
    AppUsage background = app("G", 4000, 30);
    background.kind = AppUsage::Kind::background;
    AppUsage system = app("S", 4000, 30);
    system.kind = AppUsage::Kind::system;
    AppUsage menuBar = app("M", 4000, 30);
    menuBar.isMenuBarApp = true;
    // Without a bundle id the advice needs another identity, so the expected id is quit:task:M,
    // built from the name.
    menuBar.bundleID.reset();
    all.push_back({"only the menu-bar app of the rows never quit", onBattery({protectedApp, handleless, background, system, menuBar}),
                   none, {{"quit:task:M", "Quitter M", {}, true}}});

    // A task counts from 2 % and is strong at 10 %. The last row has the highest load of all but a
    // name that is not among the pausable tasks, so it gets nothing.
    all.push_back({"pausable tasks: 1.9 % none, 10 % strong, paused none, unknown none",
                   onBattery({task(photos, 1.9), task(QStringLiteral("Indexation des fichiers de KDE"), 10), task("other", 50)}),
                   none,
                   {{QStringLiteral("pause:Indexation des fichiers de KDE"), QStringLiteral("Mettre en pause « Indexation des fichiers de KDE »"),
                     QStringLiteral("Reprendra dès que l'ordinateur sera rebranché"), true}}});
    // At 5 % this task would get advice; its name in the paused set is what removes it.
    all.push_back({"a paused task gets no advice", onBattery({task(photos, 5)}),
                   [](BatteryAdvice::Facts& f) { f.pausedTasks.insert(photos); }, {}});
    all.push_back({"a task at 2 % is moderate", onBattery({task(photos, 2)}), none,
                   {{QStringLiteral("pause:Indexation des fichiers"), QStringLiteral("Mettre en pause « Indexation des fichiers »"), {}, false}}});

    // Dimming is suggested only above 0.6, and that value itself is still left alone. At 0.61 the
    // text goes from 61 % to the fixed target of 50 %.
    all.push_back({"brightness 0.6 keeps the screen", onBattery({}), [](auto& f) { f.brightness = 0.6f; }, {}});
    all.push_back({"brightness 0.61 dims", onBattery({}), [](auto& f) { f.brightness = 0.61f; },
                   {{"dim", "Baisser la luminosité de l'écran",
                     QStringLiteral("De 61") + nbsp + QStringLiteral("% à 50") + nbsp
                         + QStringLiteral("% · l'écran est ce qui consomme le plus"),
                     true}}});
    all.push_back({"Low Power Mode supported and off", onBattery({}), [](auto& f) { f.lowPowerSupported = true; }, {lowPower}});
    all.push_back({"Low Power Mode already on", onBattery({}),
                   [](auto& f) {
                       f.lowPowerSupported = true;
                       f.lowPowerOn = true;
                   },
                   {}});
    all.push_back({"Low Power Mode unsupported", onBattery({}), none, {}});

    // Energy 0 everywhere (unreadable): the energy clauses never hold, processor use orders.
    all.push_back({"all-zero energy", onBattery({app("Idle", 9000, 3), app("A", 9000, 8), app("B", 9000, 25)}), none,
                   {{"quit:org.example.B", "Quitter B", {}, true}, {"quit:org.example.A", "Quitter A", {}, false}}});

    // The task comes before the app in the snapshot but after it in the advice: the kind of advice
    // decides the order, not the position of the row.
    all.push_back({"order: quits, pauses, dim, Low Power Mode",
                   onBattery({task(photos, 4), app("A", 4000, 9)}),
                   [](auto& f) {
                       f.brightness = 0.8f;
                       f.lowPowerSupported = true;
                   },
                   {{"quit:org.example.A", "Quitter A", {}, false},
                    {QStringLiteral("pause:Indexation des fichiers"), {}, {}, false},
                    {"dim", {}, dimDetail80, true},
                    lowPower}});

    // In demo mode the list is fixed. The idle app at 30 % gets no quit advice, and dimming starts
    // from 80 % although no brightness was set.
    all.push_back({"demo list", onBattery({app("A", 4000, 30)}), [](auto& f) { f.demo = true; },
                   {{QStringLiteral("pause:Indexation des fichiers"), QStringLiteral("Mettre en pause « Indexation des fichiers »"),
                     QStringLiteral("Reprendra dès que l'ordinateur sera rebranché"), false},
                    {"dim", "Baisser la luminosité de l'écran", dimDetail80, true},
                    lowPower}});

    // Every source of advice is switched on here, so the empty list can only come from the mains
    // power.
    SystemSnapshot mains = onBattery({app("A", 4000, 30)});
    mains.battery->onBattery = false;
    all.push_back({"on mains, even in demo", mains,
                   [](auto& f) {
                       f.demo = true;
                       f.brightness = 0.9f;
                       f.lowPowerSupported = true;
                   },
                   {}});
    SystemSnapshot noBattery = onBattery({app("A", 4000, 30)});
    noBattery.battery.reset();
    all.push_back({"without a battery, even in demo", noBattery, [](auto& f) { f.demo = true; }, {}});
    return all;
}

TEST(BatteryAdviceTest, RulesTurnFactsIntoOrderedAdvice)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        BatteryAdvice::Facts facts;
        c.facts(facts);
        const auto advice = BatteryAdvice::list(c.snapshot, facts);
        // Stops at a wrong count, because the loop below uses the index of the advice to read the
        // expected list too.
        ASSERT_EQ(advice.size(), c.expected.size());
        for (size_t i = 0; i < advice.size(); ++i) {
            const Expected& e = c.expected[i];
            EXPECT_EQ(advice[i].id, e.id);
            if (!e.title.isEmpty()) {
                EXPECT_EQ(advice[i].title, e.title);
            }
            if (!e.detail.isEmpty()) {
                EXPECT_EQ(advice[i].detail, e.detail);
            }
            EXPECT_EQ(advice[i].strong, e.strong) << advice[i].id.toStdString();
        }
    }
}

TEST(BatteryAdviceTest, ActionsCarryWhatApplyingNeeds)
{
    BatteryAdvice::Facts facts;
    facts.brightness = 0.61f;
    AppUsage row = app("A", 4000, 30);
    // Memory plays no part in the ids and texts compared above. Finding the 123 again in the
    // action shows that the app's row data travels with it.
    row.memory = 123;
    const auto advice = BatteryAdvice::list(onBattery({row, task(photos, 3)}), facts);
    ASSERT_EQ(advice.size(), 3u);
    // The type is asserted before each std::get, which would throw on another alternative and hide
    // which action was wrong.
    ASSERT_TRUE(std::holds_alternative<BatteryAdvice::QuitApp>(advice[0].action));
    EXPECT_EQ(std::get<BatteryAdvice::QuitApp>(advice[0].action).app.memory, 123u);
    ASSERT_TRUE(std::holds_alternative<BatteryAdvice::PauseTask>(advice[1].action));
    EXPECT_EQ(std::get<BatteryAdvice::PauseTask>(advice[1].action).name, photos);
    ASSERT_TRUE(std::holds_alternative<BatteryAdvice::DimScreen>(advice[2].action));
    // The action keeps the brightness as it was measured, not the rounded percentage shown in the
    // text.
    EXPECT_EQ(std::get<BatteryAdvice::DimScreen>(advice[2].action).from, 0.61f);
}

} // namespace
