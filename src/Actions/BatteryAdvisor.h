#pragma once

#include <QObject>

#include <functional>

class PowerSource;

// The battery advice. Only what the journal's undo needs is here so far: switching Low Power Mode.
class BatteryAdvisor {
public:
    // Switches Low Power Mode on or off on a worker (the system may ask the user and wait for the
    // answer); `done` gets whether it worked, on the main thread, while `context` lives.
    static void setLowPowerMode(PowerSource& power, bool on, const QObject* context, std::function<void(bool)> done);
};
