#pragma once

#include "Platform/Linux/Apps/XdgAppFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <vector>

// The app's files in a temporary folder, with a log of the writes and switches to make them fail or
// wait. The writes arrive on a worker thread, hence the lock.
class TempAppFiles final : public AppFiles {
public:
    struct Write {
        QString path;
        QByteArray data;
        bool onMainThread = false;
    };

    std::atomic<bool> failReads = false;
    std::atomic<bool> failWrites = false;
    std::atomic<bool> failKeepAside = false;

    // `write` stands for write(2): a test gives a disk that fills up.
    explicit TempAppFiles(XdgAppFiles::WriteCall write = {})
        : m_real(m_dir.filePath(QStringLiteral("data/Sorvel")), std::move(write))
    {
    }

    QString dataFolder() const override { return m_real.dataFolder(); }
    QString path(const QString& name) const { return QDir(dataFolder()).filePath(name); }

    Read read(const QString& path, qint64 cap = largestRead) const override
    {
        if (failReads)
            return {Read::Status::failed, {}};
        return m_real.read(path, cap);
    }

    bool writeAtomically(const QString& path, const QByteArray& data) const override
    {
        if (m_holding)
            m_gate.acquire();
        {
            QMutexLocker lock(&m_mutex);
            m_writes.push_back({path, data, QThread::currentThread() == qApp->thread()});
        }
        return !failWrites && m_real.writeAtomically(path, data);
    }

    bool keepAside(const QString& path) const override
    {
        {
            QMutexLocker lock(&m_mutex);
            ++m_keepAsideCalls;
        }
        return !failKeepAside && m_real.keepAside(path);
    }

    void removeUnfinishedWrites(const QString& path) const override { m_real.removeUnfinishedWrites(path); }

    // Writes wait until released, one release per write.
    void holdWrites() { m_holding = true; }
    void releaseWrites(int count)
    {
        m_holding = false;
        m_gate.release(count);
    }

    std::vector<Write> writes() const
    {
        QMutexLocker lock(&m_mutex);
        return m_writes;
    }
    int keepAsideCalls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_keepAsideCalls;
    }

    // Test setup and checks, on the main thread.
    void put(const QString& name, const QByteArray& data) const
    {
        QFile file(path(name));
        file.open(QIODevice::WriteOnly);
        file.write(data);
    }
    QByteArray contents(const QString& name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QStringList files() const { return QDir(dataFolder()).entryList(QDir::Files, QDir::Name); }

private:
    QTemporaryDir m_dir;
    XdgAppFiles m_real;
    mutable QMutex m_mutex;
    mutable QSemaphore m_gate;
    std::atomic<bool> m_holding = false;
    mutable std::vector<Write> m_writes;
    mutable int m_keepAsideCalls = 0;
};
