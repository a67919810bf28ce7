#pragma once

#include "Platform/HealthFacts.h"

#include <QString>

// The health facts from procfs and sysfs. The roots are parameters so tests read fixture trees.
// The disk's self-test verdict needs the disk service, which this reader does not ask: it answers
// none, and the disk shows as not checked.
class LinuxHealthFacts final : public HealthFacts {
public:
    explicit LinuxHealthFacts(QString procRoot = QStringLiteral("/proc"), QString sysRoot = QStringLiteral("/sys"));

    std::optional<double> uptime() override;
    std::optional<uint64_t> swapUsed() override;
    HeatSources heatSources() override;
    QFuture<std::optional<QString>> smartStatus() override;

private:
    QString m_procRoot;
    QString m_sysRoot;
};
