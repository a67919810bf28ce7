#pragma once

#include "Stores/BatteryAdvice.h"
#include "Stores/HistoryEntry.h"
#include "Stores/UndoHandler.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class AppActions;
class BackgroundPauser;
class Clock;
class HistoryStore;
class InboxStore;
class NotificationCenter;
class PowerSource;
class Preferences;
class QThreadPool;
class SystemMonitor;
class Timers;
struct SystemSnapshot;

// The store behind the battery savings: which advice the user unticked, applying the ticked ones one
// after another with a result each, reversing a result, the low-battery notice, and giving back at
// plug-in the tasks it paused until then. One for the whole run; it follows the monitor from the
// moment it is made.
class BatteryAdvisor final : public QObject,
                             public UndoHandler<HistoryEntry::Undo::RestoreBrightness>,
                             public UndoHandler<HistoryEntry::Undo::DisableLowPowerMode> {
    Q_OBJECT

public:
    // The outcome of one applied advice, as the results card shows it.
    struct Result {
        QString id; // the advice's
        QString title;
        QString detail;
        bool ok = false;
        std::optional<QUuid> historyID;
        bool undone = false;
        std::optional<QString> undoLabel; // none: nothing to reverse from the card

        bool operator==(const Result&) const = default;
    };

    struct Services {
        SystemMonitor& monitor;
        Preferences& preferences;
        InboxStore& inbox;
        NotificationCenter* notifications; // none: no desktop notification
        BackgroundPauser& pauser;
        HistoryStore& history;
        PowerSource& power;
        AppActions& actions; // its apps, clock and timers carry the quits
        QThreadPool* pool;   // for the power calls that wait for the system; none: the global pool
        std::function<bool()> appIsActive;
    };

    static constexpr double lowPercent = 20;
    static constexpr double noticeCooldown = 21'600;
    static constexpr double pauseLength = 14'400;
    static constexpr double quitPoll = 0.1;
    static constexpr double quitFloor = 0.4;
    static constexpr double quitLimit = 4;
    static inline const QString notificationID = QStringLiteral("sorvel.battery");
    static inline const QString noticeTitle = QStringLiteral("Batterie faible");

    // True only with both "--battery-demo" and "--snapshot" among the launch arguments.
    [[nodiscard]] static bool isDemo(const QStringList& arguments);

    BatteryAdvisor(Services services, bool demo, QObject* parent = nullptr);

    // Switches Low Power Mode on or off on a worker (the system may ask the user and wait for the
    // answer); `done` gets whether it worked, on the main thread, while `context` lives.
    static void setLowPowerMode(PowerSource& power, bool on, const QObject* context, std::function<void(bool)> done);

    // The journal's reversals of a battery entry, run off the main thread; `done` hears whether the
    // system took the change (read back), on the main thread, while `context` lives. What they change
    // is in this advisor's facts from then on.
    void restoreBrightness(double brightness, const QObject* context, std::function<void(bool)> done);
    void disableLowPowerMode(const QObject* context, std::function<void(bool)> done);
    // The same for the journal; a brightness is never set below 5 %.
    void undo(const HistoryEntry::Undo::RestoreBrightness& change, const QObject* context, UndoAnswer answer) override;
    void undo(const HistoryEntry::Undo::DisableLowPowerMode& change, const QObject* context, UndoAnswer answer) override;

    // Never waits: the facts it needs besides the snapshot are read beforehand.
    [[nodiscard]] std::vector<BatteryAdvice> advice(const SystemSnapshot& snapshot) const;
    [[nodiscard]] BatteryAdvice::Facts facts() const;

    [[nodiscard]] const QSet<QString>& deselected() const { return m_deselected; }
    [[nodiscard]] bool isApplying() const { return m_isApplying; }
    [[nodiscard]] const std::vector<Result>& results() const { return m_results; }
    [[nodiscard]] bool lowPowerSupported() const { return m_lowPowerSupported; }
    // Whether the system's Low Power Mode was on at the last read (after the last snapshot with a
    // battery, or the last switch Sorvel made); false when it could not be told.
    [[nodiscard]] bool isLowPowerModeEnabled() const { return m_lowPowerOn.value_or(false); }
    [[nodiscard]] bool isDemo() const { return m_demo; }
    // The tasks paused until the next plug-in, with the end each pause was asked for.
    [[nodiscard]] const std::map<QString, QDateTime>& pausedForBattery() const { return m_pausedForBattery; }

    void toggle(const QString& id);
    // Ticks every advice again (before the battery screen opens from a shortcut).
    void clearDeselected();
    void applySelected();
    void undo(const QString& resultID);

Q_SIGNALS:
    void deselectedChanged();
    void isApplyingChanged();
    void resultsChanged();
    void lowPowerSupportedChanged();
    void factsChanged();

private:
    // The power calls' threads: the pool given, else Qt's. A job holds the platform's power source only.
    [[nodiscard]] QThreadPool* workers() const;
    void observe(const SystemSnapshot& snapshot);
    void readFacts();
    void checkLowBattery(const SystemSnapshot& snapshot);
    void liftPauses();
    void performNext();
    void finishStep(Result result);
    void quit(const BatteryAdvice& advice, const AppUsage& row);
    void pause(const BatteryAdvice& advice, const QString& name);
    void pauseAnswered(const QString& name, const QDateTime& until, bool paused);
    void dim(float from);
    void switchLowPowerMode();
    void setApplying(bool applying);
    void setLowPowerOn(std::optional<bool> on);
    [[nodiscard]] Result* find(const QString& id);

    Services m_services;
    const bool m_demo;
    QSet<QString> m_deselected;
    bool m_isApplying = false;
    std::vector<Result> m_results;
    bool m_lowPowerSupported = false;
    std::optional<float> m_brightness;
    std::optional<bool> m_lowPowerOn;
    bool m_readingFacts = false;
    bool m_readAgain = false;
    unsigned m_writesLanded = 0; // a read begun before a write landed is stale
    std::map<QString, QDateTime> m_pausedForBattery;
    bool m_wasOnBattery = false;
    std::vector<BatteryAdvice> m_queue;
    size_t m_next = 0;
    QSet<QString> m_undoing;
};
