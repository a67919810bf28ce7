#pragma once

#include <QObject>

#include <cstdint>
#include <set>

class Activity;

// Follows whether any camera is in use and announces each change.
class CameraWatcher final : public QObject {
    Q_OBJECT

public:
    explicit CameraWatcher(Activity& activity, QObject* parent = nullptr);

    // Some camera is running, as of the last check.
    [[nodiscard]] bool isOn() const { return m_isOn; }
    // The cameras that have a running-state watch.
    [[nodiscard]] const std::set<uint32_t>& watched() const { return m_watched; }

    // Starts the watch and reports the current state at once. Later calls do nothing.
    void start();

Q_SIGNALS:
    void isOnChanged(bool on);

private:
    void reload();
    void update();

    Activity& m_activity;
    bool m_started = false;
    bool m_isOn = false;
    std::set<uint32_t> m_watched;
};
