/*
 * Picks the one status line of a row by testing conditions in a fixed order and stopping at the
 * first that holds.
 */
#include "System/AppUsage.h"

#include "Core/Format.h"

QString AppUsage::statusNote() const
{
    if (kind != Kind::app) {
        if (systemNote)
            return *systemNote;
        return kind == Kind::background ? QStringLiteral("Tâche de fond du système")
                                        : QStringLiteral("Fait partie du système");
    }
    if (runningApp && runningApp->isActive)
        return QStringLiteral("Au premier plan");
    // An idle time of exactly 1800 s counts, and an idle menu bar app gets this note rather than
    // the windowless one below.
    if (idleFor && *idleFor >= 1800)
        return QStringLiteral("Inutilisé depuis ") + Format::duration(*idleFor);
    if (isMenuBarApp)
        return QStringLiteral("Sans fenêtre");
    if (runningApp && runningApp->isHidden)
        return QStringLiteral("Masquée");
    return QStringLiteral("Ouverte");
}
