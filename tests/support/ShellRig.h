#pragma once

#include "Actions/HistoryStore.h"
#include "Actions/InboxStore.h"
#include "Actions/ToastCenter.h"
#include "Actions/Router.h"
#include "Views/Stores.h"
#include "FakeClock.h"
#include "FakeTimers.h"
#include "MonitorRig.h"
#include "System/MachineInfo.h"
#include "TempAppFiles.h"

// The stores of the main window on fakes: a monitor that samples only when asked, an inbox and a
// journal that write nothing, a laptop, and waits that fire when the test moves the clock.
class ShellRig {
public:
    FakeClock clock;
    FakeTimers timers{clock};
    MonitorRig rig{clock};
    Router router;
    ToastCenter toasts{timers};
    TempAppFiles files;
    HistoryStore history{files, clock, false};
    InboxStore inbox{rig.defaults, clock, false};
    MachineInfo mac = laptop();
    Stores stores{rig.monitor, router, toasts, rig.preferences, history, inbox, mac, clock, timers};

    static MachineInfo laptop()
    {
        MachineInfo info;
        info.fullName = QStringLiteral("MacBook Pro (14 pouces, 2021)");
        info.shortName = QStringLiteral("MacBook Pro 14″");
        info.year = QStringLiteral("2021");
        info.chip = QStringLiteral("Apple M1 Pro");
        info.memory = 16ull << 30;
        info.systemVersion = QStringLiteral("macOS Sonoma 14.5");
        info.isLaptop = true;
        return info;
    }

    void addNotice(InboxItem::Kind kind, const QString& title)
    {
        inbox.add(kind, title, QStringLiteral("Un mot d'explication."), 0);
    }
};
