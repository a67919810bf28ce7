#include "Design/Assets.h"

#include <QCoreApplication>
#include <QDir>

namespace Assets {

QString root()
{
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/assets/node_modules");
        if (QDir(beside).exists())
            return beside;
    }
    return QStringLiteral(SORVEL_ASSETS_DIR);
}

} // namespace Assets
