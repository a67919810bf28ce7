#include "Platform/Linux/Processes/EnergyShare.h"

#include <algorithm>

void EnergyShare::startRound(uint64_t packageEnergyNj, uint64_t busyTicks)
{
    // Counters that went back (a reset, a package that stopped answering) bill nothing this round.
    m_roundEnergy = m_lastEnergy && packageEnergyNj >= *m_lastEnergy ? packageEnergyNj - *m_lastEnergy : 0;
    m_roundBusy = m_lastBusy && busyTicks >= *m_lastBusy ? busyTicks - *m_lastBusy : 0;
    m_lastEnergy = packageEnergyNj;
    m_lastBusy = busyTicks;

    const uint64_t previous = m_round++;
    std::erase_if(m_accounts, [previous](const auto& entry) { return entry.second.round < previous; });
}

uint64_t EnergyShare::bill(int32_t pid, uint64_t start, uint64_t cpuTicks)
{
    const auto [it, added] = m_accounts.try_emplace(ProcessKey{pid, start}, Account{cpuTicks, 0, m_round});
    Account& account = it->second;
    if (!added) {
        const uint64_t used = cpuTicks > account.cpuTicks ? cpuTicks - account.cpuTicks : 0;
        if (account.round + 1 == m_round && m_roundBusy > 0 && used > 0) {
            // Ticks are read a moment apart from the machine's total, so a share can exceed 1.
            const double share = std::min(1.0, double(used) / double(m_roundBusy));
            account.billedNj += uint64_t(double(m_roundEnergy) * share);
        }
        account.cpuTicks = cpuTicks;
        account.round = m_round;
    }
    return account.billedNj;
}
