#pragma once

#include "Platform/Linux/ProcFile.h"
#include "Platform/Linux/ProcPath.h"
#include "Platform/Linux/EnergyShare.h"
#include "Platform/Linux/RaplEnergy.h"
#include "Platform/Linux/ResponsibleProcess.h"
#include "Platform/ProcessTable.h"

#include <string>

// Processes from procfs. Each listPids() opens a round: the package energy and the machine's busy
// ticks are read once there (when the energy counters can be read at all), and per-process facts
// remembered from the round before are kept only for the processes still seen.
class LinuxProcessTable final : public ProcessTable {
public:
    LinuxProcessTable(QString procRoot = QStringLiteral("/proc"), QString sysRoot = QStringLiteral("/sys"));

    std::vector<int32_t> listPids() override;
    std::optional<Usage> usage(int32_t pid) override;
    QString executablePath(int32_t pid) override;
    std::optional<int32_t> responsibleFor(int32_t pid) override;

    // Nanoseconds per kernel clock tick: a kernel start time times this is a Usage::start.
    [[nodiscard]] static uint64_t nsPerTick();
    // The program a /proc/<pid>/exe link runs; empty when it cannot be read.
    [[nodiscard]] static QString executableAt(const char* exeLink);

private:

    QString m_procRoot;
    ProcPath m_paths;
    uint64_t m_nsPerTick;
    ResponsibleProcess m_responsible;
    RaplEnergy m_rapl;
    EnergyShare m_energy;
    ProcFile m_file;
};
