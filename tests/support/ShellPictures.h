#pragma once

#include "TestPaths.h"
#include <QDir>
#include <QImage>
#include <QString>

// The review pictures of the window and the tray panel, under test-output/<area>.
namespace ShellPictures {

inline bool save(const QImage& image, const QString& area, const QString& name)
{
    const QString folder = QStringLiteral(SORVEL_TEST_OUTPUT "/") + area;
    QDir().mkpath(folder);
    return image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace ShellPictures
