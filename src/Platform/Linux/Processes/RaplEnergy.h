#pragma once

#include "Platform/Linux/Common/ProcFile.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The processor packages' energy counters (powercap RAPL zones), summed and unwrapped. Most systems
// let only root read them; then the reader is unavailable and nothing is estimated.
class RaplEnergy {
public:
    explicit RaplEnergy(const QString& sysRoot);

    [[nodiscard]] bool available() const { return !m_zones.empty(); }
    // Energy spent by every package since this reader was made, in nanojoules; empty when no
    // package counter could be read.
    [[nodiscard]] std::optional<uint64_t> totalNj();

private:
    struct Zone {
        std::string path; // its energy_uj
        uint64_t rangeUj = 0;
        uint64_t lastUj = 0;
    };

    std::vector<Zone> m_zones;
    uint64_t m_totalUj = 0;
    ProcFile m_file;
};
