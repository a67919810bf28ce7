#pragma once

#include "Stores/HealthCheck.h"

#include <QDateTime>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class Clock;
class Defaults;
class InboxStore;
class NotificationCenter;
class Preferences;
struct SystemSnapshot;

// Learns, day by day, how often the machine is warm while nearly idle and for how long its processor
// is held back by heat, and judges both. The day counters of the last two weeks live in the user
// defaults; what was gathered since the last save (at most every 300 s) is in memory only. After two
// minutes of throttling in a row, a heat notice (and a notification when the app is in the
// background). Main thread, in snapshot order.
class HeatLearning {
public:
    static inline const QString heatKey = QStringLiteral("healthHeatByDay");
    static inline const QString throttleKey = QStringLiteral("healthThrottleByDay");
    static inline const QString notificationID = QStringLiteral("sorvel.heat");
    static constexpr double restCPU = 15;
    static constexpr int fullSpeed = 95;
    static constexpr double saveEvery = 300;
    static constexpr double longestGap = 30;
    static constexpr double episodeNotice = 120;
    static constexpr double keptSeconds = 1'209'600;
    static constexpr double noticeCooldown = 86'400;

    struct Services {
        Defaults& defaults;
        const Clock& clock;
        InboxStore& inbox;
        NotificationCenter& notifications;
        std::function<bool()> isActive; // whether this program is the one in front
    };

    // Nothing is learnt or written when `records` is false; the checks still read the stored days.
    HeatLearning(Services services, bool records);

    // Read weakly: the notice's texts and whether to post follow it.
    void setPreferences(const Preferences* preferences);

    void recordHeat(const SystemSnapshot& snapshot);
    void recordThrottling(const SystemSnapshot& snapshot);
    void saveHeat();
    void saveThrottling();

    // Without a temperature the machine reports, or without a way to tell throttling, the check
    // stays "learning" whatever the counters say.
    [[nodiscard]] HealthCheck heatCheck(bool heatReadable = true);
    [[nodiscard]] HealthCheck coolingCheck(bool throttlingReadable = true);

    [[nodiscard]] QString dayKey(const QDateTime& date) const;

    struct HeatBuffer {
        int rest = 0;
        int hot = 0;
    };
    struct ThrottleBuffer {
        double seen = 0;
        double throttled = 0;
    };
    [[nodiscard]] HeatBuffer heatBuffer() const { return m_heatBuffer; }
    [[nodiscard]] ThrottleBuffer throttleBuffer() const { return m_throttleBuffer; }
    [[nodiscard]] std::optional<QDateTime> throttledSince() const { return m_throttledSince; }

    // The heat notice's text for a snapshot found throttled for two minutes.
    [[nodiscard]] QString noticeBody(const SystemSnapshot& snapshot) const;

private:
    void notifyHeat(const SystemSnapshot& snapshot);
    // Whether `last` is at least `saveEvery` seconds ago; a last time in the future counts as due.
    [[nodiscard]] bool saveDue(const QDateTime& last) const;
    // Adds the two figures to today's entry and drops the days older than two weeks.
    void addToday(const QString& key, double first, double second, bool integers);

    Services m_services;
    const bool m_records;
    QPointer<const Preferences> m_preferences;

    HeatBuffer m_heatBuffer;
    QDateTime m_lastHeatSave;
    ThrottleBuffer m_throttleBuffer;
    std::optional<QDateTime> m_lastThrottleSample;
    QDateTime m_lastThrottleSave;
    std::optional<QDateTime> m_throttledSince;
};
