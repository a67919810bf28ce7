#pragma once

#include "TestPaths.h"
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <filesystem>
#include <gtest/gtest.h>

// A writable copy of a fixture tree, for tests that change it between rounds (a process ending, a
// pid reused, a counter moving).
class FixtureCopy {
public:
    explicit FixtureCopy(const char* name)
    {
        std::filesystem::copy(std::filesystem::path(SORVEL_FIXTURES) / name, m_dir.path().toStdString(),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks);
    }
    QString path(const QString& relative = {}) const { return m_dir.path() + '/' + relative; }

    void write(const QString& relative, const QByteArray& text) const
    {
        std::filesystem::create_directories(std::filesystem::path(path(relative).toStdString()).parent_path());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    void remove(const QString& relative) const { std::filesystem::remove_all(path(relative).toStdString()); }

private:
    QTemporaryDir m_dir;
};

// A /proc/<pid>/stat line with the fields the readers use.
inline QByteArray statLine(int pid, const char* comm, int ppid, int session, int utime, int stime, int start)
{
    return QStringLiteral("%1 (%2) S %3 %1 %4 0 -1 4194560 120 0 0 0 %5 %6 0 0 20 0 1 0 %7 12345678 900 0 0 0\n")
        .arg(pid).arg(QLatin1String(comm)).arg(ppid).arg(session).arg(utime).arg(stime).arg(start)
        .toLatin1();
}
