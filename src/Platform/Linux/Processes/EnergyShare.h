#pragma once

#include "Platform/ProcessKey.h"

#include <cstdint>
#include <optional>
#include <unordered_map>

// Bills the machine's package energy to processes by their share of processor time: in each round a
// process is billed (energy spent by the package) × (its processor ticks) ÷ (the machine's busy
// ticks). The bill of a process only grows and follows it by pid and start time, so a reused pid
// starts from nothing.
class EnergyShare {
public:
    // Opens a round with the machine's counters at this moment: package energy so far, in
    // nanojoules, and busy processor ticks so far. Accounts not billed in the round before are
    // dropped.
    void startRound(uint64_t packageEnergyNj, uint64_t busyTicks);

    // Energy billed so far to the process, in nanojoules, given its processor ticks now (the same
    // tick unit as busyTicks).
    [[nodiscard]] uint64_t bill(int32_t pid, uint64_t start, uint64_t cpuTicks);

private:
    struct Account {
        uint64_t cpuTicks = 0;
        uint64_t billedNj = 0;
        uint64_t round = 0;
    };

    std::unordered_map<ProcessKey, Account, ProcessKey::Hash> m_accounts;
    std::optional<uint64_t> m_lastEnergy;
    std::optional<uint64_t> m_lastBusy;
    uint64_t m_roundEnergy = 0;
    uint64_t m_roundBusy = 0;
    uint64_t m_round = 0;
};
