#include "System/AudioActivity.h"

#include "Platform/Activity.h"

AudioActivity::AudioActivity(Activity& activity)
    : m_activity(activity)
{
}

QSet<int32_t> AudioActivity::soundPIDs() const
{
    QSet<int32_t> pids;
    for (const Activity::AudioClient& client : m_activity.audioClients()) {
        if ((client.runningOutput || client.runningInput) && client.pid > 0)
            pids.insert(client.pid);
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
