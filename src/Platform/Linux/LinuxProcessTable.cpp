/*
 * Serves per-process facts from the procfs snapshot that listPids() takes. That call must come
 * first: until then usage() and executablePath() find no record. It also opens the round for the
 * responsible-process lookup and for energy sharing, so the answers given until the next call
 * belong to one round.
 */
#include "Platform/Linux/LinuxProcessTable.h"

#include "Platform/Linux/ProcText.h"

#include <QFile>

LinuxProcessTable::LinuxProcessTable(QString procRoot, QString sysRoot)
    : LinuxProcessTable(std::make_shared<ProcessWalk>(std::move(procRoot)), std::move(sysRoot))
{
}

LinuxProcessTable::LinuxProcessTable(std::shared_ptr<ProcessWalk> walk, QString sysRoot)
    : m_walk(std::move(walk))
    , m_procStat(QFile::encodeName(m_walk->procRoot()).toStdString() + "/stat")
    , m_nsPerTick(ProcessWalk::nsPerTick())
    , m_responsible(sysRoot + QStringLiteral("/fs/cgroup"))
    , m_rapl(sysRoot)
{
}

std::vector<int32_t> LinuxProcessTable::listPids()
{
    m_round = m_walk->walk();
    m_responsible.beginRound(m_round);
    if (m_rapl.available()) {
        const std::optional<uint64_t> energy = m_rapl.totalNj();
        std::optional<HostLoad::CpuTicks> ticks;
        if (m_file.read(m_procStat.c_str()))
            ticks = ProcText::cpuTicks(m_file.contents());
        // Without both figures no energy round is started, and m_energy stays as the previous
        // round left it.
        if (energy && ticks)
            m_energy.startRound(*energy, ticks->busy);
    }
    std::vector<int32_t> pids;
    pids.reserve(m_round->records.size());
    for (const ProcessWalk::Record& record : m_round->records)
        pids.push_back(record.pid);
    return pids;
}

std::optional<ProcessTable::Usage> LinuxProcessTable::usage(int32_t pid)
{
    const ProcessWalk::Record* record = m_round ? m_round->find(pid) : nullptr;
    if (!record)
        return std::nullopt;
    Usage usage;
    // At 100 ticks a second a tick is 10000000 ns, so a start of 250 ticks becomes 2500000000.
    usage.start = record->startTicks * m_nsPerTick;
    usage.cpuTicks = record->cpuTicks * m_nsPerTick;
    // The process's own resident memory: anonymous pages plus the shared memory it maps.
    usage.footprint = record->ownResident;
    // The start time goes with the pid because the kernel reuses pids.
    usage.energyNj = m_rapl.available() ? m_energy.bill(pid, record->startTicks, record->cpuTicks) : 0;
    return usage;
}

QString LinuxProcessTable::executablePath(int32_t pid)
{
    const ProcessWalk::Record* record = m_round ? m_round->find(pid) : nullptr;
    return record && record->fixed ? record->fixed->executable : QString();
}

std::optional<int32_t> LinuxProcessTable::responsibleFor(int32_t pid)
{
    return m_responsible.responsibleFor(pid);
}

std::optional<QString> LinuxProcessTable::standsFor(int32_t)
{
    // No process here does the work of one of the named background tasks.
    return std::nullopt;
}
