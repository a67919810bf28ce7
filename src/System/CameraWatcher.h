#pragma once

#include "Core/WorkerPool.h"

#include <QObject>

#include <cstdint>
#include <set>
#include <vector>

class Activity;

// Follows whether any camera is in use and announces each change. Finding out whether a camera is
// held open looks through every process, and which cameras there are reads the device folder, so
// both are done on a worker of the watcher's own.
class CameraWatcher final : public QObject {
    Q_OBJECT

public:
    explicit CameraWatcher(Activity& activity, QObject* parent = nullptr);
    ~CameraWatcher() override;

    // Some camera is running, as of the last check.
    [[nodiscard]] bool isOn() const { return m_isOn; }
    // The cameras that have a running-state watch.
    [[nodiscard]] const std::set<uint32_t>& watched() const { return m_watched; }
    // A look at the cameras is under way; isOn() will follow it.
    [[nodiscard]] bool isChecking() const { return m_checking; }

    // Starts the watch and reports the current state at once. Later calls do nothing.
    void start();

Q_SIGNALS:
    void isOnChanged(bool on);

private:
    void update();
    void apply(bool running);

    struct Look {
        std::vector<uint32_t> present;
        bool running = false;
    };

    Activity& m_activity;
    bool m_started = false;
    bool m_isOn = false;
    bool m_checking = false;
    bool m_changedMeanwhile = false;
    std::set<uint32_t> m_watched;
    WorkerPool m_pool{1}; // a look holds the platform's activity only
};
