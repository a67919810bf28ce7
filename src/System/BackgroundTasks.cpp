#include "System/BackgroundTasks.h"

namespace BackgroundTasks {

const QHash<QString, QString>& notes()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("Indexation des fichiers"), QStringLiteral("Indexe vos fichiers pour la recherche")},
        {QStringLiteral("Indexation des fichiers de KDE"), QStringLiteral("Indexe vos fichiers pour la recherche")},
        {QStringLiteral("Son"), QStringLiteral("Fait entendre le son des apps")},
        {QStringLiteral("Notifications"), QStringLiteral("Affiche les notifications")},
        {QStringLiteral("Serveur d'affichage"), QStringLiteral("Affiche les fenêtres à l'écran (système)")},
        {QStringLiteral("Bureau"), QStringLiteral("Fenêtres, panneaux et bureau (système)")},
        {QStringLiteral("Session"), QStringLiteral("Ouvre et ferme votre session (système)")},
        {QStringLiteral("Noyau"), QStringLiteral("Le cœur du système")},
    };
    return table;
}

} // namespace BackgroundTasks
