/*
 * Gathers the user's folder paths from the environment, the home and Qt's standard locations into
 * one plain struct, without creating any of them. homeTrash derives its path from dataHome on each
 * call, so a changed dataHome moves the Trash with it. ownFolder screens a path before it is
 * treated as a folder apart from the home.
 */
#include "Platform/Linux/Files/UserFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace {

QString fromEnvironment(const char* name, const QString& home, const QString& fallback)
{
    const QString value = qEnvironmentVariable(name);
    // The XDG rules ignore a relative value.
    return value.startsWith(QLatin1Char('/')) ? QDir::cleanPath(value) : QDir(home).filePath(fallback);
}

} // namespace

UserFolders UserFolders::forThisUser()
{
    UserFolders folders;
    folders.home = QDir::cleanPath(QDir::homePath());
    folders.cacheHome = fromEnvironment("XDG_CACHE_HOME", folders.home, QStringLiteral(".cache"));
    folders.stateHome = fromEnvironment("XDG_STATE_HOME", folders.home, QStringLiteral(".local/state"));
    folders.dataHome = fromEnvironment("XDG_DATA_HOME", folders.home, QStringLiteral(".local/share"));
    folders.downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    folders.videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    folders.desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    folders.documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    folders.ownCache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    folders.uid = ::getuid();
    folders.configHome = fromEnvironment("XDG_CONFIG_HOME", folders.home, QStringLiteral(".config"));
    return folders;
}

QString UserFolders::homeTrash() const
{
    return QDir(dataHome).filePath(QStringLiteral("Trash"));
}

// Returns the cleaned path, or an empty string when it may not be used. With the home at
// "/home/u", both "/home/u/" and "/home" give empty, while "/home/u/Videos" comes back as it is.
QString UserFolders::ownFolder(const QString& path) const
{
    if (path.isEmpty())
        return {};
    const QString clean = QDir::cleanPath(path);
    // Links are resolved for the comparison, so a link that leads to the home is caught. A path
    // that does not exist resolves to an empty string and is compared by its cleaned text.
    const QString resolved = QFileInfo(clean).canonicalFilePath();
    const QString realHome = QFileInfo(home).canonicalFilePath();
    const QString candidate = resolved.isEmpty() ? clean : resolved;
    const QString base = realHome.isEmpty() ? QDir::cleanPath(home) : realHome;
    // At the home, or above it: the folder is not a folder of its own.
    if (candidate == base || base.startsWith(candidate + QLatin1Char('/')) || candidate == QLatin1String("/"))
        return {};
    // The caller gets the path as given, cleaned but with its links unresolved.
    return clean;
}
