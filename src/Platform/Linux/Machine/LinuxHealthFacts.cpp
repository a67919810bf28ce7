#include "Platform/Linux/Machine/LinuxHealthFacts.h"

#include "Core/LaterTurn.h"

#include "Platform/Linux/Common/ProcFile.h"
#include "Platform/Linux/Common/ProcText.h"
#include "Platform/Linux/Files/StartupDisks.h"
#include "Platform/Linux/Machine/ThermalZones.h"
#include "Platform/Linux/Services/UDisksClient.h"

#include <QDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

LinuxHealthFacts::LinuxHealthFacts(QString procRoot, QString sysRoot, std::shared_ptr<UDisksClient> disks,
                                   QString devRoot, QThreadPool* pool)
    : m_procRoot(std::move(procRoot))
    , m_sysRoot(std::move(sysRoot))
    , m_disks(std::move(disks))
    , m_devRoot(std::move(devRoot))
    , m_pool(pool ? pool : QThreadPool::globalInstance())
{
}

std::optional<double> LinuxHealthFacts::uptime()
{
    // The first field counts from boot on the clock that keeps running through sleep.
    const std::optional<QByteArray> line = ProcFile::firstLine(m_procRoot + QStringLiteral("/uptime"));
    if (!line)
        return std::nullopt;
    bool ok = false;
    const double seconds = line->split(' ').value(0).toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds < 0)
        return std::nullopt;
    return seconds;
}

std::optional<uint64_t> LinuxHealthFacts::swapUsed()
{
    ProcFile file;
    if (!file.read(m_procRoot + QStringLiteral("/meminfo")))
        return std::nullopt;
    const ProcText::MemInfo info = ProcText::memInfo(file.contents());
    if (!info.swapTotal || !info.swapFree)
        return std::nullopt;
    return *info.swapTotal > *info.swapFree ? *info.swapTotal - *info.swapFree : 0;
}

HealthFacts::HeatSources LinuxHealthFacts::heatSources()
{
    HeatSources sources;
    // A trip at 0 or below is switched off.
    for (const ProcText::ThermalZone& zone : ThermalZones::read(m_sysRoot)) {
        for (const ProcText::ThermalZone::Trip& trip : zone.trips) {
            if (trip.temperature <= 0)
                continue;
            if (trip.type == "passive")
                sources.heat = true;
            if (trip.type == "hot" || trip.type == "critical")
                sources.throttling = true;
        }
    }
    if (sources.throttling)
        return sources;

    const QString cpuRoot = m_sysRoot + QStringLiteral("/devices/system/cpu/");
    if (ProcFile::number(cpuRoot + QStringLiteral("intel_pstate/max_perf_pct"))) {
        sources.throttling = true;
        return sources;
    }
    const QDir dir(cpuRoot);
    for (const QString& name : dir.entryList({QStringLiteral("cpu[0-9]*")}, QDir::Dirs | QDir::System)) {
        const QString freq = dir.filePath(name) + QStringLiteral("/cpufreq/");
        const std::optional<int64_t> cap = ProcFile::number(freq + QStringLiteral("scaling_max_freq"));
        const std::optional<int64_t> top = ProcFile::number(freq + QStringLiteral("cpuinfo_max_freq"));
        if (cap && top && *cap > 0 && *top > 0) {
            sources.throttling = true;
            break;
        }
    }
    return sources;
}

QFuture<std::optional<QString>> LinuxHealthFacts::smartStatus()
{
    if (!m_disks)
        return QtFuture::makeReadyFuture(std::optional<QString>());
    // The mount table and sysfs are read on a worker; the service is asked from the main thread, while
    // its client is still there. The worker's answer is taken in through a watcher: a continuation
    // attached to a future that a worker finishes at that very moment may run twice in this Qt, the
    // second time on a spent promise.
    UDisksClient* client = m_disks.get();
    auto devices = QtConcurrent::run(m_pool, [proc = m_procRoot, sys = m_sysRoot, dev = m_devRoot] {
        return StartupDisks::read(proc, sys, dev);
    });
    return takeOnLaterTurn(std::move(devices), m_disks.get(),
                           [client](std::optional<std::vector<uint64_t>> devices) {
                               return devices ? client->smartStatus(std::move(*devices))
                                                        : QtFuture::makeReadyFuture(std::optional<QString>());
                           })
        .unwrap();
}
