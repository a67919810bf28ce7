/*
 * Builds one reading per call by sampling the machine and then listing the running apps, and wraps
 * that call in a function for the monitor.
 */
#include "System/SampleReader.h"

#include "Platform/Apps.h"

SampleReader::SampleReader(const Clock& clock, HostLoad& host, ProcessTable& processes, PowerInfo& power, Apps& apps)
    : m_sampler(clock, host, processes, power)
    , m_apps(apps)
{
}

SystemMonitor::Reading SampleReader::read()
{
    SystemMonitor::Reading reading;
    reading.raw = m_sampler.sample();
    reading.runningApps = m_apps.runningApplications();
    return reading;
}

SystemMonitor::Reader SampleReader::reader()
{
    return [this] { return read(); };
}
