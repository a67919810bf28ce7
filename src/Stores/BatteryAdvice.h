#pragma once

#include "System/AppUsage.h"

#include <QIcon>
#include <QSet>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

struct SystemSnapshot;

// One saving proposed while the machine runs on battery, with what applying it does.
struct BatteryAdvice {
    struct QuitApp {
        AppUsage app; // the row of the snapshot the advice was made from
    };
    struct PauseTask {
        QString name; // a task of BackgroundPauser::pausable
    };
    struct DimScreen {
        float from = 0; // the built-in display's brightness when the advice was made, 0 to 1
    };
    struct LowPowerMode {};
    using Action = std::variant<QuitApp, PauseTask, DimScreen, LowPowerMode>;

    // What the rules need besides the snapshot, gathered off the main thread beforehand so that the
    // rules themselves never wait.
    struct Facts {
        bool demo = false;
        QSet<QString> pausedTasks;          // names the background pauser holds a pause for
        std::optional<float> brightness;    // of the built-in display; none when it cannot be read
        bool lowPowerSupported = false;
        bool lowPowerOn = false;
    };

    static constexpr double idleThreshold = 3600;
    static constexpr double target = 0.5; // the brightness dimming sets
    static constexpr float dimAbove = 0.6f;
    static constexpr int maxQuits = 3;

    QString id;
    QString title;
    QString detail;
    QString symbol;
    bool strong = false;
    Action action;
    QIcon appIcon;

    // The savings for one snapshot, in the order they are shown: quits, pauses, dimming, Low Power
    // Mode. Empty unless the machine has a battery and runs on it.
    [[nodiscard]] static std::vector<BatteryAdvice> list(const SystemSnapshot& snapshot, const Facts& facts);
    // The fixed list shown with "--battery-demo --snapshot".
    [[nodiscard]] static std::vector<BatteryAdvice> demoList();
};
