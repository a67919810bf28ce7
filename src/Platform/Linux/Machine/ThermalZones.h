#pragma once

#include "Platform/Linux/Common/ProcText.h"

#include <QString>

#include <vector>

// The enabled thermal zones under <sysRoot>/class/thermal that give a temperature, with their trip
// points. One listing for the sampler's thermal level and the health pass's heat sources.
namespace ThermalZones {

// An enabled zone as listed: where its temperature is read, and its trip points, which the kernel
// sets when it makes the zone.
struct Listed {
    QString temperaturePath;
    std::vector<ProcText::ThermalZone::Trip> trips;
};

[[nodiscard]] std::vector<Listed> list(const QString& sysRoot);
// The listed zones' temperatures now; a zone whose temperature cannot be read is left out.
[[nodiscard]] std::vector<ProcText::ThermalZone> read(const std::vector<Listed>& zones);
[[nodiscard]] std::vector<ProcText::ThermalZone> read(const QString& sysRoot);

} // namespace ThermalZones
