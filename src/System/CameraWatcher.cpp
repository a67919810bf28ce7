#include "System/CameraWatcher.h"

#include "Core/LaterTurn.h"
#include "Platform/Activity.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

CameraWatcher::CameraWatcher(Activity& activity, QObject* parent)
    : QObject(parent)
    , m_activity(activity)
{
}

CameraWatcher::~CameraWatcher() = default;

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
    // Changes that come while a look is under way make one more look after it: it sees the latest.
    if (m_checking) {
        m_changedMeanwhile = true;
        return;
    }
    m_checking = true;
    const std::vector<uint32_t> devices = m_activity.cameraDevices();
    const auto work = QtConcurrent::run(m_pool.pool(), [&activity = m_activity, devices] {
        return std::any_of(devices.begin(), devices.end(),
                           [&](uint32_t id) { return activity.cameraIsRunning(id).value_or(false); });
    });
    takeOnLaterTurn(work, this, [this](bool running) {
        m_checking = false;
        apply(running);
        if (std::exchange(m_changedMeanwhile, false))
            update();
    });
}

void CameraWatcher::apply(bool running)
{
    if (running == m_isOn)
        return;
    m_isOn = running;
    Q_EMIT isOnChanged(running);
}
