#pragma once

#include "Stores/AnalysisRun.h"
#include "Stores/StartupEntry.h"
#include "Core/Tone.h"
#include "Platform/Timers.h"
#include "System/DiskReport.h"
#include "System/FullDiskAccess.h"
#include "System/MachineInfo.h"
#include "System/SystemSnapshot.h"

#include <QObject>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Apps;
class Clock;
class Defaults;
class DiskStore;
class LoginItem;
class NotificationCenter;
class Preferences;
class StartupStore;
class SystemMonitor;

// The state behind the first-run window: the step shown, the two permissions, the Full Disk Access
// guide, the timed first analysis and its findings, the two closing options, and what finishing
// stores. Main thread; it opens no window and starts nothing until asked.
class OnboardingModel final : public QObject {
    Q_OBJECT

public:
    enum class Step { welcome = 0, how = 1, permissions = 2, guide = 3, analyzing = 4, summary = 5 };
    enum class GuidePhase { idle, waiting, done };
    enum class StepState { pending, running, done };

    // One line of the summary.
    struct Finding {
        QString id; // "memory", "startup", "disk", "heat"
        QString symbol;
        QString title;
        QString detail;
        QString chip;
        Tone tone = Tone::ok;

        bool operator==(const Finding&) const = default;
    };

    struct Services {
        SystemMonitor& monitor;
        StartupStore* startup; // none: the startup line counts nothing
        DiskStore& disk;
        Preferences& preferences;
        NotificationCenter& notifications;
        FullDiskAccess diskAccess;
        LoginItem* loginItem; // none: the app cannot open itself at login here
        Defaults& defaults;
        Apps& apps;
        MachineInfo mac;
        Timers& timers;
        const Clock& clock;
    };

    // Written true by finish(); the next launch then opens the main window.
    static inline const QString doneKey = QStringLiteral("onboardingDone");
    static constexpr double pollInterval = 1.5;
    static constexpr double minimumDiskFinding = 500'000'000;

    explicit OnboardingModel(Services services, QObject* parent = nullptr);
    ~OnboardingModel() override;

    [[nodiscard]] static std::optional<Step> stepFromRaw(int raw);
    [[nodiscard]] static const QStringList& analysisLabels();

    [[nodiscard]] Step step() const { return m_step; }
    [[nodiscard]] bool diskAccess() const { return m_diskAccess; }
    [[nodiscard]] bool notificationsAllowed() const { return m_notificationsAllowed; }
    [[nodiscard]] GuidePhase guidePhase() const { return m_guidePhase; }
    [[nodiscard]] double progress() const { return m_progress; }
    [[nodiscard]] const std::array<StepState, 4>& analysisStates() const { return m_analysisStates; }
    [[nodiscard]] bool showInMenuBar() const { return m_showInMenuBar; }
    [[nodiscard]] bool openAtLogin() const { return m_openAtLogin; }
    // Whether the login option is offered: the app can open itself at login on this system.
    [[nodiscard]] bool offersOpenAtLogin() const { return m_offersOpenAtLogin; }

    [[nodiscard]] SystemMonitor& monitor() const { return m_s.monitor; }
    [[nodiscard]] Apps& apps() const { return m_s.apps; }
    [[nodiscard]] const MachineInfo& mac() const { return m_s.mac; }
    [[nodiscard]] Timers& timers() const { return m_s.timers; }
    [[nodiscard]] const Clock& clock() const { return m_s.clock; }
    [[nodiscard]] bool isPolling() const { return m_poll != nullptr; }
    [[nodiscard]] bool isAnalysing() const { return m_run && m_run->isWaiting(); }

    void setStep(Step step);
    void setShowInMenuBar(bool on);
    void setOpenAtLogin(bool on);
    void setOnFinish(std::function<void()> action) { m_onFinish = std::move(action); }

    void requestNotifications();
    void openDiskAccessSettings();
    void checkDiskAccess();
    void leaveGuide();
    void startAnalysis();
    void finish();

    [[nodiscard]] std::vector<Finding> findings() const;
    [[nodiscard]] int improvableCount() const { return improvableCount(findings()); }

    // The summary's lines from what the stores hold: no snapshot gives no memory line and normal heat,
    // no report a clean disk.
    [[nodiscard]] static std::vector<Finding> findings(const std::optional<SystemSnapshot>& snapshot,
                                                       const std::vector<StartupEntry>& entries,
                                                       const std::optional<DiskReport>& report);
    [[nodiscard]] static int improvableCount(const std::vector<Finding>& findings);

Q_SIGNALS:
    void stepChanged();
    void diskAccessChanged();
    void notificationsAllowedChanged();
    void guidePhaseChanged();
    void progressChanged();
    void analysisStatesChanged();
    void showInMenuBarChanged();
    void openAtLoginChanged();

private:
    void refreshNotificationStatus();
    void setDiskAccess(bool granted);
    void setNotificationsAllowed(bool allowed);
    void setGuidePhase(GuidePhase phase);
    void setProgress(double progress);
    void setAnalysisState(int index, StepState state);
    void schedulePoll();

    Services m_s;
    Step m_step = Step::welcome;
    bool m_diskAccess = false;
    bool m_notificationsAllowed = false;
    GuidePhase m_guidePhase = GuidePhase::idle;
    double m_progress = 0;
    std::array<StepState, 4> m_analysisStates{StepState::pending, StepState::pending, StepState::pending,
                                              StepState::pending};
    bool m_showInMenuBar = true;
    bool m_openAtLogin = true;
    bool m_offersOpenAtLogin = false;
    std::function<void()> m_onFinish;
    std::unique_ptr<Timers::Pending> m_poll;
    std::unique_ptr<AnalysisRun> m_run;
};
