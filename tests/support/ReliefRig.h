#pragma once

#include "Stores/AppActions.h"
#include "Stores/HistoryStore.h"
#include "Stores/ToastCenter.h"
#include "FakeApps.h"
#include "FakeClock.h"
#include "FakeTimers.h"
#include "System/AppUsage.h"
#include "TempAppFiles.h"

// The collaborators of the relief stores on fakes: a clock and timers the test moves, a journal that
// writes nothing, the apps as a table, a toast centre on the same timers.
struct ReliefRig {
    FakeClock clock;
    FakeTimers timers{clock};
    TempAppFiles files;
    HistoryStore history{files, clock, false};
    FakeApps apps;
    ToastCenter toasts{timers};
    AppActions actions{apps, history, clock, timers};

    // A running app row of a snapshot.
    static AppUsage row(int32_t pid, const QString& name, uint64_t memory,
                        const QString& path = QStringLiteral("/usr/share/applications/app.desktop"))
    {
        AppUsage row;
        row.id = pid;
        row.startTime = uint64_t(pid) * 1000;
        row.name = name;
        row.memory = memory;
        RunningApplication app;
        app.pid = pid;
        app.startTime = row.startTime;
        app.localizedName = name;
        app.bundlePath = path;
        row.runningApp = app;
        row.bundleID = QStringLiteral("org.example.") + name;
        return row;
    }

    // Ends the app `seconds` from now, on the test's timeline.
    std::unique_ptr<Timers::Pending> endAt(double seconds, int32_t pid)
    {
        return timers.after(seconds, [this, pid] { apps.end(pid); });
    }

    [[nodiscard]] QString toastText() const { return toasts.current() ? toasts.current()->text : QString(); }
};
