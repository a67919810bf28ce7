/*
 * Gathers process ids from sound clients, running streams and assertion beneficiaries into one
 * set, so a process found by several sources appears once.
 */
#include "System/AudioActivity.h"

#include "Platform/Activity.h"
#include "Platform/SoundStreams.h"

AudioActivity::AudioActivity(Activity& activity, SoundStreams* streams)
    : m_activity(activity)
    , m_streams(streams)
{
}

QSet<int32_t> AudioActivity::soundPIDs() const
{
    QSet<int32_t> pids;
    for (const Activity::AudioClient& client : m_activity.audioClients()) {
        // A client that is open but moves no sound does not count, nor does one without a positive
        // pid.
        if ((client.runningOutput || client.runningInput) && client.pid > 0)
            pids.insert(client.pid);
    }
    if (m_streams) {
        for (const SoundStreams::Stream& stream : m_streams->running())
            pids.insert(stream.pid);
    }
    return pids;
}

QSet<int32_t> AudioActivity::busyPIDs() const
{
    QSet<int32_t> pids = soundPIDs();
    for (int32_t pid : m_activity.assertionBeneficiaries())
        pids.insert(pid);
    return pids;
}
