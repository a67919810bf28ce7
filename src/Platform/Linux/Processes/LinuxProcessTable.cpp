/*
 * Builds the process list with each process's times, memory, billed energy, responsible process
 * and role. A read() takes one round of the walk, hands it to the responsibility lookup, opens an
 * energy round if the counters can be read, then fills one record per process in walk order.
 * Between reads it keeps the energy accounts and the learnt roles, so the costlier roleOf() runs
 * only for a process that is new or has changed program.
 */
#include "Platform/Linux/Processes/LinuxProcessTable.h"
#include "Platform/Linux/Common/ShownText.h"

#include "Platform/Linux/Processes/DesktopComponents.h"
#include "Platform/Linux/Common/ProcText.h"
#include "Platform/Linux/Processes/ProcessRoles.h"

#include <QFile>

#include <unistd.h>

LinuxProcessTable::LinuxProcessTable(QString procRoot, QString sysRoot)
    : LinuxProcessTable(std::make_shared<ProcessWalk>(std::move(procRoot)), std::move(sysRoot))
{
}

// Members are initialised in the order of their declaration, m_walk first; the stat path therefore
// asks m_walk for its root, the parameter having been moved from.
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

std::vector<ProcessRecord> LinuxProcessTable::read()
{
    const std::shared_ptr<const ProcessWalk::Round> round = m_walk->walk();
    // This has to precede the responsibleFor() calls below, which answer from this round.
    m_responsible.beginRound(round);
    const bool billed = m_rapl.available();
    if (billed) {
        const std::optional<uint64_t> energy = m_rapl.totalNj();
        std::optional<HostLoad::CpuTicks> ticks;
        if (m_file.read(m_procStat.c_str()))
            ticks = ProcText::cpuTicks(m_file.contents());
        // Without both readings no round is opened, and bill() then adds nothing and returns each
        // process's total so far.
        if (energy && ticks)
            m_energy.startRound(*energy, ticks->busy);
    }
    std::vector<ProcessRecord> records;
    records.reserve(round->records.size());
    // The roles are one compact list in pid order, read in step with the walk and made anew each
    // time: a process gone is simply not carried over.
    std::vector<KnownRole> roles;
    roles.reserve(round->records.size());
    // Both lists run in ascending pid order, so one forward pass pairs them. With roles kept for
    // 10, 20, 30 and a walk of 10, 25, 30, the cursor skips 20, stops at 30, learns a role for 25,
    // then reuses the one for 30.
    auto last = m_roles.begin();
    for (const ProcessWalk::Record& walked : round->records) {
        ProcessRecord& record = records.emplace_back();
        record.pid = walked.pid;
        record.start = walked.startTicks * m_nsPerTick;
        record.cpuTicks = walked.cpuTicks * m_nsPerTick;
        // The process's own resident memory: anonymous pages plus the shared memory it maps.
        record.footprint = walked.ownResident;
        // Raw ticks are passed, as the busy total is in ticks too: if the package spent 8 J over
        // 200 busy ticks and this process used 50 of them, its bill grows by 2 J. Idle processes
        // are billed as well, because an account that misses a round is dropped and would start
        // again from zero.
        record.energyNj = billed ? m_energy.bill(walked.pid, walked.startTicks, walked.cpuTicks) : 0;
        if (walked.fixed)
            record.executablePath = walked.fixed->executable;
        record.responsible = m_responsible.responsibleFor(walked.pid);

        while (last != m_roles.end() && last->pid < walked.pid)
            ++last;
        KnownRole& known = roles.emplace_back();
        // The start time tells a reused pid apart, and the fixed pointer a process whose program
        // details were read anew. Comparing addresses is sound because the kept role shares
        // ownership of the old details, so their address cannot be given to new ones. An empty
        // role is kept like any other and not looked up again.
        if (last != m_roles.end() && last->pid == walked.pid && last->startTicks == walked.startTicks
            && last->fixed == walked.fixed) {
            known = std::move(*last);
        } else {
            known = {walked.pid, walked.startTicks, walked.fixed, roleOf(walked)};
        }
        record.role = known.role;
    }
    m_roles = std::move(roles);
    return records;
}

std::optional<ProcessRole> LinuxProcessTable::roleOf(const ProcessWalk::Record& walked) const
{
    using Kind = ProcessRoles::Place::Kind;
    const ProcessWalk::Record* const record = &walked;
    // The legacy hierarchy lays its groups out as the unified one does.
    const std::string_view cgroup = record->fixed ? std::string_view(record->fixed->cgroup) : std::string_view();
    const ProcessRoles::Place place = ProcessRoles::place(cgroup, record->pid, record->ppid, record->uid, m_ownUid);
    if (place.kind == Kind::app)
        return std::nullopt;
    // Every kernel thread is the one item.
    if (place.kind == Kind::kernel)
        return ProcessRole{ProcessRole::Kind::systemItem, QStringLiteral("Noyau")};

    const QString executable = record->fixed ? record->fixed->executable : QString();
    // An unreadable executable leaves the kernel's name, which may be cut; the lookup below is
    // told so by the same test. A path that is not empty implies that fixed is set, so the last
    // branch may follow it.
    const QString program = executable.isEmpty() ? QString::fromUtf8(record->comm) : record->fixed->program;
    const std::optional<DesktopComponents::Component> component = DesktopComponents::find(program, executable.isEmpty());
    // Where the control group tells nothing, only the programs known for sure are named.
    if (place.kind == Kind::unknown) {
        if (!component)
            return std::nullopt;
        // A program whose kind depends on its place, such as dbus-daemon, counts as a system item
        // when the place is unknown.
        return ProcessRole{component->kind.value_or(ProcessRole::Kind::systemItem), component->name};
    }
    ProcessRole::Kind kind = place.kind == Kind::userService ? ProcessRole::Kind::backgroundTask : ProcessRole::Kind::systemItem;
    if (component) {
        // The table's kind overrides the place's, except among system services: gnome-shell run as
        // a user service is a system item, while pipewire run as a system service stays one
        // despite its background kind. dbus-daemon has no kind of its own and keeps the place's.
        if (component->kind && place.kind != Kind::system)
            kind = *component->kind;
        return ProcessRole{kind, component->name};
    }
    // The managers are asked only about programs the table does not know, and no answer falls
    // through to the program's own name.
    if (m_descriptions) {
        if (std::optional<QString> description = m_descriptions->describe(place.unit, place.userUnit))
            return ProcessRole{kind, *description};
    }
    // A process names itself: its name is shown only once cleaned.
    const QString shown = ShownText::clean(program);
    // A name with nothing left after cleaning gives no role rather than a blank one.
    if (shown.isEmpty())
        return std::nullopt;
    return ProcessRole{kind, shown};
}
