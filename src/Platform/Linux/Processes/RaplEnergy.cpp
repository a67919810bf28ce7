/*
 * Sums the energy used by the processor packages from counters that it reads again on each call.
 * The constructor picks the zones and notes a first reading; totalNj then adds each zone's advance
 * to a running total. Calls change that state, so they must not overlap.
 */
#include "Platform/Linux/Processes/RaplEnergy.h"

#include "Platform/Linux/Common/ProcText.h"
#include "Platform/Linux/Common/ProcFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

RaplEnergy::RaplEnergy(const QString& sysRoot)
{
    // Package zones only ("intel-rapl:0"): their sub-zones (cores, uncore) are inside the package
    // figure, and the MMIO view of a package would count it twice.
    const QDir dir(sysRoot + QStringLiteral("/class/powercap"));
    static const QRegularExpression package(QStringLiteral("^intel-rapl:\\d+$"));
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!package.match(name).hasMatch())
            continue;
        const QString zone = dir.filePath(name) + QLatin1Char('/');
        Zone z;
        z.path = QFile::encodeName(zone + QStringLiteral("energy_uj")).toStdString();
        // Doubles as the access test and the baseline, so totals start from zero. A zone that
        // fails here is not tried again.
        const std::optional<int64_t> now = ProcFile::number(zone + QStringLiteral("energy_uj"));
        if (!now || *now < 0)
            continue;
        z.lastUj = uint64_t(*now);
        z.rangeUj = uint64_t(ProcFile::number(zone + QStringLiteral("max_energy_range_uj")).value_or(0));
        m_zones.push_back(std::move(z));
    }
}

std::optional<uint64_t> RaplEnergy::totalNj()
{
    bool any = false;
    for (Zone& zone : m_zones) {
        if (!m_file.read(zone.path.c_str()))
            continue;
        const std::optional<int64_t> now = ProcText::integer(m_file.contents());
        if (!now || *now < 0)
            continue;
        // From 5,000,000 to 5,200,000 adds 200,000 µJ, or 200,000,000 nJ in the answer. A zone
        // skipped above keeps its old reading, so its next good read covers the gap.
        m_totalUj += ProcText::counterDelta(zone.lastUj, uint64_t(*now), zone.rangeUj);
        zone.lastUj = uint64_t(*now);
        any = true;
    }
    if (!any)
        return std::nullopt;
    return m_totalUj * 1000;
}
