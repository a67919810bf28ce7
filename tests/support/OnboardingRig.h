#pragma once

#include "Stores/DiskStore.h"
#include "Stores/HistoryStore.h"
#include "Stores/OnboardingModel.h"
#include "Stores/Preferences.h"
#include "DrainWorkers.h"
#include "FakeClock.h"
#include "FakeNotificationCenter.h"
#include "FakeStartupItems.h"
#include "FakeTimers.h"
#include "FakeTrash.h"
#include "FakeUserFiles.h"
#include "MemoryDefaults.h"
#include "MonitorRig.h"
#include "System/LoginItem.h"
#include "TempAppFiles.h"

#include <memory>

// An onboarding model on the fake platform: a monitor rig, a disk store on fake files, a login item
// on fake startup items, and the fakes' clock and waits.
class OnboardingRig {
public:
    FakeClock clock;
    FakeTimers timers{clock};
    MonitorRig rig{clock};
    FakeUserFiles files;
    FakeTrash trash;
    TempAppFiles appFiles;
    HistoryStore history{appFiles, clock, false};
    DiskStore disk{files, trash, rig.apps, clock, timers, history};
    // A scan may still be using the fakes: it ends first.
    ~OnboardingRig() { drainWorkers(); }
    FakeNotificationCenter notifications;
    FakeStartupItems items;
    LoginItem loginItem{items};
    MemoryDefaults defaults;
    Preferences preferences{defaults, rig.apps};
    MachineInfo mac;

    OnboardingRig()
    {
        files.probes = {QStringLiteral("/h/Desktop")};
        files.map(UserFiles::Place::desktop, "/h/Desktop");
        mac.fullName = QStringLiteral("MacBook Air (M1, 2020)");
        mac.year = QStringLiteral("2020");
    }

    std::unique_ptr<OnboardingModel> make()
    {
        return std::make_unique<OnboardingModel>(OnboardingModel::Services{
            rig.monitor, nullptr, disk, preferences, notifications, FullDiskAccess(files), &loginItem, defaults,
            rig.apps, mac, timers, clock});
    }
};
