/*
 * Gives each kind of check a fixed lower-case word. The switch has no default, so a compiler can
 * warn about an unhandled kind; a value outside the enumeration yields a null string.
 */
#include "Stores/HealthCheck.h"

QString HealthCheck::kindText(Kind kind)
{
    switch (kind) {
    case Kind::disk: return QStringLiteral("disk");
    case Kind::backup: return QStringLiteral("backup");
    case Kind::restart: return QStringLiteral("restart");
    case Kind::heat: return QStringLiteral("heat");
    case Kind::cooling: return QStringLiteral("cooling");
    case Kind::battery: return QStringLiteral("battery");
    case Kind::system: return QStringLiteral("system");
    case Kind::display: return QStringLiteral("display");
    case Kind::desktop: return QStringLiteral("desktop");
    }
    return {};
}
