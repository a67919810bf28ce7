/*
 * Answers each host reading straight from a public field, so a test changes a figure by assigning
 * it and the next call returns it. The fields are independent: nothing checks one against another.
 * Only the volume read leaves a trace, in a counter.
 */
#pragma once

#include "Platform/HostLoad.h"

// Host figures from fields the test sets; an empty optional plays a refusing system.
class FakeHostLoad final : public HostLoad {
public:
    std::optional<CpuTicks> ticks;
    std::optional<VmPages> pages;
    std::optional<uint64_t> swap;
    std::optional<int> pressureLevel;
    // 16 × 2^30 = 17,179,869,184 bytes.
    uint64_t memory = 16ull << 30;
    uint64_t page = 4096;
    double cores = 4;
    int thermal = 0;
    std::optional<int> speedLimit;
    std::optional<VolumeCapacity> volume;
    int volumeReads = 0;

    std::optional<CpuTicks> cpuTicks() override { return ticks; }
    std::optional<VmPages> vmPages() override { return pages; }
    std::optional<uint64_t> swapUsed() override { return swap; }
    std::optional<int> memoryPressureLevel() override { return pressureLevel; }
    uint64_t physicalMemory() override { return memory; }
    uint64_t pageSize() override { return page; }
    double activeProcessorCount() override { return cores; }
    int thermalState() override { return thermal; }
    std::optional<int> cpuSpeedLimit() override { return speedLimit; }
    std::optional<VolumeCapacity> startupVolume() override
    {
        // Counted even when volume is empty.
        ++volumeReads;
        return volume;
    }
};
