#pragma once

#include "Platform/HealthFacts.h"

#include <QPromise>
#include <QThread>

#include <memory>
#include <mutex>
#include <set>
#include <vector>

// Health facts from fields. Records the threads the blocking reads ran on; the disk's verdict is a
// promise the test finishes (or never does).
class FakeHealthFacts final : public HealthFacts {
public:
    std::optional<double> uptimeValue;
    std::optional<uint64_t> swapValue;
    HeatSources heat;

    std::optional<double> uptime() override
    {
        note();
        return uptimeValue;
    }
    std::optional<uint64_t> swapUsed() override
    {
        note();
        return swapValue;
    }
    HeatSources heatSources() override
    {
        note();
        return heat;
    }
    QFuture<std::optional<QString>> smartStatus() override
    {
        disks.push_back(std::make_shared<QPromise<std::optional<QString>>>());
        disks.back()->start();
        return disks.back()->future();
    }

    // Answers the latest disk request.
    void answerDisk(const std::optional<QString>& status)
    {
        disks.back()->addResult(status);
        disks.back()->finish();
    }

    std::set<QThread*> readThreads() const
    {
        std::lock_guard lock(m_lock);
        return m_threads;
    }

    std::vector<std::shared_ptr<QPromise<std::optional<QString>>>> disks;

private:
    void note()
    {
        std::lock_guard lock(m_lock);
        m_threads.insert(QThread::currentThread());
    }

    mutable std::mutex m_lock;
    std::set<QThread*> m_threads;
};
