#pragma once

#include "Stores/AppActions.h"
#include "Stores/BackgroundPauser.h"
#include "Stores/BatteryAdvisor.h"
#include "Stores/HistoryStore.h"
#include "Stores/InboxStore.h"
#include "FakeNotificationCenter.h"
#include "FakePowerSource.h"
#include "FakeProcessControl.h"
#include "FakeTimers.h"
#include "MemoryDefaults.h"
#include "MonitorRig.h"
#include "TempAppFiles.h"

#include <QThreadPool>

#include <functional>

// What the battery advisor works with, on fakes: a monitor sampled by hand, the power facts as a
// table (a full, dimmable display), a journal and an inbox that keep to memory, a pauser over fake
// processes, and the timers the quits wait on. Whoever makes an advisor over these makes it last and
// lets it go first: it reads the power through `pool`.
struct BatteryFakes {
    FakeClock clock;
    MonitorRig rig{clock};
    FakeTimers timers{clock};
    TempAppFiles files;
    HistoryStore history{files, clock, false};
    MemoryDefaults defaults;
    InboxStore inbox{defaults, clock};
    FakeNotificationCenter notifications;
    FakeProcessControl processes;
    BackgroundPauser pauser{defaults, history, processes, clock, timers};
    FakePowerSource power;
    QThreadPool pool; // its end waits for the power reads still running
    AppActions actions{rig.apps, history, clock, timers};

    BatteryFakes()
    {
        power.display = 1;
        power.level = 0.8f;
    }

    [[nodiscard]] BatteryAdvisor::Services services(std::function<bool()> isFrontmost)
    {
        return {rig.monitor, rig.preferences, inbox, &notifications, pauser, history, power, actions, &pool,
                std::move(isFrontmost)};
    }
};
