#pragma once

#include "Stores/HealthStore.h"
#include "Stores/InboxStore.h"
#include "FakeClock.h"
#include "FakeHealthFacts.h"
#include "FakeNotificationCenter.h"
#include "FakeSystemSettings.h"
#include "FakeTimers.h"
#include "HealthRows.h"
#include "MemoryDefaults.h"
#include "System/HealthChecker.h"
#include "WaitUntil.h"

#include <QThreadPool>

#include <memory>
#include <optional>

// A health store on fakes: a Linux desktop up for three days, reads on a one-thread pool of its
// own, and a disk whose verdict the test gives (or never does). Change `facts`, `machine` or
// `probes`, then make() the store they feed.
struct HealthRig {
    FakeClock clock;
    FakeTimers timers{clock};
    MemoryDefaults defaults;
    MemoryDefaults inboxDefaults;
    InboxStore inbox{inboxDefaults, clock};
    FakeNotificationCenter notifications;
    FakeHealthFacts facts;
    FakeSystemSettings settings;
    QThreadPool pool;
    HealthChecker::Machine machine;
    HealthChecker::Probes probes;
    std::unique_ptr<HealthChecker> checker;
    std::unique_ptr<HealthStore> store;

    HealthRig()
    {
        pool.setMaxThreadCount(1);
        machine.systemName = QStringLiteral("Debian GNU/Linux 12 (bookworm)");
        facts.uptimeValue = 3 * 86'400;
    }

    // `records` false plays "--snapshot".
    HealthStore& make(bool records, bool hasBatteryScreen)
    {
        store.reset();
        checker = std::make_unique<HealthChecker>(facts, machine, probes, timers, &pool);
        store = std::make_unique<HealthStore>(HealthStore::Services{*checker, inbox, defaults, clock, timers,
                                                                    notifications, [] { return false; }, &settings,
                                                                    hasBatteryScreen},
                                              records);
        return *store;
    }

    // Answers the pass under way with the disk's verdict once the file reads are done; true once
    // published.
    bool answer(const std::optional<QString>& disk)
    {
        if (!waitUntil([&] { return !facts.disks.empty() && pool.activeThreadCount() == 0; }))
            return false;
        facts.answerDisk(disk);
        return waitUntil([&] { return !store->isChecking(); });
    }
    // Runs one pass with the disk's verdict; true once published.
    bool pass(const std::optional<QString>& disk)
    {
        store->refresh();
        return answer(disk);
    }
};
