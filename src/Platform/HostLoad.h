#pragma once

#include <cstdint>
#include <optional>

// Machine-wide load figures. Each reader answers "unavailable" (an empty optional) when the system
// refuses; the caller then uses its neutral value.
class HostLoad {
public:
    // Tick totals since boot; busy excludes idle and waiting time.
    struct CpuTicks {
        uint64_t busy = 0;
        uint64_t idle = 0;
    };

    // Page counts the memory-in-use formula adds up: wired + internal - purgeable + compressor.
    struct VmPages {
        uint64_t wired = 0;
        uint64_t internal = 0;
        uint64_t purgeable = 0;
        uint64_t compressor = 0;
    };

    struct VolumeCapacity {
        int64_t total = 0;
        int64_t available = 0; // available for important use
    };

    virtual ~HostLoad() = default;

    [[nodiscard]] virtual std::optional<CpuTicks> cpuTicks() = 0;
    [[nodiscard]] virtual std::optional<VmPages> vmPages() = 0;
    [[nodiscard]] virtual std::optional<uint64_t> swapUsed() = 0;
    // The kernel's pressure level: 1 normal, 2 warning, 4 critical; empty when it cannot be read.
    [[nodiscard]] virtual std::optional<int> memoryPressureLevel() = 0;
    [[nodiscard]] virtual uint64_t physicalMemory() = 0;
    [[nodiscard]] virtual uint64_t pageSize() = 0;
    [[nodiscard]] virtual double activeProcessorCount() = 0;
    // 0 nominal, 1 fair, 2 serious, 3 critical.
    [[nodiscard]] virtual int thermalState() = 0;
    // Percent of full speed the processors are allowed (100 = unlimited).
    [[nodiscard]] virtual std::optional<int> cpuSpeedLimit() = 0;
    [[nodiscard]] virtual std::optional<VolumeCapacity> startupVolume() = 0;
};
