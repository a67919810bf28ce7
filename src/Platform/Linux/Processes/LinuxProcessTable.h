#pragma once

#include "Platform/Linux/Processes/EnergyShare.h"
#include "Platform/Linux/Common/ProcFile.h"
#include "Platform/Linux/Processes/ProcessWalk.h"
#include "Platform/Linux/Processes/RaplEnergy.h"
#include "Platform/Linux/Processes/ResponsibleProcess.h"
#include "Platform/Linux/Processes/UnitDescriptions.h"
#include "Platform/ProcessTable.h"

#include <memory>

// Processes from procfs. Each listPids() opens a round on one walk of every process, which the other
// calls then answer from: the package energy and the machine's busy ticks are read once there (when
// the energy counters can be read at all). The walk may be shared with the apps layer, which then
// matches the running apps on the same round. A process's role comes from its control group
// (ProcessRoles), named by the well-known components, else by its unit's description (when the
// managers can be asked), else by its program.
class LinuxProcessTable final : public ProcessTable {
public:
    LinuxProcessTable(QString procRoot = QStringLiteral("/proc"), QString sysRoot = QStringLiteral("/sys"));
    // ownUid: the user whose session this is; the running user when none.
    LinuxProcessTable(std::shared_ptr<ProcessWalk> walk, QString sysRoot,
                      std::shared_ptr<UnitDescriptions> descriptions = {}, std::optional<uint32_t> ownUid = {});

    std::vector<int32_t> listPids() override;
    std::optional<Usage> usage(int32_t pid) override;
    QString executablePath(int32_t pid) override;
    std::optional<int32_t> responsibleFor(int32_t pid) override;
    std::optional<ProcessRole> role(int32_t pid) override;

private:
    std::shared_ptr<ProcessWalk> m_walk;
    std::shared_ptr<const ProcessWalk::Round> m_round;
    std::string m_procStat;
    uint64_t m_nsPerTick;
    ResponsibleProcess m_responsible;
    RaplEnergy m_rapl;
    EnergyShare m_energy;
    ProcFile m_file;
    std::shared_ptr<UnitDescriptions> m_descriptions;
    uint32_t m_ownUid;
};
