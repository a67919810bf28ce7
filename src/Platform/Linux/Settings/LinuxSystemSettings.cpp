/*
 * Maps settings addresses to desktop entries and opens the first one installed. A worker looks for
 * the entry files and the result replaces m_installed under the lock; canOpen and open then answer
 * from that map without touching the disk. open either starts the entry on the worker pool or, for
 * GNOME Software with a connected session bus, first asks the app over D-Bus and falls back to
 * starting it. Each launch ends with a new scan, so the map follows what is installed.
 */
#include "Platform/Linux/Settings/LinuxSystemSettings.h"

#include "Core/LaterTurn.h"
#include "Platform/Linux/Apps/GioLauncher.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QPromise>
#include <QStandardPaths>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// A page matches when the address contains one of its markers; its entries are in order of
// preference.
struct Page {
    QStringList markers; // what the address names
    QStringList entries;
};

const std::vector<Page>& pages()
{
    // Rows are tried from the top and the first match wins, so a marker that also occurs in
    // another page's addresses would take them over.
    static const std::vector<Page> table = {
        {{"Time-Machine", "prefs.backup"}, {"org.gnome.DejaDup.desktop"}},
        {{"Software-Update", "softwareupdate"}, {"org.gnome.Software.desktop", "org.kde.discover.desktop"}},
        {{"Battery-Settings", "preference.battery"},
         {"gnome-power-panel.desktop", "kcm_powerdevilprofilesconfig.desktop"}},
        {{"universalaccess"}, {"gnome-universal-access-panel.desktop", "kcm_access.desktop"}},
    };
    return table;
}

} // namespace

// The scan starts in the body, once the folders and the pool it uses are set. A null pool means
// the global one, which this object does not own.
LinuxSystemSettings::LinuxSystemSettings(QStringList applicationFolders, QThreadPool* pool, QByteArray display,
                                         QDBusConnection session, QObject* parent)
    : QObject(parent)
    , m_folders(std::move(applicationFolders))
    , m_pool(pool ? pool : QThreadPool::globalInstance())
    , m_display(std::move(display))
    , m_session(std::move(session))
{
    (void)rescan();
}

// The order matters: installed takes the first folder that holds an entry, so the user's own
// folder comes before the system ones. An empty variable counts as unset, and "/a::/b" gives just
// "/a/applications" and "/b/applications".
QStringList LinuxSystemSettings::foldersFromEnvironment()
{
    QStringList folders;
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty())
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    folders.append(dataHome + QStringLiteral("/applications"));
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        folders.append(dir + QStringLiteral("/applications"));
    return folders;
}

// Matching is case-sensitive: "x-apple.systempreferences:softwareupdate" gives the GNOME Software
// entry, then the KDE one, while "SoftwareUpdate" after the same prefix gives none.
QStringList LinuxSystemSettings::entriesFor(const QString& address)
{
    if (!address.startsWith(QStringLiteral("x-apple.systempreferences:")))
        return {};
    for (const Page& page : pages()) {
        for (const QString& marker : page.markers) {
            if (address.contains(marker))
                return page.entries;
        }
    }
    return {};
}

// Runs on a worker, so it is static and works only from its argument and the constant page table.
std::map<QString, QString> LinuxSystemSettings::installed(const QStringList& folders)
{
    std::map<QString, QString> found;
    for (const Page& page : pages()) {
        for (const QString& entry : page.entries) {
            // The first folder holding an entry is the one the desktop uses.
            for (const QString& folder : folders) {
                const QString path = QDir(folder).filePath(entry);
                if (QFileInfo(path).isFile()) {
                    found.emplace(entry, path);
                    break;
                }
            }
        }
    }
    return found;
}

// The folders are copied into the job, so the worker does not touch this object.
QFuture<void> LinuxSystemSettings::rescan()
{
    return takeOnLaterTurn(QtConcurrent::run(m_pool, [folders = m_folders] { return installed(folders); }), this,
                           [this](const std::map<QString, QString>& found) {
                               QMutexLocker locker(&m_lock);
                               // The whole map is replaced, so an entry removed since the last
                               // scan is no longer offered.
                               m_installed = found;
                           });
}

QString LinuxSystemSettings::entryPathFor(const QString& address) const
{
    // Held through the return, as the path is copied out of a map that a finished scan may
    // replace.
    QMutexLocker locker(&m_lock);
    for (const QString& entry : entriesFor(address)) {
        if (const auto found = m_installed.find(entry); found != m_installed.end())
            return found->second;
    }
    return {};
}

bool LinuxSystemSettings::canOpen(const QString& address) const
{
    return !entryPathFor(address).isEmpty();
}

QFuture<bool> LinuxSystemSettings::open(const QString& address)
{
    const QString path = entryPathFor(address);
    if (path.isEmpty())
        return QtFuture::makeReadyFuture(false);
    // The leading slash makes this match the whole file name, not just its ending.
    if (path.endsWith(QStringLiteral("/org.gnome.Software.desktop")) && m_session.isConnected())
        return showUpdates(path);
    return launch(path);
}

QFuture<bool> LinuxSystemSettings::showUpdates(const QString& path)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Software"),
                                                       QStringLiteral("/org/gnome/Software"),
                                                       QStringLiteral("org.freedesktop.Application"),
                                                       QStringLiteral("ActivateAction"));
    // ActivateAction takes the action's name, a list of variants and a map of platform data. The
    // list and the map must both be sent, even empty, for the signature to match.
    call << QStringLiteral("set-mode") << QVariantList{QStringLiteral("updates")} << QVariantMap();
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> future = promise->future();
    auto* watcher = new QDBusPendingCallWatcher(m_session.asyncCall(call, actionTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, promise, path](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        if (!done->isError()) {
            // True means the app answered the call without an error; whether the page is on screen
            // is not known.
            promise->addResult(true);
            promise->finish();
            return;
        }
        // Not running and not startable by its name: its entry starts it on its main page.
        takeOnLaterTurn(launch(path), this, [promise](bool opened) {
            promise->addResult(opened);
            promise->finish();
        });
    });
    return future;
}

// Used for plain openings and as the fallback of showUpdates.
QFuture<bool> LinuxSystemSettings::launch(const QString& path)
{
    return takeOnLaterTurn(QtConcurrent::run(m_pool, [path, display = m_display] {
                               // The path comes from an earlier scan, so the file is tested again
                               // just before the start; if it is gone, the launcher is not called
                               // and the answer is false.
                               return QFileInfo(path).isFile() && GioLauncher::launch(path, {}, display);
                           }),
                           this, [this](bool opened) {
                               (void)rescan();
                               // The scan just started is not waited for, and it runs after a
                               // failed launch too, which is how a vanished entry leaves the map.
                               return opened;
                           });
}
