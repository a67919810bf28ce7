#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>

// The inode of what lies at `path`, the link itself for a link; 0 when nothing is there. A file
// moved away and back keeps it: that tells the same file from a copy.
inline ino_t inodeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}
