/*
 * Maps each kind of settings failure to the French toast that reports it.
 */
#include "Views/Notices/SettingsNotice.h"

namespace SettingsNotice {

Toast toast(Kind kind)
{
    Toast t;
    switch (kind) {
    case Kind::unreadable:
        t.text = QStringLiteral("Vos réglages n'ont pas pu être lus : le fichier est gardé tel quel, et Sorvel "
                                "repart des réglages par défaut le temps de cette session");
        break;
    case Kind::unwritten:
        t.text = QStringLiteral("Vos réglages n'ont pas pu être enregistrés (disque plein ou dossier protégé) : "
                                "Sorvel les garde et réessaie au prochain changement");
        break;
    }
    // Set after the switch, so both messages stay up equally long and a new kind would get the
    // same duration.
    t.duration = duration;
    return t;
}

} // namespace SettingsNotice
