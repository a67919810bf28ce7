#pragma once

#include "Platform/ProcessControl.h"

#include <QString>

#include <optional>
#include <string_view>

// Signals through a pidfd: the pid is opened first, then its start time is checked in procfs, then
// the signal goes to that fd, which still names the process just checked even if it ends and its pid
// is taken meanwhile. A kernel without pidfds gets a plain kill() right after the check.
class LinuxProcessControl final : public ProcessControl {
public:
    enum class Delivery { pidfd, plainKill };

    explicit LinuxProcessControl(QString procRoot = QStringLiteral("/proc"), Delivery delivery = Delivery::pidfd);

    bool stop(const ProcessKey& process) override;
    bool resume(const ProcessKey& process) override;
    bool terminate(const ProcessKey& process) override;
    bool kill(const ProcessKey& process) override;
    bool hasEnded(const ProcessKey& process) override;

    // Whether a /proc/<pid>/stat text names a live process that started at startNs (ns since boot):
    // a zombie, or another start time, is not the process.
    [[nodiscard]] static bool isAlive(std::string_view statText, uint64_t startNs, uint64_t nsPerTick);

private:
    [[nodiscard]] bool matches(const ProcessKey& process) const;
    [[nodiscard]] bool send(const ProcessKey& process, int signal);

    QString m_procRoot;
    Delivery m_delivery;
    uint64_t m_nsPerTick;
};
