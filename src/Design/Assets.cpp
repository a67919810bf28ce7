#include "Design/Assets.h"

#include <QCoreApplication>
#include <QDir>

namespace Assets {

QString root()
{
    if (!QCoreApplication::instance())
        return QStringLiteral(SORVEL_ASSETS_DIR);
    // The program's folder does not move while it runs: looked at once, not at every icon drawn.
    static const QString found = [] {
        const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/assets/node_modules");
        return QDir(beside).exists() ? beside : QStringLiteral(SORVEL_ASSETS_DIR);
    }();
    return found;
}

} // namespace Assets
