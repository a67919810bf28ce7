#include "System/CameraWatcher.h"

#include "Platform/Activity.h"

#include <algorithm>

CameraWatcher::CameraWatcher(Activity& activity, QObject* parent)
    : QObject(parent)
    , m_activity(activity)
{
}

void CameraWatcher::start()
{
    if (m_started)
        return;
    m_started = true;
    connect(&m_activity, &Activity::cameraListChanged, this, &CameraWatcher::reload);
    connect(&m_activity, &Activity::cameraRunningChanged, this, [this] { update(); });
    m_activity.watchCameraList();
    reload();
}

void CameraWatcher::reload()
{
    const std::vector<uint32_t> present = m_activity.cameraDevices();
    // A camera that went away loses its watch here, so that it is watched afresh when it comes back.
    std::erase_if(m_watched, [&](uint32_t id) {
        return std::find(present.begin(), present.end(), id) == present.end();
    });
    for (uint32_t id : present) {
        if (m_watched.insert(id).second)
            m_activity.watchCamera(id);
    }
    update();
}

void CameraWatcher::update()
{
    bool running = false;
    for (uint32_t id : m_activity.cameraDevices()) {
        if (m_activity.cameraIsRunning(id).value_or(false)) {
            running = true;
            break;
        }
    }
    if (running == m_isOn)
        return;
    m_isOn = running;
    Q_EMIT isOnChanged(running);
}
