#pragma once

#include "System/SystemMonitor.h"
#include "System/SystemSampler.h"

class Apps;

// What the monitor reads at each sample, off the main thread: the machine through the sampler, then
// the running apps. The apps come second so that, where the platform matches them on the same look
// at the processes the sampler just took, that look serves both.
class SampleReader {
public:
    SampleReader(const Clock& clock, HostLoad& host, ProcessTable& processes, PowerInfo& power, Apps& apps);

    [[nodiscard]] SystemMonitor::Reading read();
    // read() as the monitor takes it; the reader must outlive the monitor.
    [[nodiscard]] SystemMonitor::Reader reader();

private:
    SystemSampler m_sampler;
    Apps& m_apps;
};
