#pragma once

#include "Platform/Linux/ProcText.h"

#include <QString>

#include <vector>

// The enabled thermal zones under <sysRoot>/class/thermal that give a temperature, with their trip
// points. One listing for the sampler's thermal level and the health pass's heat sources.
namespace ThermalZones {

[[nodiscard]] std::vector<ProcText::ThermalZone> read(const QString& sysRoot);

} // namespace ThermalZones
