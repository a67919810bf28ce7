#pragma once

#include "Platform/Clock.h"
#include "Platform/HostLoad.h"
#include "Platform/ProcessTable.h"
#include "System/PowerInfo.h"
#include "System/RawSnapshot.h"

#include <vector>

// Reads, in one call, everything the monitor needs to know about the machine's load. Rates are
// differences against the previous call, so the sampler keeps counters. Not safe for concurrent use:
// the monitor runs one sample at a time on a worker.
class SystemSampler {
public:
    struct ProcTime {
        uint64_t start = 0;
        uint64_t cpuNs = 0;
        uint64_t energy = 0; // nanojoules
    };

    SystemSampler(const Clock& clock, HostLoad& host, ProcessTable& processes, PowerInfo& power);

    [[nodiscard]] RawSnapshot sample();

    [[nodiscard]] static uint64_t toNanoseconds(uint64_t ticks, Clock::Timebase base);
    // Share of busy ticks since the previous reading, 0 to 100; 0 when time did not move forward;
    // empty when a counter went back (a processor taken offline, a counter reset): the reading
    // then starts a new baseline.
    [[nodiscard]] static std::optional<double> cpuShare(HostLoad::CpuTicks previous, HostLoad::CpuTicks now);
    // Pages in use, never below zero even when purgeable pages outnumber the rest.
    [[nodiscard]] static uint64_t usedBytes(const HostLoad::VmPages& pages, uint64_t pageSize);
    [[nodiscard]] static MemoryPressure pressure(int level);
    [[nodiscard]] static ThermalLevel thermal(int state);
    [[nodiscard]] static QString lastPathComponent(const QString& path);

private:
    struct Memory {
        uint64_t used = 0;
        uint64_t swap = 0;
        MemoryPressure pressure = MemoryPressure::normal;
    };
    struct DiskReading {
        QDateTime date;
        int64_t total = 0;
        int64_t available = 0;
    };
    // What the previous sample learnt of a process: its counters, and its name while its path stays.
    struct Known {
        int32_t pid = 0;
        ProcTime times;
        QString path;
        QString name;
    };

    std::optional<double> sampleCPU();
    Memory sampleMemory();
    std::pair<int64_t, int64_t> sampleDisk(const QDateTime& now);
    std::vector<ProcessSample> sampleProcesses(uint64_t elapsedNs);

    const Clock& m_clock;
    HostLoad& m_host;
    ProcessTable& m_processes;
    PowerInfo& m_power;

    std::optional<HostLoad::CpuTicks> m_lastTicks;
    uint64_t m_lastSampleNs = 0;
    std::vector<Known> m_known; // in pid order
    std::optional<DiskReading> m_diskCache;
    Clock::Timebase m_timebase;
    double m_coreCount = 1;
    uint64_t m_pageSize = 4096;
};
