/*
 * Maps each screen to its title, its symbol name and whether it is a child, which the router uses
 * to choose the direction of a page change.
 */
#include "Stores/Screen.h"

QString screenTitle(Screen screen)
{
    switch (screen) {
    case Screen::home: return QStringLiteral("Accueil");
    case Screen::live: return QStringLiteral("En direct");
    // The three disk screens share one title, so a title alone does not identify a screen.
    case Screen::disk:
    case Screen::diskCategory:
    case Screen::diskCleaning: return QStringLiteral("Espace disque");
    case Screen::startup: return QStringLiteral("Démarrage");
    case Screen::history: return QStringLiteral("Historique");
    case Screen::settings: return QStringLiteral("Réglages");
    case Screen::notifications: return QStringLiteral("Notifications");
    case Screen::lighten: return QStringLiteral("Alléger");
    case Screen::lightenDone: return QStringLiteral("Allègement terminé");
    case Screen::appDetail: return QStringLiteral("Solutions");
    case Screen::battery: return QStringLiteral("Batterie");
    case Screen::health: return QStringLiteral("Santé");
    case Screen::uninstall: return QStringLiteral("Désinstaller");
    }
    // Reached only by a value outside the enum. With no default label above, a compiler can warn
    // about a screen added without a title.
    return {};
}

QString screenSymbol(Screen screen)
{
    switch (screen) {
    case Screen::home: return QStringLiteral("house");
    case Screen::live: return QStringLiteral("waveform.path.ecg");
    case Screen::disk:
    case Screen::diskCategory:
    case Screen::diskCleaning: return QStringLiteral("internaldrive");
    case Screen::startup: return QStringLiteral("power");
    case Screen::history: return QStringLiteral("clock.arrow.circlepath");
    case Screen::settings: return QStringLiteral("slider.horizontal.3");
    case Screen::notifications: return QStringLiteral("bell");
    case Screen::lighten: return QStringLiteral("bolt");
    case Screen::lightenDone: return QStringLiteral("checkmark");
    case Screen::appDetail: return QStringLiteral("lightbulb");
    case Screen::battery: return QStringLiteral("battery.100");
    case Screen::health: return QStringLiteral("heart.text.square");
    case Screen::uninstall: return QStringLiteral("trash");
    }
    return {};
}

bool isChildScreen(Screen screen)
{
    switch (screen) {
    case Screen::diskCategory:
    case Screen::diskCleaning:
    case Screen::lighten:
    case Screen::lightenDone:
    case Screen::appDetail:
    case Screen::uninstall: return true;
    // A screen not listed above counts as top level, so a new child screen must be added here;
    // otherwise the move into it from home would be lateral, not forward.
    default: return false;
    }
}
