/*
 * Reads, replaces and sets aside the app's files in one folder. Reading tells a missing file from
 * one that failed, writing replaces a file whole or leaves it as it was, and keepAside preserves a
 * file under a free name before its path is used again.
 */
#include "Platform/Linux/XdgAppFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// "history.json" -> "history-unreadable.json", then "history-unreadable-2.json", ...
QString freeAsideName(const QString& path)
{
    const QFileInfo info(path);
    // Only the last extension moves behind the marker: "a.tar.gz" becomes "a.tar-unreadable.gz".
    const QString base = info.dir().filePath(info.completeBaseName() + QStringLiteral("-unreadable"));
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString candidate = base + suffix;
    // exists() follows links and is false for a dangling one, so links are tested separately to
    // count their names as taken.
    for (int n = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n)
        candidate = base + QLatin1Char('-') + QString::number(n) + suffix;
    return candidate;
}

} // namespace

XdgAppFiles::XdgAppFiles()
    : XdgAppFiles(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
{
}

XdgAppFiles::XdgAppFiles(QString folder)
    : m_folder(std::move(folder))
{
}

QString XdgAppFiles::dataFolder() const
{
    QDir().mkpath(m_folder);
    return m_folder;
}

AppFiles::Read XdgAppFiles::read(const QString& path) const
{
    QFile file(path);
    if (!file.exists())
        return {Read::Status::missing, {}};
    if (!file.open(QIODevice::ReadOnly))
        return {Read::Status::failed, {}};
    QByteArray data = file.readAll();
    // readAll returns whatever it got before an error, so only this check keeps partial data from
    // passing as ok.
    if (file.error() != QFileDevice::NoError)
        return {Read::Status::failed, {}};
    return {Read::Status::ok, std::move(data)};
}

bool XdgAppFiles::writeAtomically(const QString& path, const QByteArray& data) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool XdgAppFiles::keepAside(const QString& path) const
{
    if (!QFileInfo::exists(path))
        return true;
    // Copying leaves the original in place; the rename is the fallback, for instance when the file
    // cannot be read, and then nothing remains at path.
    const QString aside = freeAsideName(path);
    // QFile::copy and rename both refuse an existing target.
    return QFile::copy(path, aside) || QFile::rename(path, aside);
}
