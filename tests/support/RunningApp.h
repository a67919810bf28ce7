#pragma once

#include "App/AppDelegate.h"
#include "Core/WorkerPool.h"
#include "Platform/Defaults.h"
#include "Platform/SystemPlatform.h"
#include "System/PowerInfo.h"
#include "System/SampleReader.h"

#include <QDeadlineTimer>
#include <QThreadPool>

#include <memory>

// The app built on the real platform as main() builds it, past its first run, for the clients that
// drive it on a real display. Its jobs may still run on workers when a client is done: the app ends
// first, then they are waited for before the platform they read goes, as main() does.
struct RunningApp {
    // The power facts come from the platform unless a client gives its own (a fixture battery).
    explicit RunningApp(PowerSource* ownPower = nullptr)
        : powerSource(ownPower ? *ownPower : platform.powerSource())
        , power(powerSource, platform.clock(), &workers)
        , reader(platform.clock(), platform.hostLoad(), platform.processTable(), power, platform.apps())
        , delegate(std::make_unique<AppDelegate>(AppDelegate::Platform::of(platform, powerSource), reader.reader(),
                                                 QStringList{QStringLiteral("sorvel")}))
    {
        platform.defaults().setBool(QStringLiteral("onboardingDone"), true);
        delegate->setHealthPlatform({&platform.healthFacts(), &platform.backupTool(), &platform.systemSettings()});
    }

    ~RunningApp()
    {
        delegate.reset();
        (void)WorkerPool::waitForAll(QDeadlineTimer(10000));
    }

    const SystemPlatform platform;
    PowerSource& powerSource;
    QThreadPool workers;
    PowerInfo power;
    SampleReader reader;
    std::unique_ptr<AppDelegate> delegate;
};
