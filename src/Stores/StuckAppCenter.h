#pragma once

#include "Stores/StuckApp.h"
#include "Stores/ToastCenter.h"
#include "Platform/Timers.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class AppActions;
class HangDetector;
class NotificationCenter;
class Preferences;
class SystemMonitor;
struct SystemSnapshot;

// Notices apps that stop responding and holds the one app the stuck-app dialog shows: found by the
// hang check after 120 s without an answer, or handed over by a quit that did not complete. Follows
// the shown app every 500 ms and carries out the dialog's choices. Main thread.
class StuckAppCenter final : public QObject {
    Q_OBJECT

public:
    static constexpr double hangDelay = 120;
    static constexpr double quietPeriod = 600;
    static constexpr double followPoll = 0.5;
    static constexpr double recheckDelay = 30;
    static constexpr double saveWatch = 600;
    static inline const QString notificationID = QStringLiteral("sorvel.stuck");

    // `isActive`: whether this program is the one in front.
    StuckAppCenter(AppActions& actions, const HangDetector& hangs, NotificationCenter& notifications,
                   std::function<bool()> isActive, QObject* parent = nullptr);
    ~StuckAppCenter() override;

    // Set at launch, before watch().
    void setToasts(ToastCenter* toasts) { m_toasts = toasts; }
    void setPreferences(const Preferences* preferences) { m_preferences = preferences; }
    void setShowMainWindow(std::function<void()> show) { m_showMainWindow = std::move(show); }
    void setMainWindowVisible(std::function<bool()> visible) { m_isMainWindowVisible = std::move(visible); }
    [[nodiscard]] const std::function<void()>& showMainWindow() const { return m_showMainWindow; }

    // Runs the hang check on every snapshot the monitor publishes. Called once.
    void watch(const SystemMonitor& monitor);
    void checkHangs(const SystemSnapshot& snapshot);

    // A quit that did not complete within 3 s.
    void appDidNotQuit(const RunningApplication& app, const QString& name, int64_t memory);

    [[nodiscard]] const std::optional<StuckApp>& current() const { return m_current; }

    // The dialog's choices; each does nothing when no app is shown.
    void forceQuit();
    void waitMore();
    void saveThenQuit();
    void keepOpen();
    void dismiss();

    // Whole minutes from `since` to `now`, in words.
    [[nodiscard]] static QString duration(const QDateTime& since, const QDateTime& now);
    [[nodiscard]] QString duration(const QDateTime& since) const;

Q_SIGNALS:
    void currentChanged();

private:
    void show(StuckApp app);
    void setCurrent(std::optional<StuckApp> app);
    void postNotification(const StuckApp& app);
    void watchWhileShown(const StuckApp& app);
    void close();
    void recheck(const QUuid& id);
    void toast(const QString& text, double duration, std::optional<QString> label = {},
               std::function<void()> action = {});
    [[nodiscard]] QUuid recordQuit(const std::optional<QString>& path, const QString& title,
                                   const QString& detail, int64_t memory);

    AppActions& m_actions;
    const HangDetector& m_hangs;
    NotificationCenter& m_notifications;
    std::function<bool()> m_isActive;
    QPointer<ToastCenter> m_toasts;
    const Preferences* m_preferences = nullptr;
    std::function<void()> m_showMainWindow;
    std::function<bool()> m_isMainWindowVisible = [] { return false; };

    std::optional<StuckApp> m_current;
    QHash<int32_t, QDateTime> m_unresponsiveSince;
    QHash<int32_t, QDateTime> m_quietUntil;
    std::unique_ptr<Timers::Pending> m_recheck;
};
