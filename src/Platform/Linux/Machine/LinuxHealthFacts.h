#pragma once

#include "Platform/HealthFacts.h"

#include <QString>

#include <memory>

class QThreadPool;
class UDisksClient;

// The health facts from procfs and sysfs. The roots are parameters so tests read fixture trees.
// The disk's self-test verdict comes from the disk service, asked about the disks under "/"; with
// no client it answers none, and the disk shows as not checked.
class LinuxHealthFacts final : public HealthFacts {
public:
    explicit LinuxHealthFacts(QString procRoot = QStringLiteral("/proc"), QString sysRoot = QStringLiteral("/sys"),
                              std::shared_ptr<UDisksClient> disks = nullptr, QString devRoot = QStringLiteral("/dev"),
                              QThreadPool* pool = nullptr);

    std::optional<double> uptime() override;
    std::optional<uint64_t> swapUsed() override;
    HeatSources heatSources() override;
    QFuture<std::optional<QString>> smartStatus() override;

private:
    QString m_procRoot;
    QString m_sysRoot;
    std::shared_ptr<UDisksClient> m_disks;
    QString m_devRoot;
    QThreadPool* m_pool;
};
