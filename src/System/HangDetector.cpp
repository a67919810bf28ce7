/*
 * Passes the question to the platform and folds its three possible answers into two.
 */
#include "System/HangDetector.h"

#include "Platform/Activity.h"

HangDetector::HangDetector(Activity& activity)
    : m_activity(activity)
{
}

bool HangDetector::isUnresponsive(int32_t pid) const
{
    return m_activity.isAppUnresponsive(pid).value_or(false);
}
