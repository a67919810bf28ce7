/*
 * Puts the protection question to the function it was given; without one, no app is protected.
 */
#include "System/AppProtection.h"

AppProtection::AppProtection(IsProtected isProtected, QObject* parent)
    : QObject(parent)
    , m_isProtected(std::move(isProtected))
{
}

bool AppProtection::isProtected(const QString& bundleID) const
{
    return m_isProtected && m_isProtected(bundleID);
}
