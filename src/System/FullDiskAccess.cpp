/*
 * Turns the platform's list of probe files into one yes or no, and forwards the settings request
 * unchanged.
 */
#include "System/FullDiskAccess.h"

#include "Platform/UserFiles.h"

#include <QStringList>

bool FullDiskAccess::isGranted() const
{
    for (const QString& probe : m_files.privacyProbes()) {
        if (m_files.exists(probe))
            return m_files.canOpenForReading(probe);
    }
    return false;
}

void FullDiskAccess::openSettings()
{
    m_files.openPrivacySettings();
}
