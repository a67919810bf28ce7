#include "Platform/Linux/LinuxProcessTable.h"

#include "Platform/Linux/LinuxText.h"
#include "Platform/Linux/ProcFile.h"

#include <QFile>

#include <charconv>
#include <dirent.h>
#include <unistd.h>

LinuxProcessTable::LinuxProcessTable(QString procRoot, QString sysRoot)
    : m_procRoot(std::move(procRoot))
    , m_paths(m_procRoot)
    , m_nsPerTick(nsPerTick())
    , m_responsible(m_procRoot, sysRoot + QStringLiteral("/fs/cgroup"))
    , m_rapl(sysRoot)
{
}

std::vector<int32_t> LinuxProcessTable::listPids()
{
    std::vector<int32_t> pids;
    DIR* dir = ::opendir(m_paths.prefix().c_str());
    if (!dir)
        return pids;
    pids.reserve(512);
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        int32_t pid = 0;
        const char* const end = name + std::char_traits<char>::length(name);
        const auto [stop, ec] = std::from_chars(name, end, pid);
        if (ec == std::errc() && stop == end && pid > 0)
            pids.push_back(pid);
    }
    ::closedir(dir);

    m_responsible.beginRound();
    if (m_rapl.available()) {
        const std::optional<uint64_t> energy = m_rapl.totalNj();
        std::optional<HostLoad::CpuTicks> ticks;
        if (m_file.read((m_paths.prefix() + "stat").c_str()))
            ticks = LinuxText::cpuTicks(m_file.contents());
        if (energy && ticks)
            m_energy.startRound(*energy, ticks->busy);
    }
    return pids;
}

std::optional<ProcessTable::Usage> LinuxProcessTable::usage(int32_t pid)
{
    if (!m_file.read(m_paths.of(pid, "stat")))
        return std::nullopt;
    const std::optional<LinuxText::ProcessStat> stat = LinuxText::processStat(m_file.contents());
    if (!stat)
        return std::nullopt;
    const uint64_t cpuTicks = stat->utime + stat->stime;
    const uint64_t startTicks = stat->starttime;

    // The process's own resident memory: anonymous pages plus the shared memory it maps.
    if (!m_file.read(m_paths.of(pid, "status")))
        return std::nullopt;
    const std::optional<uint64_t> footprint = LinuxText::statusOwnResident(m_file.contents());
    if (!footprint)
        return std::nullopt;

    m_responsible.note(pid, *stat);
    Usage usage;
    usage.start = startTicks * m_nsPerTick;
    usage.cpuTicks = cpuTicks * m_nsPerTick;
    usage.footprint = *footprint;
    usage.energyNj = m_rapl.available() ? m_energy.bill(pid, startTicks, cpuTicks) : 0;
    return usage;
}

uint64_t LinuxProcessTable::nsPerTick()
{
    static const uint64_t ns = [] {
        const long hz = sysconf(_SC_CLK_TCK);
        return hz > 0 ? uint64_t(1'000'000'000 / hz) : uint64_t(10'000'000);
    }();
    return ns;
}

QString LinuxProcessTable::executablePath(int32_t pid)
{
    return executableAt(m_paths.of(pid, "exe"));
}

QString LinuxProcessTable::executableAt(const char* exeLink)
{
    QString path = ProcFile::linkTarget(exeLink);
    // An executable replaced on disk (an update) keeps running from its old file.
    static const QString deleted = QStringLiteral(" (deleted)");
    if (path.endsWith(deleted))
        path.chop(deleted.size());
    return path;
}

std::optional<int32_t> LinuxProcessTable::responsibleFor(int32_t pid)
{
    return m_responsible.responsibleFor(pid);
}
