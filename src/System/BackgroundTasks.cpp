/*
 * Holds two tables that chain: a process name leads to a French task name, and that task name
 * leads to the note for its row. Several processes may share a task name, so mds_stores and
 * mdworker_shared both end at the same Spotlight note. Each table is built on the first call to
 * its function, and the returned reference stays valid while the program runs.
 */
#include "System/BackgroundTasks.h"

namespace BackgroundTasks {

// Every value here is also a key of notes(), letter for letter; if the spelling changes in one
// table alone, the chained lookup finds nothing.
const QHash<QString, QString>& names()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("photoanalysisd"), QStringLiteral("Analyse de Photos")},
        {QStringLiteral("mediaanalysisd"), QStringLiteral("Analyse des médias")},
        {QStringLiteral("photolibraryd"), QStringLiteral("Photothèque")},
        {QStringLiteral("cloudd"), QStringLiteral("Synchronisation iCloud")},
        {QStringLiteral("bird"), QStringLiteral("Synchronisation iCloud Drive")},
        {QStringLiteral("fileproviderd"), QStringLiteral("Synchronisation des fichiers")},
        {QStringLiteral("mds_stores"), QStringLiteral("Indexation Spotlight")},
        {QStringLiteral("mdworker_shared"), QStringLiteral("Indexation Spotlight")},
        {QStringLiteral("corespotlightd"), QStringLiteral("Indexation Spotlight")},
        {QStringLiteral("softwareupdated"), QStringLiteral("Mise à jour du système")},
    };
    return table;
}

const QHash<QString, QString>& notes()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("Analyse de Photos"), QStringLiteral("Analyse votre photothèque")},
        {QStringLiteral("Analyse des médias"), QStringLiteral("Reconnaît visages et objets")},
        {QStringLiteral("Photothèque"), QStringLiteral("Gère votre photothèque")},
        {QStringLiteral("Synchronisation iCloud"), QStringLiteral("Synchronise vos données iCloud")},
        {QStringLiteral("Synchronisation iCloud Drive"), QStringLiteral("Synchronise vos fichiers")},
        {QStringLiteral("Synchronisation des fichiers"), QStringLiteral("Synchronise vos fichiers")},
        {QStringLiteral("Indexation Spotlight"), QStringLiteral("Indexe vos fichiers (système)")},
        {QStringLiteral("Mise à jour du système"), QStringLiteral("Prépare une mise à jour")},
    };
    return table;
}

} // namespace BackgroundTasks
