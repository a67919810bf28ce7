#pragma once

#include "Platform/Activity.h"

#include <map>
#include <set>
#include <thread>

// Activity from tables the test fills. Cameras behave like real devices: a running change is
// announced only for a device that has a live watch, and unplugging a device ends its watch.
class FakeActivity final : public Activity {
public:
    std::map<uint32_t, std::optional<bool>> cameras; // present devices; empty optional: unreadable
    std::thread::id cameraCheckedOn; // the thread of the last cameraIsRunning call
    std::thread::id camerasListedOn; // the thread of the last cameraDevices call
    std::set<uint32_t> liveWatches;
    std::vector<uint32_t> watchCalls;
    bool listWatched = false;

    std::vector<AudioClient> audio;
    std::vector<int32_t> beneficiaries;

    std::vector<ProcessEntry> table;
    uint32_t user = 501;

    bool windowServer = true;
    std::set<int32_t> hung;

    void plug(uint32_t device, bool running = false)
    {
        cameras[device] = running;
        if (listWatched)
            Q_EMIT cameraListChanged();
    }
    void unplug(uint32_t device)
    {
        cameras.erase(device);
        liveWatches.erase(device);
        if (listWatched)
            Q_EMIT cameraListChanged();
    }
    void setRunning(uint32_t device, bool running)
    {
        cameras[device] = running;
        if (liveWatches.contains(device))
            Q_EMIT cameraRunningChanged(device);
    }

    std::vector<uint32_t> cameraDevices() override
    {
        camerasListedOn = std::this_thread::get_id();
        std::vector<uint32_t> ids;
        for (const auto& [id, running] : cameras)
            ids.push_back(id);
        return ids;
    }
    std::optional<bool> cameraIsRunning(uint32_t device) override
    {
        cameraCheckedOn = std::this_thread::get_id();
        const auto it = cameras.find(device);
        return it == cameras.end() ? std::nullopt : it->second;
    }
    void watchCameraList() override { listWatched = true; }
    void watchCamera(uint32_t device) override
    {
        watchCalls.push_back(device);
        if (cameras.contains(device))
            liveWatches.insert(device);
    }

    std::vector<AudioClient> audioClients() override { return audio; }
    std::vector<int32_t> assertionBeneficiaries() override { return beneficiaries; }

    std::vector<ProcessEntry> processes() override { return table; }
    uint32_t currentUser() override { return user; }

    std::optional<bool> isAppUnresponsive(int32_t pid) override
    {
        if (!windowServer)
            return std::nullopt;
        return hung.contains(pid);
    }
};
