#pragma once

#include "Platform/Timers.h"

#include <QObject>
#include <QPointer>
#include <QSet>

#include <memory>
#include <optional>

class Apps;
class BackgroundPauser;
class CallApps;
class CameraWatcher;
class Clock;
class Preferences;
class SystemMonitor;
struct AppUsage;

// A video call, as the camera tells it: when a camera comes on while the setting allows it, the call
// begins; the media analyses are paused for two hours and a fresh sample is asked for. The call ends
// 15 s after the camera goes off (unless it comes back on meanwhile), or at once when the setting is
// switched off; the pauses it made itself are then lifted. Whoever slows apps for the call listens to
// isOnChanged.
class VideoCallMode final : public QObject {
    Q_OBJECT

public:
    struct Services {
        CameraWatcher& camera;
        BackgroundPauser& pauser;
        Apps& apps;
        const CallApps& callApps;
        const Clock& clock;
        Timers& timers;
    };

    static constexpr double endDelay = 15;
    static constexpr double taskPause = 7200;

    // The table identifiers of the video-call and capture apps.
    [[nodiscard]] static const QSet<QString>& callApps();

    explicit VideoCallMode(const Services& services, QObject* parent = nullptr);

    [[nodiscard]] bool isOn() const { return m_isOn; }
    // Whether the app takes part in the call: a call or capture app of the table, or the app that was
    // in front when the camera came on.
    [[nodiscard]] bool isInCall(const AppUsage& app) const;

    // Follows the camera (started here) and the setting; a camera already on starts a call.
    void watch(SystemMonitor& monitor, Preferences& preferences);
    void end();

Q_SIGNALS:
    void isOnChanged();

private:
    void setOn(bool on);
    void cameraChanged(bool on);
    void pauseTasks();

    Services m_services;
    QPointer<SystemMonitor> m_monitor;
    QPointer<Preferences> m_preferences;
    bool m_isOn = false;
    std::optional<int32_t> m_callApp;
    QSet<QString> m_pausedTasks; // the ones this call paused itself
    std::unique_ptr<Timers::Pending> m_cameraOffWork;
};
