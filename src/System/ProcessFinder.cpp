/*
 * Matches the system's process list against a set of names, in one pass per call.
 */
#include "System/ProcessFinder.h"

#include "Platform/Activity.h"

ProcessFinder::ProcessFinder(Activity& activity)
    : m_activity(activity)
{
}

std::vector<ProcessFinder::Match> ProcessFinder::pids(const QSet<QString>& named) const
{
    std::vector<Match> found;
    // With no names nothing can match, so the process list is not even read.
    if (named.isEmpty())
        return found;
    const uint32_t user = m_activity.currentUser();
    for (const Activity::ProcessEntry& entry : m_activity.processes()) {
        if (entry.pid > 0 && entry.uid == user && named.contains(entry.name))
            found.push_back({entry.pid, entry.startTime});
    }
    return found;
}
