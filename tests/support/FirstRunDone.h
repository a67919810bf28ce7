#pragma once

#include <QDir>
#include <QFile>
#include <QString>

// A fixture home past the first run, so the real program launched in it opens its main window
// rather than the first-run window: the settings file under `configHome` says the onboarding is
// done (an existing file is left as it is).
inline void markFirstRunDone(const QString& configHome)
{
    QDir().mkpath(configHome + QStringLiteral("/Sorvel"));
    QFile settings(configHome + QStringLiteral("/Sorvel/Sorvel.conf"));
    if (!settings.exists() && settings.open(QIODevice::WriteOnly))
        settings.write("[General]\nonboardingDone=true\n");
}
