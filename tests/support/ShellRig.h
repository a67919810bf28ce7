#pragma once

#include "Stores/HistoryStore.h"
#include "Stores/InboxStore.h"
#include "Stores/ToastCenter.h"
#include "Stores/Router.h"
#include "FakeClock.h"
#include "FakeTimers.h"
#include "MonitorRig.h"
#include "System/MachineInfo.h"
#include "TempAppFiles.h"
#include "Views/History/HistoryView.h"
#include "Views/Notices/NoticesView.h"
#include "Views/Shell/RootView.h"
#include "Views/Settings/SettingsView.h"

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

    // What the window's host and its pages read, on these fakes. The settings reach none of the
    // system: a test hands them its own.
    [[nodiscard]] RootView::Needs window() { return {router, toasts, clock, inbox, mac}; }
    [[nodiscard]] HistoryView::Needs journal() { return {history, toasts, clock}; }
    [[nodiscard]] NoticesView::Needs notices() { return {inbox, router, clock, timers}; }
    [[nodiscard]] SettingsView::Needs settings()
    {
        return {router, mac, {rig.preferences}, {rig.preferences, router, toasts}};
    }

    // Every screen with an entry, as in the app's window, so that every sidebar row is live; only the
    // pages given are built.
    [[nodiscard]] static RootView::Pages everyScreen(RootView::Pages built)
    {
        for (Screen screen : allScreens)
            built.try_emplace(screen, []() -> QWidget* { return nullptr; });
        return built;
    }

    static MachineInfo laptop()
    {
        MachineInfo info;
        info.fullName = QStringLiteral("MacBook Pro (14 pouces, 2021)");
        info.shortName = QStringLiteral("MacBook Pro 14″");
        info.year = QStringLiteral("2021");
        info.chip = QStringLiteral("Apple M1 Pro");
        info.memory = 16ull << 30;
        info.systemVersion = QStringLiteral("Debian GNU/Linux 12 (bookworm)");
        info.isLaptop = true;
        return info;
    }

    void addNotice(InboxItem::Kind kind, const QString& title)
    {
        inbox.add(kind, title, QStringLiteral("Un mot d'explication."), 0);
    }
};
