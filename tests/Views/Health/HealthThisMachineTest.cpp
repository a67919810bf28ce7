/*
 * Runs one full health pass on the machine that runs the tests, with the Linux sources for facts,
 * backups and settings and fakes only for stored defaults and notifications. Showing the health
 * view starts the pass; the test waits for it to end, then compares the checks with what the same
 * sources answer when asked directly. Expectations therefore depend on what the machine offers: a
 * missing source must give an unknown check or a plain text saying so.
 */
#include "TestPaths.h"
#include "Stores/HealthStore.h"
#include "Stores/InboxStore.h"
#include "Stores/Router.h"
#include "Platform/Linux/Settings/DejaDupSettings.h"
#include "Platform/Linux/Machine/LinuxClock.h"
#include "Platform/Linux/Machine/LinuxHealthFacts.h"
#include "Platform/Linux/Settings/LinuxSystemSettings.h"
#include "Platform/Linux/Machine/MainThreadTimers.h"
#include "Platform/Linux/Services/UDisksClient.h"
#include "System/HealthChecker.h"
#include "Views/Health/HealthCard.h"
#include "Views/Health/HealthView.h"

#include "FakeNotificationCenter.h"
#include "MemoryDefaults.h"
#include "MotionSwitch.h"
#include "TestPageHost.h"
#include "WaitUntil.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QThreadPool>

#include <gtest/gtest.h>

using Kind = HealthCheck::Kind;
using Status = HealthCheck::Status;

// A pass over this machine's real facts: what it cannot tell shows as not checked, never as a
// warning, and every button the screen draws can do something here.
TEST(HealthThisMachineTest, APassOverTheRealMachine)
{
    MotionSwitch motion{false};
    LinuxClock clock;
    MainThreadTimers timers;
    MemoryDefaults defaults;
    MemoryDefaults inboxDefaults;
    InboxStore inbox{inboxDefaults, clock};
    FakeNotificationCenter notifications;
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    const QDBusConnection system = QDBusConnection::systemBus();
    LinuxHealthFacts facts(QStringLiteral("/proc"), QStringLiteral("/sys"), std::make_shared<UDisksClient>(system),
                           QStringLiteral("/dev"), &pool);
    DejaDupSettings backup(clock);
    LinuxSystemSettings settings(LinuxSystemSettings::foldersFromEnvironment(), &pool);
    HealthChecker::Machine machine;
    machine.systemName = QStringLiteral("Linux");
    HealthChecker::Probes probes;
    // Holds a reference, so the backup settings must outlive the checker. No readable state stays
    // "no answer", which is kept apart from a backup that is not configured.
    probes.backup = [&backup]() -> std::optional<HealthReadings::BackupInfo> {
        const std::optional<BackupTool::State> state = backup.read();
        if (!state)
            return std::nullopt;
        return HealthReadings::BackupInfo{state->configured, state->automatic, state->last};
    };
    HealthChecker checker(facts, machine, probes, timers, &pool);
    HealthStore store({checker, inbox, defaults, clock, timers, notifications, [] { return false; }, &settings, false},
                      false);
    Router router;

    auto* view = new HealthView(store, router, clock);
    TestPageHost host(view, {1000, 1700});
    host.show();
    // Nothing here asks for a pass by hand: the store has no result yet, so showing the view must
    // have started one.
    ASSERT_TRUE(store.isChecking());
    ASSERT_TRUE(waitUntil([&] { return !store.isChecking(); }, 25000)) << "the pass ends within its bound";

    const std::vector<HealthCheck>& checks = store.checks();
    ASSERT_GE(checks.size(), 6u);
    ASSERT_LE(checks.size(), 9u);
    // Strictly rising kinds prove the order and also that no kind appears twice.
    for (size_t i = 1; i < checks.size(); ++i)
        EXPECT_LT(int(checks[i - 1].kind), int(checks[i].kind));

    const auto find = [&](Kind kind) {
        return std::find_if(checks.begin(), checks.end(), [kind](const HealthCheck& c) { return c.kind == kind; });
    };
    // The order of the tests matters: the bus interface is used only once the connection is known
    // to be up.
    const bool udisks = system.isConnected() && system.interface()
                        && system.interface()->isServiceRegistered(UDisksClient::serviceName).value();
    if (!udisks) {
        EXPECT_EQ(find(Kind::disk)->status, Status::unknown);
    }
    EXPECT_NE(find(Kind::disk)->status, Status::important) << "a machine under test is not expected to fail";
    // Asked again after the pass, so the expected headline follows what this machine's backup tool
    // can really tell.
    if (!backup.read()) {
        EXPECT_EQ(find(Kind::backup)->headline, "État des sauvegardes non disponible");
    }
    // Heat and throttling are separate sources, and either may be missing alone: the first decides
    // the heat check, the second the cooling check.
    const HealthFacts::HeatSources heat = facts.heatSources();
    if (!heat.heat) {
        EXPECT_EQ(find(Kind::heat)->status, Status::unknown);
    }
    if (!heat.throttling) {
        EXPECT_EQ(find(Kind::cooling)->status, Status::unknown);
    }
    EXPECT_NE(find(Kind::restart), checks.end());
    EXPECT_NE(find(Kind::system), checks.end());

    // Every button drawn works here.
    for (const HealthCheck& check : checks) {
        HealthCard* card = view->card(check.kind);
        ASSERT_TRUE(card);
        if (card->button()) {
            // Holds in one direction only: a drawn button must have an action that the store can
            // perform, while a card without a button is not questioned.
            EXPECT_TRUE(check.action && store.canPerform(*check.action));
        }
    }
    QDir().mkpath(QStringLiteral(SORVEL_TEST_OUTPUT "/health"));
    EXPECT_TRUE(host.picture().save(QStringLiteral(SORVEL_TEST_OUTPUT "/health/this-machine-page.png")));
}
