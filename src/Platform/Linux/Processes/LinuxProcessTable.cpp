#include "Platform/Linux/Processes/LinuxProcessTable.h"

#include "Platform/Linux/Processes/DesktopComponents.h"
#include "Platform/Linux/Common/ProcText.h"
#include "Platform/Linux/Processes/ProcessRoles.h"

#include <QFile>

#include <unistd.h>

LinuxProcessTable::LinuxProcessTable(QString procRoot, QString sysRoot)
    : LinuxProcessTable(std::make_shared<ProcessWalk>(std::move(procRoot)), std::move(sysRoot))
{
}

LinuxProcessTable::LinuxProcessTable(std::shared_ptr<ProcessWalk> walk, QString sysRoot,
                                     std::shared_ptr<UnitDescriptions> descriptions, std::optional<uint32_t> ownUid)
    : m_walk(std::move(walk))
    , m_procStat(QFile::encodeName(m_walk->procRoot()).toStdString() + "/stat")
    , m_nsPerTick(ProcessWalk::nsPerTick())
    , m_responsible(sysRoot + QStringLiteral("/fs/cgroup"))
    , m_rapl(sysRoot)
    , m_descriptions(std::move(descriptions))
    , m_ownUid(ownUid.value_or(uint32_t(::getuid())))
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
    usage.start = record->startTicks * m_nsPerTick;
    usage.cpuTicks = record->cpuTicks * m_nsPerTick;
    // The process's own resident memory: anonymous pages plus the shared memory it maps.
    usage.footprint = record->ownResident;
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

std::optional<ProcessRole> LinuxProcessTable::role(int32_t pid)
{
    using Kind = ProcessRoles::Place::Kind;
    const ProcessWalk::Record* record = m_round ? m_round->find(pid) : nullptr;
    if (!record)
        return std::nullopt;
    // The legacy hierarchy lays its groups out as the unified one does.
    const std::string_view cgroup = record->fixed ? std::string_view(record->fixed->cgroup) : std::string_view();
    const ProcessRoles::Place place = ProcessRoles::place(cgroup, record->pid, record->ppid, record->uid, m_ownUid);
    if (place.kind == Kind::app)
        return std::nullopt;
    // Every kernel thread is the one item.
    if (place.kind == Kind::kernel)
        return ProcessRole{ProcessRole::Kind::systemItem, QStringLiteral("Noyau")};

    const QString executable = record->fixed ? record->fixed->executable : QString();
    const QString program = executable.isEmpty() ? QString::fromUtf8(record->comm) : record->fixed->program;
    const std::optional<DesktopComponents::Component> component = DesktopComponents::find(program, executable.isEmpty());
    // Where the control group tells nothing, only the programs known for sure are named.
    if (place.kind == Kind::unknown) {
        if (!component)
            return std::nullopt;
        return ProcessRole{component->kind.value_or(ProcessRole::Kind::systemItem), component->name};
    }
    ProcessRole::Kind kind = place.kind == Kind::userService ? ProcessRole::Kind::backgroundTask : ProcessRole::Kind::systemItem;
    if (component) {
        if (component->kind && place.kind != Kind::system)
            kind = *component->kind;
        return ProcessRole{kind, component->name};
    }
    if (m_descriptions) {
        if (std::optional<QString> description = m_descriptions->describe(place.unit, place.userUnit))
            return ProcessRole{kind, *description};
    }
    if (program.isEmpty())
        return std::nullopt;
    return ProcessRole{kind, program};
}
