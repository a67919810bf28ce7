#pragma once

#include "Platform/Linux/Processes/EnergyShare.h"
#include "Platform/Linux/Common/ProcFile.h"
#include "Platform/Linux/Processes/ProcessWalk.h"
#include "Platform/Linux/Processes/RaplEnergy.h"
#include "Platform/Linux/Processes/ResponsibleProcess.h"
#include "Platform/Linux/Processes/UnitDescriptions.h"
#include "Platform/ProcessTable.h"

#include <memory>

// Processes from procfs. Each read() is one walk of every process: the package energy and the
// machine's busy ticks are read once there (when the energy counters can be read at all). The walk
// may be shared with the apps layer, which then matches the running apps on the same round. A
// process's role comes from its control group (ProcessRoles), named by the well-known components,
// else by its unit's description (when the managers can be asked), else by its program; it is
// learnt once per process.
class LinuxProcessTable final : public ProcessTable {
public:
    LinuxProcessTable(QString procRoot = QStringLiteral("/proc"), QString sysRoot = QStringLiteral("/sys"));
    // ownUid: the user whose session this is; the running user when none.
    LinuxProcessTable(std::shared_ptr<ProcessWalk> walk, QString sysRoot,
                      std::shared_ptr<UnitDescriptions> descriptions = {}, std::optional<uint32_t> ownUid = {});

    std::vector<ProcessRecord> read() override;

private:
    // The role learnt of a process, kept while it runs the same program.
    struct KnownRole {
        int32_t pid = 0;
        uint64_t startTicks = 0;
        std::shared_ptr<const ProcessWalk::Fixed> fixed;
        std::optional<ProcessRole> role;
    };

    [[nodiscard]] std::optional<ProcessRole> roleOf(const ProcessWalk::Record& record) const;

    std::shared_ptr<ProcessWalk> m_walk;
    std::string m_procStat;
    uint64_t m_nsPerTick;
    ResponsibleProcess m_responsible;
    RaplEnergy m_rapl;
    EnergyShare m_energy;
    ProcFile m_file;
    std::shared_ptr<UnitDescriptions> m_descriptions;
    uint32_t m_ownUid;
    std::vector<KnownRole> m_roles; // in pid order, as the last walk met them
};
