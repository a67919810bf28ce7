#pragma once

#include "Platform/Linux/Common/ProcFile.h"
#include "Platform/Linux/Machine/ThermalZones.h"
#include "Platform/HostLoad.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

// Machine-wide load from procfs and sysfs. Memory in use is MemTotal − MemAvailable, handed over as
// "internal" pages so the sampler's page formula yields exactly that figure.
class LinuxHostLoad final : public HostLoad {
public:
    LinuxHostLoad(QString procRoot = QStringLiteral("/proc"), QString sysRoot = QStringLiteral("/sys"),
                  QString volumePath = QStringLiteral("/"));

    std::optional<CpuTicks> cpuTicks() override;
    std::optional<VmPages> vmPages() override;
    std::optional<uint64_t> swapUsed() override;
    std::optional<int> memoryPressureLevel() override;
    uint64_t physicalMemory() override;
    uint64_t pageSize() override { return m_pageSize; }
    double activeProcessorCount() override { return m_cores; }
    int thermalState() override;
    std::optional<int> cpuSpeedLimit() override;
    std::optional<VolumeCapacity> startupVolume() override;

private:
    [[nodiscard]] bool readProc(const char* name);
    [[nodiscard]] uint64_t readPhysicalMemory();

    QString m_procRoot;
    QString m_sysRoot;
    QString m_volumePath;
    uint64_t m_pageSize;
    uint64_t m_physicalMemory = 0; // the installed memory, read once
    double m_cores;
    ProcFile m_file;
    // The thermal zones and the processors' frequency files, listed again only every so many reads:
    // each sample reads the temperatures and the caps alone.
    std::optional<std::vector<ThermalZones::Listed>> m_zones;
    int m_zoneReads = 0;
    struct FrequencyFiles {
        QString cap;
        int64_t top = 0;
    };
    std::optional<std::vector<FrequencyFiles>> m_frequencies;
    int m_frequencyReads = 0;
};
