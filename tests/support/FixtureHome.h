/*
 * Builds a throwaway home on disk and hands out a UserFolders that points into it, so code that
 * takes its folders from there works on the fixture. The temporary root holds two things side by
 * side: the `home` tree and the `mounts` file. Paths given to writeFile() start at the root, those
 * given to put() and mkdir() at the home. Everything is deleted with the object, so it must
 * outlive whatever uses its paths.
 */
#pragma once

#include "Platform/Linux/Files/UserFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

// A user's home in a temporary folder, with the XDG folders where a desktop puts them; nothing
// mounted (the mount table is a file of the test's).
class FixtureHome {
public:
    // QTemporaryDir creates its folder for the owner alone; 0755 lets other users enter and read
    // it too.
    FixtureHome()
    {
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
        for (const char* sub : {".cache", ".config", ".local/state", ".local/share", "Downloads", "Videos", "Desktop", "Documents"})
            QDir().mkpath(path(sub));
        writeFile("mounts", "");
    }

    QString root() const { return m_dir.path(); }
    QString home() const { return m_dir.path() + QStringLiteral("/home"); }
    QString path(const QString& relative) const { return home() + QLatin1Char('/') + relative; }

    UserFolders folders() const
    {
        UserFolders f;
        f.home = home();
        f.cacheHome = path(".cache");
        f.stateHome = path(".local/state");
        f.dataHome = path(".local/share");
        f.downloads = path("Downloads");
        f.videos = path("Videos");
        f.desktop = path("Desktop");
        f.documents = path("Documents");
        f.ownCache = path(".cache/Sorvel");
        f.mounts = m_dir.path() + QStringLiteral("/mounts");
        f.uid = ::getuid();
        f.configHome = path(".config");
        return f;
    }

    // Replaces what the file held. The parent folder must already exist, and a failed open ends
    // this call, not the calling test.
    void writeFile(const QString& relativeToRoot, const QByteArray& data) const
    {
        QFile file(m_dir.path() + QLatin1Char('/') + relativeToRoot);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(data);
    }

    // A file of the home holding `bytes` of data (allocated, not sparse).
    QString put(const QString& relative, qint64 bytes = 10, char fill = 'x') const
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Written in pieces of at most 1 MiB: 2.5 MiB goes out as 1, 1 and 0.5. With 0 bytes the
        // loop never runs and the file stays empty.
        const QByteArray chunk(qMin<qint64>(bytes, 1 << 20), fill);
        for (qint64 left = bytes; left > 0; left -= chunk.size())
            file.write(chunk.constData(), qMin<qint64>(left, chunk.size()));
        file.close();
        return path(relative);
    }
    QString mkdir(const QString& relative) const
    {
        QDir().mkpath(path(relative));
        return path(relative);
    }

private:
    QTemporaryDir m_dir;
};
