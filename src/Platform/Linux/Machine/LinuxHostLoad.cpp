/*
 * Answers each load question from procfs, sysfs, sysconf or statvfs when it is asked. Procfs text
 * passes through one shared buffer, m_file, so a reading has to be parsed before the next readProc
 * replaces it. The buffer and the kept lists have no lock, so calls must not overlap. The optional
 * figures come back empty when their source can't be read, which keeps a missing reading apart
 * from a real zero.
 */
#include "Platform/Linux/Machine/LinuxHostLoad.h"

#include "Platform/Linux/Common/ProcText.h"
#include "Platform/Linux/Common/ProcFile.h"
#include "Platform/Linux/Machine/ThermalZones.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <sys/statvfs.h>
#include <unistd.h>

LinuxHostLoad::LinuxHostLoad(QString procRoot, QString sysRoot, QString volumePath)
    : m_procRoot(std::move(procRoot))
    , m_sysRoot(std::move(sysRoot))
    , m_volumePath(std::move(volumePath))
{
    // sysconf gives -1 on failure; the fallbacks keep the page size a valid divisor and the
    // processor count at least one.
    const long page = sysconf(_SC_PAGESIZE);
    m_pageSize = page > 0 ? uint64_t(page) : 4096;
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    m_cores = online > 0 ? double(online) : 1.0;
}

bool LinuxHostLoad::readProc(const char* name)
{
    return m_file.read(m_procRoot + QLatin1Char('/') + QLatin1String(name));
}

std::optional<HostLoad::CpuTicks> LinuxHostLoad::cpuTicks()
{
    if (!readProc("stat"))
        return std::nullopt;
    return ProcText::cpuTicks(m_file.contents());
}

std::optional<HostLoad::VmPages> LinuxHostLoad::vmPages()
{
    if (!readProc("meminfo"))
        return std::nullopt;
    const ProcText::MemInfo info = ProcText::memInfo(m_file.contents());
    if (!info.total || !info.available)
        return std::nullopt;
    // Unsigned subtraction would wrap if available exceeded total, so that case counts as 0. With
    // 16 GiB total and 10 GiB available, the 6 GiB in use become 1572864 pages of 4096 bytes.
    const uint64_t used = *info.total > *info.available ? *info.total - *info.available : 0;
    VmPages pages;
    pages.internal = used / m_pageSize;
    return pages;
}

std::optional<uint64_t> LinuxHostLoad::swapUsed()
{
    if (!readProc("meminfo"))
        return std::nullopt;
    const ProcText::MemInfo info = ProcText::memInfo(m_file.contents());
    if (!info.swapTotal || !info.swapFree)
        return std::nullopt;
    return *info.swapTotal > *info.swapFree ? *info.swapTotal - *info.swapFree : 0;
}

std::optional<int> LinuxHostLoad::memoryPressureLevel()
{
    if (!readProc("pressure/memory"))
        return std::nullopt;
    return ProcText::pressureLevel(m_file.contents());
}

// Zero doubles as "not read yet", so a failed reading is tried again at the next call.
uint64_t LinuxHostLoad::physicalMemory()
{
    // Asked at every sample; the installed memory does not change while the app runs.
    if (m_physicalMemory == 0)
        m_physicalMemory = readPhysicalMemory();
    return m_physicalMemory;
}

uint64_t LinuxHostLoad::readPhysicalMemory()
{
    if (readProc("meminfo")) {
        if (const std::optional<uint64_t> total = ProcText::memInfo(m_file.contents()).total)
            return *total;
    }
    const long pages = sysconf(_SC_PHYS_PAGES);
    return pages > 0 ? uint64_t(pages) * m_pageSize : 0;
}

namespace {

// A zone or a processor brought up while the app runs is seen within this many samples.
constexpr int relistEvery = 30;

} // namespace

int LinuxHostLoad::thermalState()
{
    // The first call lists without counting, so with relistEvery at 30 the zones are listed at
    // calls 1, 31, 61 and so on.
    if (!m_zones || ++m_zoneReads >= relistEvery) {
        m_zones = ThermalZones::list(m_sysRoot);
        m_zoneReads = 0;
    }
    return ProcText::thermalState(ThermalZones::read(*m_zones));
}

std::optional<int> LinuxHostLoad::cpuSpeedLimit()
{
    const QString cpuRoot = m_sysRoot + QStringLiteral("/devices/system/cpu/");
    if (const std::optional<int64_t> pct = ProcFile::number(cpuRoot + QStringLiteral("intel_pstate/max_perf_pct")))
        return int(std::clamp<int64_t>(*pct, 0, 100));

    // Without intel_pstate, the tightest cap any processor's policy puts under its top frequency.
    if (!m_frequencies || ++m_frequencyReads >= relistEvery) {
        // An empty list still counts as listed, so a machine without these files is not searched
        // again at every sample.
        m_frequencies.emplace();
        m_frequencyReads = 0;
        const QDir dir(cpuRoot);
        for (const QString& name : dir.entryList({QStringLiteral("cpu[0-9]*")}, QDir::Dirs | QDir::System)) {
            const QString freq = dir.filePath(name) + QStringLiteral("/cpufreq/");
            const std::optional<int64_t> top = ProcFile::number(freq + QStringLiteral("cpuinfo_max_freq"));
            // Leaving out a missing or zero top also keeps the division below valid.
            if (top && *top > 0)
                m_frequencies->push_back({freq + QStringLiteral("scaling_max_freq"), *top});
        }
    }
    std::optional<double> lowest;
    for (const FrequencyFiles& files : *m_frequencies) {
        const std::optional<int64_t> cap = ProcFile::number(files.cap);
        if (!cap || *cap <= 0)
            continue;
        // Caps of 2400000 and 1600000 under tops of 3200000 give shares 0.75 and 0.5, so the
        // result is 50. A cap above the top counts as 1.0.
        const double share = std::min(1.0, double(*cap) / double(files.top));
        lowest = lowest ? std::min(*lowest, share) : share;
    }
    if (!lowest)
        return std::nullopt;
    return int(std::lround(*lowest * 100.0));
}

std::optional<HostLoad::VolumeCapacity> LinuxHostLoad::startupVolume()
{
    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(m_volumePath).constData(), &fs) != 0)
        return std::nullopt;
    VolumeCapacity capacity;
    // Block counts are in units of f_frsize, not f_bsize. f_bavail leaves out the blocks reserved
    // for root, so total less available can exceed what files occupy.
    capacity.total = int64_t(uint64_t(fs.f_blocks) * fs.f_frsize);
    capacity.available = int64_t(uint64_t(fs.f_bavail) * fs.f_frsize);
    return capacity;
}
