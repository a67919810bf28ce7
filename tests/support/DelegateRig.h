#pragma once

#include "App/AppDelegate.h"
#include "DrainWorkers.h"
#include "FakeActivity.h"
#include "FakeApps.h"
#include "FakeBundleInfo.h"
#include "FakeCallApps.h"
#include "FakeClock.h"
#include "FakeDesktopSettings.h"
#include "FakeMachineIdentity.h"
#include "FakeNotificationCenter.h"
#include "FakePowerSource.h"
#include "FakeProcessControl.h"
#include "FakeScripting.h"
#include "FakeSlowing.h"
#include "FakeStartupItems.h"
#include "FakeStatusItem.h"
#include "FakeTimers.h"
#include "FakeTrash.h"
#include "FakeUserFiles.h"
#include "FakeWorkspace.h"
#include "MemoryDefaults.h"
#include "MotionSwitch.h"
#include "Platform/TerminationSignals.h"
#include "TempAppFiles.h"

#include <QApplication>
#include <QStringList>

#include <atomic>
#include <memory>

// The delegate on the whole fake platform, motion off, on this build's own (supported) system, with
// a monitor that reads an empty machine and counts its reads. Nothing is stored: a fresh defaults
// makes the launch a first run.
class DelegateRig {
public:
    MotionSwitch motion{false};
    FakeClock clock;
    FakeTimers timers{clock};
    MemoryDefaults defaults;
    FakeApps apps;
    TempAppFiles files;
    FakeNotificationCenter notifications;
    FakeMachineIdentity identity;
    FakeBundleInfo bundle;
    FakeDesktopSettings desktop;
    TerminationSignals termination;
    FakeWorkspace workspace;
    FakeStatusItem statusItem;
    FakeActivity activity;
    FakeProcessControl processes;
    FakeSlowing slowing;
    FakeCallApps callApps;
    FakeScripting scripting;
    FakePowerSource power;
    FakeUserFiles userFiles;
    FakeTrash trash;
    FakeStartupItems startupItems;
    std::atomic<int> reads = 0;

    DelegateRig()
    {
        identity.version.knownRelease.reset();
        bundle.values[QStringLiteral("LSMinimumSystemVersion")] = QStringLiteral("13.0");
    }
    // The stores' jobs may still be using the fakes: they end first. A launch turns the quit on the
    // last window off; the next test starts from Qt's own setting.
    ~DelegateRig()
    {
        drainWorkers();
        QApplication::setQuitOnLastWindowClosed(true);
    }

    std::unique_ptr<AppDelegate> make(QStringList arguments = {})
    {
        AppDelegate::Platform platform{clock,     timers,    defaults,  apps,        files,     notifications,
                                       identity,  bundle,    desktop,   termination, workspace, statusItem,
                                       activity,  nullptr,   processes, slowing,     callApps,  scripting,
                                       power,     userFiles, trash,     {},          &startupItems};
        return std::make_unique<AppDelegate>(
            platform,
            [this] {
                ++reads;
                return SystemMonitor::Reading{};
            },
            arguments);
    }
};
