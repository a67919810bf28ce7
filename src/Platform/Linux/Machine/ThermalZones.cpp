/*
 * Splits the work on thermal zones in two: list() walks sysfs for the zones and their trip points,
 * and read() then opens just the temperature file of each listed zone. A caller can keep one
 * listing and sample it repeatedly; the overload that takes a root does both steps on each call.
 */
#include "Platform/Linux/Machine/ThermalZones.h"

#include "Platform/Linux/Common/ProcFile.h"

#include <QDir>

namespace ThermalZones {

std::vector<Listed> list(const QString& sysRoot)
{
    const QDir dir(sysRoot + QStringLiteral("/class/thermal"));
    std::vector<Listed> zones;
    for (const QString& name : dir.entryList({QStringLiteral("thermal_zone*")}, QDir::Dirs | QDir::System)) {
        const QString zonePath = dir.filePath(name) + QLatin1Char('/');
        // A zone whose mode file cannot be read is kept, since an empty optional does not equal
        // "disabled".
        if (ProcFile::firstLine(zonePath + QStringLiteral("mode")) == QByteArray("disabled"))
            continue;
        Listed zone;
        zone.temperaturePath = zonePath + QStringLiteral("temp");
        // The first index without a type file ends the search; a trip with a type but no readable
        // temperature is skipped and counting goes on.
        for (int i = 0;; ++i) {
            const QString trip = zonePath + QStringLiteral("trip_point_%1_").arg(i);
            const std::optional<QByteArray> type = ProcFile::firstLine(trip + QStringLiteral("type"));
            if (!type)
                break;
            if (const std::optional<int64_t> at = ProcFile::number(trip + QStringLiteral("temp")))
                zone.trips.push_back({*type, *at});
        }
        zones.push_back(std::move(zone));
    }
    return zones;
}

std::vector<ProcText::ThermalZone> read(const std::vector<Listed>& listed)
{
    std::vector<ProcText::ThermalZone> zones;
    zones.reserve(listed.size());
    for (const Listed& zone : listed) {
        const std::optional<int64_t> temperature = ProcFile::number(zone.temperaturePath);
        if (!temperature)
            continue;
        zones.push_back({*temperature, zone.trips});
    }
    return zones;
}

std::vector<ProcText::ThermalZone> read(const QString& sysRoot)
{
    return read(list(sysRoot));
}

} // namespace ThermalZones
