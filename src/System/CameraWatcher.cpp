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
    connect(&m_activity, &Activity::cameraListChanged, this, &CameraWatcher::update);
    connect(&m_activity, &Activity::cameraRunningChanged, this, [this] { update(); });
    m_activity.watchCameraList();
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
    // Which cameras there are is read from the device folder, whether one is held open from every
    // process: both off the main thread.
    const auto work = QtConcurrent::run(m_pool.pool(), [&activity = m_activity] {
        Look look;
        look.present = activity.cameraDevices();
        look.running = std::any_of(look.present.begin(), look.present.end(),
                                   [&](uint32_t id) { return activity.cameraIsRunning(id).value_or(false); });
        return look;
    });
    takeOnLaterTurn(work, this, [this](const Look& look) {
        m_checking = false;
        // A camera that went away loses its watch here, so that it is watched afresh when it comes
        // back. One watched only now may have changed since it was looked at: one more look follows.
        std::erase_if(m_watched, [&](uint32_t id) {
            return std::find(look.present.begin(), look.present.end(), id) == look.present.end();
        });
        bool added = false;
        for (uint32_t id : look.present) {
            if (m_watched.insert(id).second) {
                m_activity.watchCamera(id);
                added = true;
            }
        }
        apply(look.running);
        if (std::exchange(m_changedMeanwhile, false) || added)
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
