#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// What the user is doing right now: cameras in use, sound played or recorded, the processes the user
// runs, and apps that stopped answering. The object lives on the main thread and its watches arrive
// there as signals; the sound and process readers keep no state and may be called from any thread.
class Activity : public QObject {
    Q_OBJECT

public:
    // One process as the sound system sees it.
    struct AudioClient {
        int32_t pid = 0; // 0 when the system cannot tell
        bool runningOutput = false;
        bool runningInput = false;

        bool operator==(const AudioClient&) const = default;
    };

    // One process: who runs it, its short name, and its start time in the units of
    // ProcessRecord::start, so that a later action can check it still faces the same process.
    struct ProcessEntry {
        int32_t pid = 0;
        uint32_t uid = 0;
        QString name;
        uint64_t startTime = 0;

        bool operator==(const ProcessEntry&) const = default;
    };

    using QObject::QObject;

    // The camera devices present now; empty when the list cannot be read.
    [[nodiscard]] virtual std::vector<uint32_t> cameraDevices() = 0;
    // Whether some process is running the camera; empty when it cannot be read. Looks through every
    // process: call it from a worker; it keeps no state and may be called from any thread.
    [[nodiscard]] virtual std::optional<bool> cameraIsRunning(uint32_t device) = 0;
    // From now on cameraListChanged is emitted when cameras come or go.
    virtual void watchCameraList() = 0;
    // From now on cameraRunningChanged(device) is emitted when the camera may have started or
    // stopped. Asking again for a device that went away and came back renews the watch.
    virtual void watchCamera(uint32_t device) = 0;

    // The processes of the sound system, with what they are playing or recording now.
    [[nodiscard]] virtual std::vector<AudioClient> audioClients() = 0;
    // The processes on whose behalf another process keeps the machine awake.
    [[nodiscard]] virtual std::vector<int32_t> assertionBeneficiaries() = 0;

    // Every process in the system's order; a process that cannot be inspected is left out.
    [[nodiscard]] virtual std::vector<ProcessEntry> processes() = 0;
    [[nodiscard]] virtual uint32_t currentUser() = 0;

    // Whether the window server holds the app unresponsive; empty when it cannot tell (no window
    // server, unknown process). Main thread.
    [[nodiscard]] virtual std::optional<bool> isAppUnresponsive(int32_t pid) = 0;

Q_SIGNALS:
    void cameraListChanged();
    void cameraRunningChanged(quint32 device);
};
