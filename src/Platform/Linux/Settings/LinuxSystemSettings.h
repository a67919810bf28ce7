#pragma once

#include "Platform/SystemSettings.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QMutex>
#include <QObject>
#include <QStringList>

#include <map>

class QThreadPool;

// The settings pages through the desktop's own apps: each address the core knows is answered by the
// first installed entry of a short list (the GNOME panel or app, then the KDE one), started from its
// desktop entry through GIO, never through a shell. An address with no installed entry cannot open.
// GNOME Software is asked on the session bus to show its updates, and started plainly when it does
// not answer.
// The application folders are looked at on a worker, at creation and after every opening; until the
// first look nothing can open.
class LinuxSystemSettings final : public QObject, public SystemSettings {
    Q_OBJECT

public:
    static constexpr int actionTimeoutMs = 5000;

    explicit LinuxSystemSettings(QStringList applicationFolders, QThreadPool* pool = nullptr,
                                 QByteArray display = {}, QDBusConnection session = QDBusConnection(QString()),
                                 QObject* parent = nullptr);

    // $XDG_DATA_HOME and $XDG_DATA_DIRS, each with "/applications".
    [[nodiscard]] static QStringList foldersFromEnvironment();
    // The desktop entries that stand for an address, first choice first; none for an address the
    // desktop has no page for.
    [[nodiscard]] static QStringList entriesFor(const QString& address);

    bool canOpen(const QString& address) const override;
    QFuture<bool> open(const QString& address) override;

    // Looks at the application folders again; finishes on the main thread.
    QFuture<void> rescan();

private:
    // Entry id → its file, for the entries some address names. Blocks.
    [[nodiscard]] static std::map<QString, QString> installed(const QStringList& folders);
    [[nodiscard]] QString entryPathFor(const QString& address) const;
    [[nodiscard]] QFuture<bool> launch(const QString& path);
    [[nodiscard]] QFuture<bool> showUpdates(const QString& path);

    QStringList m_folders;
    QThreadPool* m_pool;
    QByteArray m_display;
    QDBusConnection m_session;
    mutable QMutex m_lock;
    std::map<QString, QString> m_installed;
};
