#pragma once

#include "Platform/Activity.h"
#include "Platform/Linux/Processes/ProcessWalk.h"
#include "Platform/Linux/Windows/X11PingMonitor.h"

#include <map>
#include <memory>
#include <set>

class Clock;
class QSocketNotifier;

// Activity read from procfs, devfs and X11. The processes are those of a process walk. A camera is a
// /dev/video* node and is running while some process holds it open; sound activity comes from the ALSA substreams in the RUNNING state;
// unresponsive apps are those whose windows leave _NET_WM_PING unanswered.
class LinuxActivity final : public Activity {
    Q_OBJECT

public:
    struct Roots {
        QString proc;
        QString dev;
        QString asound;
        QByteArray display; // empty: the X display the environment names
        std::shared_ptr<ProcessWalk> walk; // the walk of proc to share; null for one of our own
    };

    explicit LinuxActivity(Clock& clock, QObject* parent = nullptr);
    LinuxActivity(Clock& clock, const Roots& roots, QObject* parent = nullptr);
    ~LinuxActivity() override;

    std::vector<uint32_t> cameraDevices() override;
    std::optional<bool> cameraIsRunning(uint32_t device) override;
    void watchCameraList() override;
    void watchCamera(uint32_t device) override;

    std::vector<AudioClient> audioClients() override;
    std::vector<int32_t> assertionBeneficiaries() override;

    std::vector<ProcessEntry> processes() override;
    uint32_t currentUser() override;

    std::optional<bool> isAppUnresponsive(int32_t pid) override;

private:
    [[nodiscard]] bool openInotify();
    void addCameraWatch(uint32_t device);
    void readInotify();
    [[nodiscard]] QString cameraPath(uint32_t device) const;

    Roots m_roots;
    int m_inotify = -1;
    QSocketNotifier* m_notifier = nullptr;
    int m_listWatch = -1;
    std::map<int, uint32_t> m_cameraByWatch;
    std::set<uint32_t> m_wantedCameras;
    X11PingMonitor m_pings;
};
