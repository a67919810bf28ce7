/*
 * Turns counters from the host, the process table and the power source into one RawSnapshot per
 * call to sample. Processor and energy rates are differences from the counters kept by the
 * previous call, so a first call only sets baselines. Disk capacity is cached across calls, while
 * memory, thermal and battery figures are read afresh. The static helpers do the unit conversions
 * and thresholds and touch no state.
 */
#include "System/SystemSampler.h"

#include <algorithm>

namespace {
// A capacity read at 0 s is reused at 29 s and read again at 30 s.
constexpr qint64 diskRefreshSeconds = 30;

double clampPercent(double v)
{
    return v <= 0 ? 0 : v > 100 ? 100 : v;
}
} // namespace

// Timebase, core count and page size are read once and kept for the sampler's life. The count is
// at least 1 because each process's share is divided by it.
SystemSampler::SystemSampler(const Clock& clock, HostLoad& host, ProcessTable& processes, PowerInfo& power)
    : m_clock(clock)
    , m_host(host)
    , m_processes(processes)
    , m_power(power)
    , m_timebase(clock.timebase())
    , m_coreCount(std::max(1.0, host.activeProcessorCount()))
    , m_pageSize(host.pageSize())
{
    if (m_timebase.denom == 0)
        m_timebase.denom = 1;
}

uint64_t SystemSampler::toNanoseconds(uint64_t ticks, Clock::Timebase base)
{
    if (base.numer == base.denom)
        return ticks;
    // Divides before multiplying so that a large tick count does not overflow on the way; the
    // remainder of the division is dropped.
    return ticks / (base.denom ? base.denom : 1) * base.numer;
}

// From busy 100, idle 300 to busy 150, idle 450, the share is 50 of 200 ticks, or 25. The counters
// are unsigned, so the backward check must precede the subtractions, which would wrap.
std::optional<double> SystemSampler::cpuShare(HostLoad::CpuTicks previous, HostLoad::CpuTicks now)
{
    if (now.busy < previous.busy || now.idle < previous.idle)
        return std::nullopt;
    const uint64_t busy = now.busy - previous.busy;
    const uint64_t total = busy + (now.idle - previous.idle);
    if (total == 0)
        return 0.0;
    return clampPercent(double(busy) / double(total) * 100);
}

uint64_t SystemSampler::usedBytes(const HostLoad::VmPages& pages, uint64_t pageSize)
{
    const uint64_t positive = pages.wired + pages.internal + pages.compressor;
    // For example, 10 wired, 20 internal, 5 compressor and 5 purgeable pages of 4096 bytes give 30
    // pages, or 122880 bytes.
    return positive > pages.purgeable ? (positive - pages.purgeable) * pageSize : 0;
}

// A level between two thresholds takes the lower band: 3 is a warning. Anything under 2, zero and
// negatives included, is normal.
MemoryPressure SystemSampler::pressure(int level)
{
    if (level >= 4)
        return MemoryPressure::critical;
    if (level >= 2)
        return MemoryPressure::warning;
    return MemoryPressure::normal;
}

ThermalLevel SystemSampler::thermal(int state)
{
    switch (state) {
    case 1: return ThermalLevel::fair;
    case 2: return ThermalLevel::serious;
    case 3: return ThermalLevel::critical;
    default: return ThermalLevel::nominal;
    }
}

// For "/usr/bin/" the trailing slash is skipped and "bin" is returned. A text without a slash
// comes back whole, since lastIndexOf gives -1; one made only of slashes gives an empty name.
QString SystemSampler::lastPathComponent(const QString& path)
{
    qsizetype end = path.size();
    while (end > 0 && path[end - 1] == QLatin1Char('/'))
        --end;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'), end - 1);
    return end == 0 ? QString() : path.mid(slash + 1, end - slash - 1);
}

RawSnapshot SystemSampler::sample()
{
    RawSnapshot raw;
    const QDateTime now = m_clock.now();
    // Rates use the monotonic clock, so a change of the wall clock does not distort them; the wall
    // time dates the snapshot and ages the disk cache.
    const uint64_t nowNs = toNanoseconds(m_clock.monotonicTicks(), m_timebase);
    // Zero stands for no earlier sample, and an elapsed time of zero makes sampleProcesses leave
    // the rates at their defaults.
    const uint64_t elapsedNs = m_lastSampleNs == 0 ? 0 : nowNs - m_lastSampleNs;
    m_lastSampleNs = nowNs;

    raw.cpu = sampleCPU();
    const Memory memory = sampleMemory();
    raw.swapUsed = memory.swap;
    raw.pressure = memory.pressure;
    std::tie(raw.diskTotal, raw.diskAvailable) = sampleDisk(now);
    raw.processes = sampleProcesses(elapsedNs);
    raw.memoryTotal = m_host.physicalMemory();
    // Capped so that use cannot exceed the total, which has to be set on the line before.
    raw.memoryUsed = std::min(memory.used, raw.memoryTotal);
    raw.thermal = thermal(m_host.thermalState());
    raw.cpuSpeedLimit = m_host.cpuSpeedLimit();
    raw.battery = m_power.battery();
    raw.sleepPreventers = m_power.sleepPreventingPIDs();
    raw.date = now;
    return raw;
}

std::optional<double> SystemSampler::sampleCPU()
{
    const auto ticks = m_host.cpuTicks();
    if (!ticks)
        return 0.0; // previous ticks kept
    const std::optional<double> share = m_lastTicks ? cpuShare(*m_lastTicks, *ticks) : std::nullopt;
    // Stored even when the share is empty, so that after a counter went back the next call
    // compares with the new values.
    m_lastTicks = *ticks;
    return share;
}

SystemSampler::Memory SystemSampler::sampleMemory()
{
    Memory memory;
    if (const auto pages = m_host.vmPages())
        memory.used = usedBytes(*pages, m_pageSize);
    memory.swap = m_host.swapUsed().value_or(0);
    // An unreadable level counts as 1, which is normal; unreadable pages or swap count as 0 bytes.
    memory.pressure = pressure(m_host.memoryPressureLevel().value_or(1));
    return memory;
}

std::pair<int64_t, int64_t> SystemSampler::sampleDisk(const QDateTime& now)
{
    // A clock set back also counts as recent.
    if (m_diskCache && m_diskCache->date.secsTo(now) < diskRefreshSeconds)
        return {m_diskCache->total, m_diskCache->available};
    // A failed read is cached too, as a default capacity, so it is tried again only once the cache
    // has aged.
    const auto volume = m_host.startupVolume().value_or(HostLoad::VolumeCapacity{});
    m_diskCache = DiskReading{now, volume.total, volume.available};
    return {volume.total, volume.available};
}

std::vector<ProcessSample> SystemSampler::sampleProcesses(uint64_t elapsedNs)
{
    const std::vector<ProcessRecord> records = m_processes.read();
    if (records.empty())
        return {}; // previous counters kept

    std::vector<Known> known;
    known.reserve(records.size());
    std::vector<ProcessSample> out;
    out.reserve(records.size());
    // The processes of one program share its name rather than each holding a copy.
    QString lastPath;
    QString lastName;

    // What is kept from one sample to the next is one compact list in pid order, read in step with
    // the table's.
    auto previous = m_known.cbegin();
    // The cursor only moves forward while pids rise. If a pid goes back, as with 30 then 10
    // against a kept list of 10, 20, 30, the entry before the cursor (20) is not below 10, and a
    // binary search places it again.
    for (const ProcessRecord& record : records) {
        if (record.pid <= 0)
            continue;
        Known now;
        now.pid = record.pid;
        now.times = ProcTime{record.start, toNanoseconds(record.cpuTicks, m_timebase), record.energyNj};

        ProcessSample sample;
        sample.pid = record.pid;
        sample.startTime = record.start;
        sample.memory = record.footprint;
        if (previous != m_known.cbegin() && std::prev(previous)->pid >= record.pid)
            previous = std::lower_bound(m_known.cbegin(), m_known.cend(), record.pid,
                                        [](const Known& k, int32_t pid) { return k.pid < pid; });
        while (previous != m_known.cend() && previous->pid < record.pid)
            ++previous;
        // The start time must match as well as the pid, or a new process on a reused pid would be
        // measured against the counters of the one that ended.
        const bool same = previous != m_known.cend() && previous->pid == record.pid
            && previous->times.start == now.times.start;
        if (same && elapsedNs != 0 && previous->times.cpuNs <= now.times.cpuNs) {
            // Half a second of processor time over one second on 8 cores gives 6.25, a share of
            // the whole machine. Nanojoules per nanosecond are watts, so the factor 1000 below
            // makes milliwatts.
            sample.cpu = double(now.times.cpuNs - previous->times.cpuNs) / double(elapsedNs) / m_coreCount * 100;
            if (now.times.energy >= previous->times.energy)
                sample.energy = double(now.times.energy - previous->times.energy) / double(elapsedNs) * 1000;
        }

        if (same && previous->path == record.executablePath) {
            now.path = previous->path;
            now.name = previous->name;
        } else {
            now.path = record.executablePath;
            // An unchanged path means the name of the previous record fits too. Both start empty,
            // which also suits a first record without a path.
            if (now.path != lastPath) {
                lastPath = now.path;
                lastName = lastPathComponent(now.path);
            }
            now.name = lastName;
        }
        sample.path = now.path;
        sample.name = now.name;
        sample.role = record.role;
        known.push_back(std::move(now));

        // A process with no responsible pid, or one that is zero or negative, answers for itself.
        const int32_t responsible = record.responsible.value_or(record.pid);
        sample.responsiblePID = responsible > 0 ? responsible : record.pid;
        sample.cpu = clampPercent(sample.cpu);
        sample.energy = std::max(0.0, sample.energy);
        out.push_back(std::move(sample));
    }
    // The table's order is the pids', but nothing is assumed of a table that mixes them.
    if (!std::is_sorted(known.begin(), known.end(), [](const Known& a, const Known& b) { return a.pid < b.pid; }))
        std::stable_sort(known.begin(), known.end(), [](const Known& a, const Known& b) { return a.pid < b.pid; });
    // Replaced as a whole, so ended processes are forgotten. The returned samples keep the table's
    // own order.
    m_known = std::move(known);
    return out;
}
