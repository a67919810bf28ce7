/*
 * Runs a two-state switch from the camera's signals. watch wires the sources, cameraChanged begins
 * a call or schedules its end, and end undoes what the call did. The app in front is recorded
 * before isOnChanged goes out, and forgotten before the closing one, so a listener that calls
 * isInCall gets an answer fitting the new state. Pauses are noted in m_pausedTasks as they
 * succeed, and end works from that set.
 */
#include "Stores/VideoCallMode.h"

#include "Stores/BackgroundPauser.h"
#include "Core/LaterTurn.h"
#include "Stores/Preferences.h"
#include "Platform/Apps.h"
#include "Platform/CallApps.h"
#include "Platform/Clock.h"
#include "System/AppUsage.h"
#include "System/CameraWatcher.h"
#include "System/SystemMonitor.h"

const QSet<QString>& VideoCallMode::callApps()
{
    static const QSet<QString> ids{
        QStringLiteral("us.zoom.xos"),           QStringLiteral("com.skype.skype"),
        QStringLiteral("com.microsoft.teams"),   QStringLiteral("net.whatsapp.WhatsApp"),
        QStringLiteral("com.microsoft.teams2"),  QStringLiteral("desktop.WhatsApp"),
        QStringLiteral("com.apple.FaceTime"),    QStringLiteral("ru.keepcoder.Telegram"),
        QStringLiteral("com.cisco.webexmeetingsapp"), QStringLiteral("com.apple.PhotoBooth"),
        QStringLiteral("Cisco-Systems.Spark"),   QStringLiteral("com.apple.QuickTimePlayerX"),
        QStringLiteral("com.webex.meetingmanager"), QStringLiteral("com.obsproject.obs-studio"),
        QStringLiteral("com.tinyspeck.slackmacgap"), QStringLiteral("com.hnc.Discord"),
    };
    return ids;
}

VideoCallMode::VideoCallMode(const Services& services, QObject* parent)
    : QObject(parent)
    , m_services(services)
{
}

bool VideoCallMode::isInCall(const AppUsage& app) const
{
    const QString bundleID = app.bundleID.value_or(QString());
    // An identifier with no table equivalent is looked up as it stands.
    if (callApps().contains(m_services.callApps.tableIdentifier(bundleID).value_or(bundleID)))
        return true;
    return m_callApp && *m_callApp == app.id;
}

void VideoCallMode::watch(SystemMonitor& monitor, Preferences& preferences)
{
    m_monitor = &monitor;
    m_preferences = &preferences;
    connect(&preferences, &Preferences::videoCallModeChanged, this, [this] {
        if (m_preferences && !m_preferences->videoCallMode())
            end();
    });
    connect(&m_services.camera, &CameraWatcher::isOnChanged, this, [this](bool on) { cameraChanged(on); });
    // Started after the connection is made, so that the first report is not missed.
    m_services.camera.start();
}

void VideoCallMode::setOn(bool on)
{
    if (m_isOn == on)
        return;
    m_isOn = on;
    Q_EMIT isOnChanged();
}

void VideoCallMode::cameraChanged(bool on)
{
    // Drops a pending end. Off at 0 s and on again at 10 s: the wait is gone and m_isOn is still
    // true, so the same call goes on with the same front app.
    m_cameraOffWork.reset();
    if (!on) {
        m_cameraOffWork = m_services.timers.after(endDelay, [this] { end(); });
        return;
    }
    if (!m_preferences || !m_preferences->videoCallMode() || m_isOn)
        return;
    const std::optional<RunningApplication> front = m_services.apps.frontmostApplication();
    m_callApp = front ? std::optional<int32_t>(front->pid) : std::nullopt;
    setOn(true);
    pauseTasks();
    if (m_monitor)
        m_monitor->tick();
}

void VideoCallMode::pauseTasks()
{
    const QDateTime until = m_services.clock.now().addSecs(qint64(taskPause));
    for (const QString& task : BackgroundPauser::pausable().keys()) {
        // A pause that was already there stays out of m_pausedTasks, so the end of the call does
        // not lift it.
        if (m_services.pauser.pauses().contains(task))
            continue;
        takeOnLaterTurn(m_services.pauser.pause(task, until, true), this, [this, task](bool paused) {
            if (paused)
                m_pausedTasks.insert(task);
        });
    }
}

void VideoCallMode::end()
{
    if (!m_isOn)
        return;
    m_callApp.reset();
    setOn(false);
    for (const QString& task : std::as_const(m_pausedTasks)) {
        // A pause may have run out or been lifted during the call; there is then nothing to
        // resume.
        if (m_services.pauser.pauses().contains(task))
            m_services.pauser.resume(task);
    }
    m_pausedTasks.clear();
}
