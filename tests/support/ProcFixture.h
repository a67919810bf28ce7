/*
 * Each call writes plain files or symlinks under one temporary folder, which is deleted with the
 * object. Missing parent folders are made on the way, so processes, devices and open files can be
 * added in any order.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>

// A small /proc and /dev tree written into a temporary folder: processes with their owner, name and
// start time, and the files each holds open.
class ProcFixture {
public:
    QTemporaryDir dir;

    QString proc() const { return dir.filePath("proc"); }
    // Canonical, so that a link target built from it still matches after symlinks in the temporary
    // path are resolved.
    QString dev() const { return QFileInfo(dir.path()).canonicalFilePath() + "/dev"; }

    void addProcess(int pid, const QByteArray& comm, uint32_t uid, uint64_t startTicks)
    {
        const QString p = proc() + "/" + QString::number(pid);
        QDir().mkpath(p + "/fd");
        const QByteArray id = QByteArray::number(uid);
        // The same uid fills the real, effective, saved and filesystem columns.
        write(p + "/status", "Name:\t" + comm + "\nUmask:\t0022\nState:\tS (sleeping)\nTgid:\t" +
                                 QByteArray::number(pid) + "\nUid:\t" + id + "\t" + id + "\t" + id + "\t" + id +
                                 "\nGid:\t100\t100\t100\t100\n");
        write(p + "/comm", comm + "\n");
        // startTicks must stay field 22, the 20th counted from the state letter after the closing
        // parenthesis.
        write(p + "/stat", QByteArray::number(pid) + " (" + comm + ") S 1 " + QByteArray::number(pid) +
                               " 0 0 -1 4194560 312 0 0 0 4 2 0 0 20 0 1 0 " +
                               QByteArray::number(startTicks) + " 9871360 512 18446744073709551615\n");
    }

    // Makes an empty regular file, not a device node.
    void addDevice(const QString& name) { write(dev() + "/" + name, {}); }

    void addOpenFile(int pid, int fd, const QString& target)
    {
        const QString fdDir = proc() + "/" + QString::number(pid) + "/fd";
        QDir().mkpath(fdDir);
        // The target need not exist; a descriptor number already linked keeps its first target.
        QFile::link(target, fdDir + "/" + QString::number(fd));
    }

    static void write(const QString& path, const QByteArray& text)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(text);
    }
};
